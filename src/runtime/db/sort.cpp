// SORT TO: sorts the selected records by their keys and writes them once.
//
// Memory is bounded whatever the table's size: the selected records are
// taken with their keys into a chunk of bounded size; a chunk that fills up
// is sorted (on several threads) and written as a sorted run of key, record
// number and record bytes into one temporary file beside the target; the
// runs are then merged straight into the new table. A selection that fits
// one chunk is written from memory. The run file is removed on every exit
// path; a crash's is removed by the next USE of the target, as the other
// temporaries of a rewrite.
#include <algorithm>
#include <array>
#include <bit>
#include <cstring>

#include "runtime/db/dbf_table.h"
#include "runtime/db/key_chunk.h"
#include "runtime/db/scan.h"
#include "runtime/os/processors.h"
#include "runtime/value/cp437.h"

namespace xb {
namespace {

// Memory of the chunk of records and keys, and of the merge's read buffers:
// with the table's cache and the writer's buffer the process stays below
// 64 MB at any table size.
std::size_t g_sort_limit = 44u << 20;
constexpr std::size_t kMergeBytes = 16u << 20;

struct KeyPart {
    int field;
    FieldInfo info;
    bool descending, case_blind;
    std::size_t width;
    // Upper case within the table's code page: keys are the table's own
    // bytes, so the order is theirs, as other tools sort the table.
    const std::array<unsigned char, 256>* upper;
};

double field_number(const char* p, int len) {
    std::string s(p, static_cast<std::size_t>(len));
    return std::strtod(s.c_str(), nullptr);
}

void build_key(const std::vector<KeyPart>& parts, const char* rec, unsigned char* out) {
    unsigned char* k = out;
    for (const auto& p : parts) {
        const char* src = rec + p.info.offset;
        switch (p.info.type) {
            case 'C':
                if (p.case_blind) {
                    const auto& up = *p.upper;
                    for (int i = 0; i < p.info.length; ++i) k[i] = up[static_cast<unsigned char>(src[i])];
                } else {
                    std::memcpy(k, src, static_cast<std::size_t>(p.info.length));
                }
                break;
            case 'N': {
                double v = field_number(src, p.info.length);
                std::uint64_t bits;
                std::memcpy(&bits, &v, 8);
                bits = (bits & (1ull << 63)) ? ~bits : bits | (1ull << 63);
                for (int i = 0; i < 8; ++i) k[i] = static_cast<unsigned char>(bits >> (56 - 8 * i));
                break;
            }
            case 'D': std::memcpy(k, src, 8); break;
            case 'L': k[0] = (src[0] == 'T' || src[0] == 't' || src[0] == 'Y' || src[0] == 'y') ? 1 : 0; break;
        }
        if (p.descending)
            for (std::size_t i = 0; i < p.width; ++i) k[i] = static_cast<unsigned char>(255 - k[i]);
        k += p.width;
    }
}

void put_recno(unsigned char* at, std::uint32_t recno) {
    for (int i = 0; i < 4; ++i) at[i] = static_cast<unsigned char>(recno >> (24 - 8 * i));
}


// The sorted runs of one SORT TO in one temporary file, removed with it.
class RunFile {
public:
    struct Run {
        std::uint64_t start = 0, size = 0;  // bytes
    };
    explicit RunFile(std::string near) : near_(std::move(near)) {}
    ~RunFile() { remove(); }
    // Closes and removes the file: its pages are dropped, never written.
    void remove() {
        if (file_.is_open()) file_.close();
        if (!path_.empty()) host_remove(path_);
        path_.clear();
    }
    RunFile(const RunFile&) = delete;
    RunFile& operator=(const RunFile&) = delete;

    const std::vector<Run>& runs() const { return runs_; }
    File& file() { return file_; }
    void begin_run() {
        if (!file_.is_open()) {
            path_ = host_temp_beside(near_);
            file_ = File::create(path_);
        }
        runs_.push_back({end_, 0});
    }
    void write(const unsigned char* p, std::size_t n) {
        file_.write_at(end_, p, n);
        end_ += n;
        runs_.back().size += n;
    }

private:
    std::string near_, path_;
    File file_;
    std::uint64_t end_ = 0;
    std::vector<Run> runs_;
};

// One run read back in blocks during the merge. A run item is the record
// number (big-endian) and the record; the reader rebuilds the current
// item's key, followed by the record number, in `key`, and its first 16
// bytes as two words in `p0` and `p1` for the merge to compare.
struct RunReader {
    File* file = nullptr;
    std::uint64_t pos = 0, end = 0;
    std::vector<unsigned char> buf;
    std::size_t at = 0, have = 0;
    std::vector<unsigned char> key;
    std::uint64_t p0 = 0, p1 = 0;

    // Moves to the item at `at`; false when the run is done.
    bool load(std::size_t item, const std::vector<KeyPart>& parts, std::size_t width) {
        if (at + item > have) {
            if (pos >= end) return false;
            std::size_t want = static_cast<std::size_t>(std::min<std::uint64_t>(buf.size(), end - pos));
            have = file->read_at(pos, buf.data(), want);
            if (have < want) throw Error(ErrorClass::Database, "read error");
            // The block is read: its pages need not stay in memory, nor
            // reach the disk.
            file->discard(pos, have);
            pos += have;
            at = 0;
        }
        build_key(parts, record(), key.data());
        std::memcpy(key.data() + width, &buf[at], 4);
        p0 = word_at(0);
        p1 = word_at(8);
        return true;
    }
    const char* record() const { return reinterpret_cast<const char*>(&buf[at + 4]); }

private:
    std::uint64_t word_at(std::size_t from) const {
        std::uint64_t p = 0;
        for (std::size_t b = from; b < from + 8; ++b) p = (p << 8) | (b < key.size() ? key[b] : 0);
        return p;
    }
};

}  // namespace

void set_sort_memory_limit(std::size_t bytes) { g_sort_limit = std::max<std::size_t>(bytes, 4096); }

long WorkArea::sort_to(std::string_view dos_path, const std::vector<SortKey>& keys, const Scope& scope) {
    require_table();
    if (keys.empty()) throw Error(ErrorClass::Misc, "argument error").in("SORT");
    std::string host = ws_.table_path(dos_path);
    for (int i = 1; i <= Workspace::kAreas; ++i)
        if (ws_.area(i).used() && ws_.area(i).host_path() == host) throw db_error("file in use", host);
    std::vector<KeyPart> parts;
    std::size_t width = 0;  // key bytes
    for (const auto& k : keys) {
        int f = field_index(k.field);
        if (f < 0) {
            Error e(ErrorClass::Undefined, "undefined identifier");
            e.name = k.field;
            e.alias = alias_;
            throw e;
        }
        const FieldInfo& fi = field(f);
        if (fi.type == 'M') throw Error(ErrorClass::Expression, "type mismatch").in("SORT");
        std::size_t w = fi.type == 'C' ? static_cast<std::size_t>(fi.length) : fi.type == 'N' ? 8 : fi.type == 'D' ? 8 : 1;
        parts.push_back({f, fi, k.descending, k.case_blind, w, &table_->code_page_tables().upper});
        width += w;
    }
    table_->flush();

    TableWriter w(host, table_->fields(), table_->code_page());
    const std::size_t rl = table_->record_length();
    const std::size_t out_rl = w.record_length();
    std::vector<int> memo_fields;
    for (std::size_t i = 0; i < table_->fields().size(); ++i)
        if (table_->fields()[i].type == 'M') memo_fields.push_back(static_cast<int>(i));
    std::string out(out_rl, ' ');
    auto emit = [&](const char* rec) {
        if (memo_fields.empty() && rl == out_rl) {
            w.add(rec);
            return;
        }
        std::memcpy(out.data(), rec, std::min(rl, out_rl));
        for (int m : memo_fields) {
            const FieldInfo& f = w.fields()[static_cast<std::size_t>(m)];
            std::string ref = w.put_memo(table_->memo_text(rec, m));
            std::memcpy(out.data() + f.offset, ref.data(), 10);
        }
        w.add(out.data());
    };

    // 1. The selected records and their keys, a chunk at a time; a full
    //    chunk becomes a sorted run of record number (big-endian, so that
    //    runs merge stably) + record. The merge rebuilds the keys, which
    //    keeps the run file small.
    const std::size_t item = 4 + rl;
    const std::size_t per_chunk = std::max<std::size_t>(1, g_sort_limit / (KeyChunk::bytes_per_key(width) + rl));
    const std::size_t threads = sort_threads();
    KeyChunk chunk(width);
    std::vector<char> records;  // by slot
    chunk.reserve(std::min<std::size_t>(table_->count(), per_chunk));
    records.reserve(std::min<std::size_t>(table_->count(), per_chunk) * rl);
    RunFile runs(host);
    std::vector<unsigned char> key(width);
    auto spill = [&] {
        chunk.sort(threads);
        runs.begin_run();
        std::vector<unsigned char> block(std::max<std::size_t>(1, (1u << 20) / item) * item);
        std::size_t used = 0;
        for (std::size_t i = 0; i < chunk.size(); ++i) {
            unsigned char* at = block.data() + used;
            put_recno(at, chunk.recno(i));
            std::memcpy(at + 4, &records[static_cast<std::size_t>(chunk.slot(i)) * rl], rl);
            used += item;
            if (used == block.size()) {
                runs.write(block.data(), used);
                used = 0;
            }
        }
        if (used) runs.write(block.data(), used);
        chunk.resize(0);
        records.clear();
    };
    std::uint32_t selected = 0;
    scan(scope, [&] {
        if (chunk.size() >= per_chunk) spill();
        build_key(parts, record(), key.data());
        chunk.add(key.data(), recno_);
        const char* rec = record();
        records.insert(records.end(), rec, rec + rl);
        ++selected;
    });

    // 2. The records in key order: from memory, or merged from the runs.
    if (runs.runs().empty()) {
        chunk.sort(threads);
        for (std::size_t i = 0; i < chunk.size(); ++i) emit(&records[static_cast<std::size_t>(chunk.slot(i)) * rl]);
    } else {
        if (!chunk.empty()) spill();
        chunk.clear();
        std::vector<char>().swap(records);
        const std::size_t n = runs.runs().size();
        std::size_t block = std::min<std::size_t>(kMergeBytes / n, 1u << 20) / item * item;
        block = std::max(block, item);
        std::vector<RunReader> readers(n);
        for (std::size_t i = 0; i < n; ++i) {
            readers[i].file = &runs.file();
            readers[i].pos = runs.runs()[i].start;
            readers[i].end = runs.runs()[i].start + runs.runs()[i].size;
            readers[i].buf.resize(block);
            readers[i].key.resize(width + 4);
        }
        // The heap holds each run's leading key words beside the run, so
        // that most comparisons touch no run buffer.
        struct Head {
            std::uint64_t p0, p1;
            std::size_t run;
        };
        const std::size_t cmp = width + 4;
        auto greater = [&](const Head& a, const Head& b) {
            if (a.p0 != b.p0) return a.p0 > b.p0;
            if (a.p1 != b.p1) return a.p1 > b.p1;
            return std::memcmp(readers[a.run].key.data(), readers[b.run].key.data(), cmp) > 0;
        };
        std::vector<Head> heap;
        for (std::size_t i = 0; i < n; ++i)
            if (readers[i].load(item, parts, width)) heap.push_back({readers[i].p0, readers[i].p1, i});
        std::make_heap(heap.begin(), heap.end(), greater);
        // The run of the smallest head gives its next item in place of the
        // head, which then sinks: one pass down the heap per record.
        while (!heap.empty()) {
            RunReader& r = readers[heap.front().run];
            emit(r.record());
            r.at += item;
            if (!r.load(item, parts, width)) {
                std::pop_heap(heap.begin(), heap.end(), greater);
                heap.pop_back();
                continue;
            }
            heap.front().p0 = r.p0;
            heap.front().p1 = r.p1;
            const Head moving = heap.front();
            std::size_t at = 0;
            for (;;) {
                std::size_t child = 2 * at + 1;
                if (child >= heap.size()) break;
                if (child + 1 < heap.size() && greater(heap[child], heap[child + 1])) ++child;
                if (!greater(moving, heap[child])) break;
                heap[at] = heap[child];
                at = child;
            }
            heap[at] = moving;
        }
        runs.remove();  // before the new table is flushed
    }
    w.commit();
    go_top();
    return static_cast<long>(selected);
}

}  // namespace xb
