// NTX index speed on the 1,000,000-record benchmark table:
//   INDEX ON against std::sort of the same keys in memory (counter x_sort),
//   SEEK of random existing keys (counter median_us, per seek),
//   a walk in index order against one in record order (counter x_record),
//   10,000 REPLACEs of the key field with the index open,
//   peak resident memory of each operation, measured in a child process
//   (counter peak_MB).
// BENCH_NTX_RECORDS overrides the table size.
#include <benchmark/benchmark.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "runtime/db/ntx_index.h"
#include "runtime/db/table_environment.h"
#include "runtime/db/workspace.h"
#include "runtime/expr/functions.h"
#include "runtime/os/filesystem.h"
#include "xbbench/bench_table.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

std::uint32_t record_count() {
    const char* e = std::getenv("BENCH_NTX_RECORDS");
    return e ? std::uint32_t(std::strtoul(e, nullptr, 10)) : 1000000u;
}

// The table of the table-engine benchmarks (xbbench/bench_table.h): NAME
// C30 (names in hash order), ORT C20, BETRAG N10.2, DATUM D (hash order),
// AKTIV L, NR N6 (record order), 76 bytes a record.
const int kRecord = 76;
struct KeyField {
    const char* name;
    int offset, length;
};
const KeyField kFields[] = {{"NAME", 1, 30}, {"NR", 70, 6}, {"DATUM", 61, 8}};

std::string field_bytes(const std::string& rec, int field) {
    return rec.substr(std::size_t(kFields[field].offset), std::size_t(kFields[field].length));
}

// Writes the table straight in the file format (faster than a million
// APPENDs) and keeps its records for the in-memory comparisons.
struct Data {
    fs::path dir;
    std::vector<std::string> records;

    Data() {
        dir = fs::temp_directory_path() / ("bench_ntx_" + std::to_string(::getpid()));
        fs::create_directories(dir);
        const std::uint32_t n = record_count();
        const auto& fields = xbbench::bench_fields();
        const unsigned header = unsigned(32 + 32 * fields.size() + 1);
        std::string out(header, '\0');
        auto put16 = [&](std::size_t at, unsigned v) { out[at] = char(v & 255); out[at + 1] = char(v >> 8); };
        out[0] = 3;
        out[1] = 126, out[2] = 1, out[3] = 1;
        for (int i = 0; i < 4; ++i) out[std::size_t(4 + i)] = char((n >> (8 * i)) & 255);
        put16(8, header);
        put16(10, kRecord);
        out[29] = 1;
        for (std::size_t f = 0; f < fields.size(); ++f) {
            std::size_t at = 32 + 32 * f;
            std::memcpy(&out[at], fields[f].name.data(), fields[f].name.size());
            out[at + 11] = fields[f].type;
            out[at + 16] = char(fields[f].length);
            out[at + 17] = char(fields[f].decimals);
        }
        out[header - 1] = 0x0D;
        records.reserve(n);
        std::string rec(kRecord, ' ');
        for (std::uint32_t r = 1; r <= n; ++r) {
            xbbench::bench_record(r, rec.data());
            out += rec;
            records.push_back(rec);
        }
        out += '\x1A';
        std::ofstream(dir / "BIG.DBF", std::ios::binary) << out;
    }
    ~Data() { fs::remove_all(dir); }
};

Data& data() {
    static Data d;
    return d;
}

struct Session {
    std::unique_ptr<xb::FileSystem> files;
    std::unique_ptr<xb::Workspace> ws;
    std::unique_ptr<xb::TableEnvironment> env;
    explicit Session(const fs::path& dir) {
        files = std::make_unique<xb::FileSystem>("", dir.string());
        ws = std::make_unique<xb::Workspace>(*files);
        env = std::make_unique<xb::TableEnvironment>(*ws);
        ws->use("BIG");
    }
    xb::WorkArea& area() { return ws->current(); }
};

const char* key_of(int field) { return kFields[field].name; }
const char* file_of(int field) { return field == 0 ? "BYNAME" : field == 1 ? "BYNR" : "BYDATUM"; }

void ensure_index(int field) {
    static bool built[3] = {false, false, false};
    if (built[field]) return;
    Session s(data().dir);
    xb::index_on(*s.ws, 1, key_of(field), file_of(field));
    built[field] = true;
}

// ---- INDEX ON against std::sort ------------------------------------------

void BM_IndexOn(benchmark::State& state) {
    const int field = int(state.range(0));
    Data& d = data();
    double index_s = 0, sort_s = 0;
    for (auto _ : state) {
        state.PauseTiming();
        std::vector<std::string> keys;
        keys.reserve(d.records.size());
        for (const std::string& r : d.records) keys.push_back(field_bytes(r, field));
        auto t0 = Clock::now();
        std::sort(keys.begin(), keys.end());
        sort_s += std::chrono::duration<double>(Clock::now() - t0).count();
        benchmark::DoNotOptimize(keys.data());
        keys = {};
        Session s(d.dir);
        state.ResumeTiming();
        auto t1 = Clock::now();
        std::uint64_t n = xb::index_on(*s.ws, 1, key_of(field), file_of(field));
        index_s += std::chrono::duration<double>(Clock::now() - t1).count();
        benchmark::DoNotOptimize(n);
    }
    state.counters["sort_ms"] = 1000 * sort_s / double(state.iterations());
    state.counters["x_sort"] = index_s / sort_s;
}
BENCHMARK(BM_IndexOn)->Arg(0)->Arg(1)->Arg(2)->Iterations(3)->Unit(benchmark::kMillisecond);

// ---- SEEK -------------------------------------------------------------------

void BM_Seek(benchmark::State& state) {
    const int field = int(state.range(0));
    ensure_index(field);
    Data& d = data();
    Session s(d.dir);
    xb::set_index(*s.ws, 1, {file_of(field)});
    std::mt19937 rng(99);
    std::uniform_int_distribution<std::size_t> pick(0, d.records.size() - 1);
    std::vector<xb::Value> probes;
    for (int i = 0; i < 4096; ++i) {
        const std::string& rec = d.records[pick(rng)];
        std::string f = field_bytes(rec, field);
        if (field == 0) probes.push_back(xb::Value::chr(f));
        else if (field == 1) probes.push_back(xb::Value::number(std::atof(f.c_str()), 6, 0));
        else probes.push_back(xb::Value::date(xb::date_from_dtos(f)));
    }
    // Once through, so that the pages are in the page cache.
    for (const auto& p : probes) s.area().seek(p);
    std::vector<double> times;
    std::size_t i = 0;
    long found = 0;
    for (auto _ : state) {
        auto t0 = Clock::now();
        found += s.area().seek(probes[i]);
        times.push_back(std::chrono::duration<double, std::micro>(Clock::now() - t0).count());
        i = (i + 1) % probes.size();
    }
    std::nth_element(times.begin(), times.begin() + long(times.size() / 2), times.end());
    state.counters["median_us"] = times[times.size() / 2];
    state.counters["found"] = double(found) / double(state.iterations());
}
BENCHMARK(BM_Seek)->Arg(0)->Arg(1)->Arg(2)->Iterations(200000);

// ---- walking ------------------------------------------------------------------

double median_of(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

// One SKIP 1 walk from the top, the same code for either order; an instance
// per order, so that callgrind can count each alone
// (--collect-atstart=no --toggle-collect='*walk_area<1>*', 0 natural).
template <int Order>
[[gnu::noinline]] long walk_area(xb::WorkArea& a) {
    long n = 0;
    benchmark::DoNotOptimize(Order);  // keeps the instances apart
    for (a.go_top(); !a.eof(); a.skip(1)) ++n;
    return n;
}

void BM_Walk(benchmark::State& state) {
    const int field = int(state.range(0));
    ensure_index(field);
    Session s(data().dir);
    std::vector<double> index_s, record_s, order_s, close_s, open_s;
    long n = 0;
    auto since = [](Clock::time_point t) { return std::chrono::duration<double>(Clock::now() - t).count(); };
    for (auto _ : state) {
        // Each walk includes the SET INDEX TO before it (close_ms, open_ms).
        auto t0 = Clock::now();
        xb::set_index(*s.ws, 1, {});
        close_s.push_back(since(t0));
        n += walk_area<0>(s.area());
        record_s.push_back(since(t0));
        t0 = Clock::now();
        xb::set_index(*s.ws, 1, {file_of(field)});
        open_s.push_back(since(t0));
        n += walk_area<1>(s.area());
        index_s.push_back(since(t0));
        // The index alone: its own stepping, without the work area.
        xb::IndexOrder* o = s.area().controlling();
        t0 = Clock::now();
        for (std::uint32_t r = o->first(); r; r = o->next(r)) ++n;
        order_s.push_back(std::chrono::duration<double>(Clock::now() - t0).count());
    }
    benchmark::DoNotOptimize(n);
    // Medians: the two walks alternate, so a busy moment hits one pair.
    state.counters["order_only_ms"] = 1000 * median_of(order_s);
    state.counters["close_ms"] = 1000 * median_of(close_s);
    state.counters["open_ms"] = 1000 * median_of(open_s);
    state.counters["record_ms"] = 1000 * median_of(record_s);
    state.counters["index_ms"] = 1000 * median_of(index_s);
    state.counters["x_record"] = median_of(index_s) / median_of(record_s);
}
BENCHMARK(BM_Walk)->Arg(0)->Arg(1)->Iterations(11)->Unit(benchmark::kMillisecond);

// ---- REPLACE of the key field ---------------------------------------------------

void BM_Replace10k(benchmark::State& state) {
    ensure_index(1);
    Session s(data().dir);
    xb::set_index(*s.ws, 1, {"BYNR"});
    std::mt19937 rng(5);
    std::uniform_int_distribution<std::uint32_t> pick(1, std::uint32_t(data().records.size()));
    std::uniform_int_distribution<int> num(-99999, 999999);
    for (auto _ : state) {
        for (int i = 0; i < 10000; ++i) {
            s.area().go_to(pick(rng));
            s.area().put("NR", xb::Value::number(num(rng), 6, 0));
        }
        s.area().flush();
    }
}
BENCHMARK(BM_Replace10k)->Iterations(3)->Unit(benchmark::kMillisecond);

// ---- peak memory, each operation alone in a child process -------------------------

int child_main(const std::string& op, const std::string& dir) {
    Session s(dir);
    std::mt19937 rng(7);
    if (op == "index") {
        xb::index_on(*s.ws, 1, "NAME", "MEMNAME");
    } else if (op == "seek") {
        xb::set_index(*s.ws, 1, {"BYNAME"});
        std::uniform_int_distribution<int> letter(0, 25);
        for (int i = 0; i < 200000; ++i) {
            std::string k(1, char('A' + letter(rng)));
            k += char('a' + letter(rng));
            k += char('a' + letter(rng));
            s.area().seek(xb::Value::chr(k));
        }
    } else if (op == "walk") {
        xb::set_index(*s.ws, 1, {"BYNAME"});
        long n = 0;
        for (s.area().go_top(); !s.area().eof(); s.area().skip(1)) ++n;
        std::printf("%ld\n", n);
    } else if (op == "replace") {
        xb::set_index(*s.ws, 1, {"BYNR"});
        std::uniform_int_distribution<std::uint32_t> pick(1, s.area().lastrec());
        for (int i = 0; i < 100000; ++i) {
            s.area().go_to(pick(rng));
            s.area().put("NR", xb::Value::number(double(i % 1000), 6, 0));
        }
    }
    // VmHWM is the peak of this process image alone (the rusage of a
    // spawned child also counts the parent's memory it was forked from).
    std::ifstream status("/proc/self/status");
    std::string line;
    long kb = 0;
    while (std::getline(status, line))
        if (line.rfind("VmHWM:", 0) == 0) kb = std::atol(line.c_str() + 6);
    std::ofstream(fs::path(dir) / ("peak_" + op)) << kb;
    return 0;
}

void BM_PeakMemory(benchmark::State& state, const char* op) {
    ensure_index(0);
    ensure_index(1);
    double peak_mb = 0;
    for (auto _ : state) {
        std::string self = fs::read_symlink("/proc/self/exe").string();
        std::string dir = data().dir.string();
        const char* argv[] = {self.c_str(), "--ntx-child", op, dir.c_str(), nullptr};
        pid_t pid;
        if (posix_spawn(&pid, self.c_str(), nullptr, nullptr, const_cast<char* const*>(argv), environ) != 0) {
            state.SkipWithError("spawn failed");
            return;
        }
        int status = 0;
        waitpid(pid, &status, 0);
        if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
            state.SkipWithError("child failed");
            return;
        }
        long kb = 0;
        std::ifstream(fs::path(dir) / (std::string("peak_") + op)) >> kb;
        peak_mb = double(kb) / 1024.0;
    }
    state.counters["peak_MB"] = peak_mb;
}
BENCHMARK_CAPTURE(BM_PeakMemory, index, "index")->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_PeakMemory, seek, "seek")->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_PeakMemory, walk, "walk")->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_PeakMemory, replace, "replace")->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    if (argc == 4 && std::string(argv[1]) == "--ntx-child") return child_main(argv[2], argv[3]);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
