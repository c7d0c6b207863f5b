// Expression speed: evaluating conditions on record buffers (a scan's inner
// loop) and compiling expression texts.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "../tests/expr/test_environment.h"
#include "runtime/expr/expression.h"

namespace {

using xb::testing::TestEnvironment;

// 4096 distinct records laid out as in a table; record_bytes() walks them.
class ScanEnvironment : public TestEnvironment {
public:
    // The fields cycle at different rates: names every 8 records, towns every 15 (three in a row
    // each), amounts every 250. Record 3 is Bauer, GRAZ, 111.50.
    ScanEnvironment() {
        auto& a = add_area("KUNDEN", {{"NAME", 'C', 25}, {"ORT", 'C', 20}, {"BETRAG", 'N', 10, 2},
                                      {"DATUM", 'D', 8}});
        const char* names[] = {"Meier", "Huber", "Mayr", "Bauer", "Gruber", "meister", "Wagner", "Pichler"};
        const char* towns[] = {"WIEN", "GRAZ", "LINZ", "WIENER NEUSTADT", "SALZBURG"};
        for (int i = 0; i < 4096; ++i) {
            a.set("NAME", names[i % 8]);
            a.set("ORT", towns[(i / 3) % 5]);
            // Amounts run from 0.50 to 249.50; i = 7 gives 259 % 250, so "9.50".
            a.set("BETRAG", std::to_string((i * 37) % 250) + ".50");
            a.set("DATUM", "20260101");
            // Stores a copy, since the next pass overwrites the area's one record buffer.
            records.push_back(a.record);
        }
    }
    const char* record_bytes(int) override { return records[pos].data(); }
    // The mask wraps 4095 to 0 and must stay one less than the number of records, a power of two.
    void next() { pos = (pos + 1) & 4095; }

    std::vector<std::string> records;
    std::size_t pos = 0;
};

void eval_per_record(benchmark::State& state, const char* text) {
    ScanEnvironment env;
    // With exact off, = matches when the left text begins with the right one: "MEI" hits Meier and
    // meister, "WIEN" also WIENER NEUSTADT.
    env.settings().exact = false;
    // Compiled once, outside the loop, so that only evaluation is timed.
    xb::Expression e = xb::Expression::compile(env, text);
    long hits = 0;
    for (auto _ : state) {
        hits += e.eval_logical(env);
        env.next();
    }
    benchmark::DoNotOptimize(hits);
    state.SetItemsProcessed(state.iterations());
}

void BM_EvalAmountAndTown(benchmark::State& s) { eval_per_record(s, "BETRAG > 100 .AND. ORT = \"WIEN\""); }
void BM_EvalUpperName(benchmark::State& s) { eval_per_record(s, "UPPER(NAME) = \"MEI\""); }
void BM_EvalSubstrDate(benchmark::State& s) {
    // Only Meier passes the first test, as == minds case; for the other seven names the date test
    // decides, and it fails for 2026.
    eval_per_record(s, "SUBSTR(NAME, 1, 2) == \"Me\" .OR. YEAR(DATUM) < 2000");
}

// Each pass builds and destroys one Expression, so the time includes its release; the environment
// stays on its first record.
void compile(benchmark::State& state, const char* text) {
    ScanEnvironment env;
    for (auto _ : state) {
        xb::Expression e = xb::Expression::compile(env, text);
        benchmark::DoNotOptimize(e);
    }
}

void BM_CompileAmountAndTown(benchmark::State& s) { compile(s, "BETRAG > 100 .AND. ORT = \"WIEN\""); }
void BM_CompileUpperName(benchmark::State& s) { compile(s, "UPPER(NAME) = \"MEI\""); }
void BM_CompileLonger(benchmark::State& s) {
    compile(s, "(UPPER(TRIM(NAME)) $ \"MEIER,HUBER\" .OR. BETRAG * 1.2 >= 150) .AND. .NOT. ORT = \"GRAZ\""
               " .AND. DTOS(DATUM) > \"2025\" .AND. STR(BETRAG, 10, 2) <> SPACE(10)");
}

BENCHMARK(BM_EvalAmountAndTown);
BENCHMARK(BM_EvalUpperName);
BENCHMARK(BM_EvalSubstrDate);
BENCHMARK(BM_CompileAmountAndTown);
BENCHMARK(BM_CompileUpperName);
BENCHMARK(BM_CompileLonger);

}  // namespace

BENCHMARK_MAIN();
