#include "runtime/db/ntx_keys.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <exception>
#include <thread>
#include <vector>

#include "runtime/expr/functions.h"

namespace xb::ntx {

namespace {

// Records read at a time by a worker.
constexpr std::uint32_t kSpan = 512;
// Tables smaller than this are indexed on the calling thread unless the
// caller asks for threads.
constexpr std::uint32_t kParallelMin = 8192;

// The evaluation context of a worker: the record it is given as the area's
// current record, nothing else of the workspace, progress calls deferred.
class RecordEnvironment final : public Environment {
public:
    RecordEnvironment(Settings& settings, FunctionTable& functions, int area)
        : settings_(settings), functions_(functions), area_(area) {}
    void show(const char* rec) { rec_ = rec; }

    Settings& settings() override { return settings_; }
    FunctionTable& functions() override { return functions_; }
    std::optional<FieldRef> find_field(std::string_view, std::string_view) override { return std::nullopt; }
    bool alias_exists(std::string_view) override { return false; }
    const char* record_bytes(int area) override { return area == area_ ? rec_ : nullptr; }
    // Unreachable for a parallel-safe key, which reads no memo field and
    // no variable.
    std::string memo_text(const FieldRef&) override { throw Error(ErrorClass::Misc, "internal error"); }
    Value* find_memvar(std::string_view) override { return nullptr; }
    void set_memvar(std::string_view, Value) override { throw Error(ErrorClass::Misc, "internal error"); }
    bool defers_progress() const override { return true; }

private:
    Settings& settings_;
    FunctionTable& functions_;
    int area_;
    const char* rec_ = nullptr;
};

void collect_in_order(Workspace& ws, int area, const Expression& key, const KeySpec& spec, KeySorter& sorter,
                      bool skip_deleted) {
    WorkArea& a = ws.area(area);
    std::vector<std::uint8_t> buf(std::size_t(spec.size), ' ');
    const std::uint32_t n = a.lastrec();
    sorter.expect(n);
    std::uint32_t kept = 0;
    // A key reading another area reads it where the relations put it.
    const bool follow = !key.parallel_safe(area);
    for (std::uint32_t r = 1; r <= n; ++r) {
        a.load_for_index(r, follow);
        if (skip_deleted && a.deleted()) continue;
        encode_key(spec, key.eval(ws.env()), buf.data());
        sorter.add(buf.data(), skip_deleted ? ++kept : r);
    }
}

// One batch of consecutive records, split into a range per worker.
class Batch {
public:
    Batch(Workspace& ws, int area, const Expression& key, const KeySpec& spec, KeyChunk& chunk,
          std::uint32_t first, std::uint32_t count, std::size_t threads)
        : ws_(ws), area_(area), key_(key), spec_(spec), chunk_(chunk), first_(first), failed_at_(UINT32_MAX) {
        const std::size_t t = std::max<std::size_t>(1, std::min<std::size_t>(threads, (count + kSpan - 1) / kSpan));
        workers_ = std::vector<Worker>(t);
        for (std::size_t i = 0; i < t; ++i) {
            workers_[i].lo = std::uint32_t(std::uint64_t(count) * i / t);
            workers_[i].hi = std::uint32_t(std::uint64_t(count) * (i + 1) / t);
        }
    }

    void run() {
        const bool progress = key_.has_progress_calls();
        // Without progress calls the calling thread takes the first range.
        std::vector<std::thread> threads;
        std::vector<Worker*> here;
        threads.reserve(workers_.size());
        here.reserve(workers_.size());
        for (std::size_t i = 0; i < workers_.size(); ++i) {
            Worker& w = workers_[i];
            if (i == 0 && !progress) {
                here.push_back(&w);
                continue;
            }
            try {
                threads.emplace_back([this, &w] { work(w); });
            } catch (const std::exception&) {
                here.push_back(&w);  // no thread to be had: the range is read here
            }
        }
        try {
            for (Worker* w : here) work(*w);
            if (progress) call_progress();
        } catch (...) {
            failed_at_.store(0);  // every worker stops
            for (std::thread& t : threads) t.join();
            throw;
        }
        for (std::thread& t : threads) t.join();
        const Worker* failed = nullptr;
        for (const Worker& w : workers_)
            if (w.error && (!failed || w.error_slot < failed->error_slot)) failed = &w;
        if (failed) std::rethrow_exception(failed->error);
    }

private:
    struct Worker {
        std::uint32_t lo = 0, hi = 0;   // slots of the batch
        std::atomic<std::uint32_t> done{0};
        std::atomic<bool> finished{false};
        std::exception_ptr error;
        std::uint32_t error_slot = 0;
    };

    void work(Worker& w) {
        WorkArea& a = ws_.area(area_);
        const std::size_t rl = a.record_length();
        RecordEnvironment env(settings_, functions_, area_);
        std::vector<char> records(std::size_t(kSpan) * rl);
        std::vector<std::uint8_t> buf(std::size_t(spec_.size), ' ');
        std::uint32_t slot = w.lo;
        try {
            while (slot < w.hi && slot < failed_at_.load(std::memory_order_relaxed)) {
                const std::uint32_t m = std::min(kSpan, w.hi - slot);
                a.read_for_index(first_ + slot, m, records.data());
                for (std::uint32_t i = 0; i < m; ++i, ++slot) {
                    env.show(records.data() + std::size_t(i) * rl);
                    encode_key(spec_, key_.eval(env), buf.data());
                    chunk_.set(slot, buf.data(), first_ + slot);
                }
                w.done.store(slot - w.lo, std::memory_order_release);
            }
        } catch (...) {
            w.error = std::current_exception();
            w.error_slot = slot;
            // Ranges after this record stop; those before go on, since a
            // lower record may fail too and its error is the one to report.
            std::uint32_t seen = failed_at_.load();
            while (slot < seen && !failed_at_.compare_exchange_weak(seen, slot)) {
            }
        }
        w.finished.store(true, std::memory_order_release);
    }

    // The progress calls, once per key computed, while the workers go on.
    void call_progress() {
        std::uint64_t called = 0;
        for (;;) {
            bool all = true;
            std::uint64_t done = 0;
            for (const Worker& w : workers_) {
                if (!w.finished.load(std::memory_order_acquire)) all = false;
                done += w.done.load(std::memory_order_acquire);
            }
            for (; called < done; ++called) key_.call_progress(ws_.env());
            if (all) return;
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
    }

    Workspace& ws_;
    int area_;
    const Expression& key_;
    const KeySpec& spec_;
    KeyChunk& chunk_;
    Settings& settings_ = ws_.env().settings();
    FunctionTable& functions_ = ws_.env().functions();
    std::uint32_t first_;  // record number of slot 0
    std::atomic<std::uint32_t> failed_at_;  // lowest slot that failed
    std::vector<Worker> workers_;
};

}  // namespace

void collect_keys(Workspace& ws, int area, const Expression& key, const KeySpec& spec, KeySorter& sorter,
                  bool skip_deleted, std::size_t threads) {
    WorkArea& a = ws.area(area);
    const std::uint32_t n = a.lastrec();
    // Asked for nothing in particular, a big table read in spans gains even
    // on one processor, where the calling thread does it all.
    const bool spans = threads == 0 && n >= kParallelMin && !key.has_progress_calls();
    if (threads == 0) threads = n >= kParallelMin ? sort_threads() : 1;
    if ((threads <= 1 && !spans) || skip_deleted || !key.parallel_safe(area)) {
        collect_in_order(ws, area, key, spec, sorter, skip_deleted);
        return;
    }
    a.flush();  // the workers read the file itself
    for (std::uint32_t first = 1; first <= n;) {
        const auto count = std::uint32_t(std::min<std::uint64_t>(std::uint64_t(n) - first + 1, sorter.capacity()));
        Batch(ws, area, key, spec, sorter.batch(count), first, count, threads).run();
        first += count;
    }
}

}  // namespace xb::ntx
