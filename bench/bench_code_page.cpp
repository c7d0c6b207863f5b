// Scans of a table in code page 1252 against the same scan of the same
// table in CP437 (1,000,000 records of 76 bytes; KARTEO_BENCH_RECORDS
// overrides). Both tables hold the same text, umlauts included: the CP437
// one in CP437 bytes, the other in CP1252 bytes. Each repetition counts the
// records of a condition on a character field in both tables, one after
// the other; the counters are the medians (ms) and their ratio
// (x_cp437 = CP1252 / CP437). Reported time is the CP1252 scan.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "../bench/xbbench/bench_table.h"
#include "runtime/db/dbf_table.h"
#include "runtime/db/table_environment.h"
#include "runtime/db/workspace.h"
#include "runtime/os/filesystem.h"
#include "runtime/value/code_page.h"
#include "runtime/value/cp437.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
using namespace xb::literals;

std::uint32_t records() {
    const char* e = std::getenv("KARTEO_BENCH_RECORDS");
    long n = e ? std::atol(e) : 1000000;
    return static_cast<std::uint32_t>(std::max(n, 100L));
}

// The benchmark record with umlauts in some names (CP437 bytes).
void record_with_umlauts(std::uint64_t i, char* rec) {
    xbbench::bench_record(i, rec);
    char* name = rec + 1;
    if (std::memcmp(name, "Huber", 5) == 0) name[1] = '\x81';  // Hüber
    if (std::memcmp(name, "Moser", 5) == 0) name[1] = '\x94';  // Möser
    if (std::memcmp(name, "Bauer", 5) == 0) name[0] = '\x8E';  // Äauer
}

struct Tables {
    std::string dir;
    Tables() {
        char tmpl[] = "/tmp/karteo-bench-cp-XXXXXX";
        dir = ::mkdtemp(tmpl);
        const auto& to1252 = xb::code_page_tables(xb::CodePage::cp1252).from437;
        xb::TableWriter a(dir + "/T437.DBF", xbbench::bench_fields(), 0x01);
        xb::TableWriter b(dir + "/T1252.DBF", xbbench::bench_fields(), 0x03);
        char rec[76];
        const std::uint32_t n = records();
        for (std::uint32_t i = 1; i <= n; ++i) {
            record_with_umlauts(i, rec);
            a.add(rec);
            xb::convert_bytes(to1252, rec + 1, 50);  // NAME and ORT
            b.add(rec);
        }
        a.commit();
        b.commit();
    }
    ~Tables() {
        std::error_code ec;
        fs::remove_all(dir, ec);
    }
};

Tables& tables() {
    static Tables t;
    return t;
}

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

void scan_both(benchmark::State& state, const char* condition_utf8) {
    Tables& t = tables();
    xb::FileSystem files("", t.dir);
    xb::Workspace ws(files);
    xb::TableEnvironment env(ws);
    ws.select(1);
    ws.use("T437");
    ws.select(2);
    ws.use("T1252");
    const std::string cond = xb::cp437_from_utf8(condition_utf8);
    std::vector<double> a, b;
    long ka = 0, kb = 0;
    for (auto _ : state) {
        auto t0 = Clock::now();
        ka = ws.area(1).count(xb::Scope::all(cond));
        auto t1 = Clock::now();
        kb = ws.area(2).count(xb::Scope::all(cond));
        auto t2 = Clock::now();
        a.push_back(std::chrono::duration<double>(t1 - t0).count());
        b.push_back(std::chrono::duration<double>(t2 - t1).count());
        state.SetIterationTime(b.back());
    }
    if (ka != kb) state.SkipWithError("the two tables count differently");
    state.counters["records"] = static_cast<double>(kb);
    state.counters["cp437_ms"] = median(a) * 1e3;
    state.counters["cp1252_ms"] = median(b) * 1e3;
    state.counters["x_cp437"] = median(b) / median(a);
    ws.close_all();
}

void BM_FieldEquals(benchmark::State& s) { scan_both(s, "NAME = \"Hüber\""); }
void BM_UpperFieldEquals(benchmark::State& s) { scan_both(s, "UPPER(NAME) = \"MÖSER\""); }
void BM_Contains(benchmark::State& s) { scan_both(s, "\"ü\" $ NAME"); }
void BM_Greater(benchmark::State& s) { scan_both(s, "NAME > \"S\""); }
void BM_Substr(benchmark::State& s) { scan_both(s, "SUBSTR(NAME, 2, 4) = \"über\" .AND. ORT = \"WIEN\""); }
// A function of the whole field: the records whose name has an umlaut are
// converted (about 15 in 100 here).
void BM_TrimConcat(benchmark::State& s) { scan_both(s, "TRIM(NAME) + \"!\" = \"Möser, Anna 1\""); }

}  // namespace

BENCHMARK(BM_FieldEquals)->UseManualTime()->Iterations(9)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_UpperFieldEquals)->UseManualTime()->Iterations(9)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Contains)->UseManualTime()->Iterations(9)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Greater)->UseManualTime()->Iterations(9)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Substr)->UseManualTime()->Iterations(9)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TrimConcat)->UseManualTime()->Iterations(9)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
