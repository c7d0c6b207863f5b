// The relation, statistics and grouping dialogs driven through the headless
// console, each beside the bare engine work that xbbench times:
//   Relation/PgDn  one PgDn of the browse grid over the combined columns of
//                  BIG.DBF related to a child of as many records (target
//                  under 1 ms)
//   Newdatei       _NEWDATEI of the relation   vs  COPY TO (xbbench copy)
//                  plus one SEEK in the child per record
//   SummeMitt      "Summe/Mittelwert" of BETRAG vs  COUNT, and COUNT FOR a
//                  condition on BETRAG (xbbench count)
//   Grouping       "Gruppenbildung" by ORT      vs  INDEX ON ORT (xbbench
//                  index) plus one pass over the records
// on the benchmark table of xbbench (KARTEO_BENCH_RECORDS records, default
// 1,000,000) and CHILD.DBF (NR N6 as key, TEXT C20, WERT N8.2), one child
// per parent NR. Every result carries the process's peak memory (peak_MB).
#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>

#include "../support/program_bench.h"
#include "../xbbench/bench_table.h"
#include "app/action_table.h"
#include "app/app.h"
#include "app/enabling.h"
#include "app/engine.h"
#include "runtime/db/dbf_table.h"
#include "runtime/db/ntx_index.h"
#include "runtime/forms/dbedit.h"
#include "runtime/term/headless_backend.h"
#include "shell/main_loop.h"
#include "tables/table_helpers.h"
#include "utilities/grouping.h"
#include "utilities/relation_dialog.h"
#include "utilities/statistics.h"

namespace {

namespace fs = std::filesystem;

double peak_mb() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return static_cast<double>(u.ru_maxrss) / 1024.0;
}

// BIG.DBF and CHILD.DBF (one child per parent NR); made on first use,
// removed at exit.
const karteo_bench::BenchDir& bench_dir() {
    static const karteo_bench::BenchDir d("utilities", [](const fs::path& dir, long n) {
        xb::TableWriter c((dir / "CHILD.DBF").string(),
                          {{"NR", 'N', 6, 0, 0}, {"TEXT", 'C', 20, 0, 0}, {"WERT", 'N', 8, 2, 0}}, 0x01);
        char rec[36];
        for (long i = 1; i <= n; ++i) {
            std::snprintf(rec, sizeof rec, " %6ld%-20s%8.2f", i % 1000000, ("Kind " + std::to_string(i)).c_str(),
                          static_cast<double>(i % 1000) / 10.0);
            c.add(rec);
        }
        c.commit();
    });
    return d;
}

// The program with BIG.DBF open, which sets the relation to CHILD.DBF.
struct Program : karteo_bench::Program {
    Program() : karteo_bench::Program(bench_dir()) {}
    // Answers each wait of the dialog with the next key, in a thread.
    std::thread answer(std::vector<int> keys) {
        return std::thread([this, keys] {
            for (int k : keys)
                if (backend.wait_until_waiting(std::chrono::seconds(600))) backend.send_key(k);
        });
    }
    // "Relation" with key NR (the sixth field) and the only child CHILD.DBF.
    bool relate() {
        for (int k : {24, 24, 24, 24, 24, 13}) backend.send_key(k);
        std::thread t = answer({13});
        const bool ok = karteo::do_relatio(*app, 6, 35, app->globals()._fnwin);
        t.join();
        return ok;
    }
};

void BM_Relation_PgDn(benchmark::State& state) {
    Program p;
    if (!p.relate()) {
        state.SkipWithError("relation not set");
        return;
    }
    xb::WorkArea& area = karteo::workspace(*p.app).current();
    area.go_top();
    xb::DbeditGrid grid(p.app->rt(), area, p.app->rt(), 10, 5, 17, 72);
    for (const auto& f : p.app->globals()._rfields) grid.add_column(f.name, "", f.name);
    grid.rebuild(0);
    long moves = 0;
    for (auto _ : state) {
        if (grid.move_record(3) == 2) {  // PgDn; at the end back to the top
            state.PauseTiming();
            area.go_top();
            grid.rebuild(0);
            state.ResumeTiming();
        }
        grid.draw();
        ++moves;
    }
    state.counters["peak_MB"] = peak_mb();
}

void BM_Newdatei(benchmark::State& state) {
    Program p;
    if (!p.relate()) {
        state.SkipWithError("relation not set");
        return;
    }
    for (auto _ : state) benchmark::DoNotOptimize(karteo::_newdatei(*p.app, "OUT.DBF"));
    state.counters["peak_MB"] = peak_mb();
}

void BM_EngineCopyPlusSeek(benchmark::State& state) {
    bench_dir();
    {
        xb::Runtime rt(nullptr);
        rt.db().use("CHILD.DBF", xb::UseMode::Exclusive);
        xb::index_on(rt.db(), rt.db().current_number(), "NR", "CHILDNR");
    }
    for (auto _ : state) {
        xb::Runtime rt(nullptr);
        xb::Workspace& ws = rt.db();
        ws.use("BIG.DBF", xb::UseMode::Exclusive);
        benchmark::DoNotOptimize(ws.current().copy_to("COPY.DBF", xb::Scope::all()));
        xb::WorkArea& parent = ws.current();
        ws.select(0);
        ws.use("CHILD.DBF", xb::UseMode::Exclusive);
        ws.current().set_index("CHILDNR");
        xb::WorkArea& child = ws.current();
        long found = 0;
        for (parent.go_top(); !parent.eof(); parent.skip(1)) found += child.seek(parent.get(5));
        benchmark::DoNotOptimize(found);
    }
    state.counters["peak_MB"] = peak_mb();
}

void BM_SummeMitt(benchmark::State& state) {
    Program p;
    for (auto _ : state) {
        state.PauseTiming();
        // BETRAG (first numeric field), the result's Ok, Esc in the picker.
        std::thread t = p.answer({13, 13, 27});
        state.ResumeTiming();
        karteo::summe_mitt(*p.app, p.app->globals()._fnwin, 5, 30);
        state.PauseTiming();
        t.join();
        state.ResumeTiming();
    }
    state.counters["peak_MB"] = peak_mb();
}

// COUNT, and COUNT FOR a condition on BETRAG (xbbench count FILE EXPR):
// the second reads the summed field of every record, as the sum does.
void engine_count(benchmark::State& state, const char* condition) {
    bench_dir();
    for (auto _ : state) {
        xb::Runtime rt(nullptr);
        rt.db().use("BIG.DBF", xb::UseMode::Exclusive);
        benchmark::DoNotOptimize(rt.db().current().count(xb::Scope::all(condition)));
    }
}
void BM_EngineCount(benchmark::State& state) { engine_count(state, ""); }
void BM_EngineCountForBetrag(benchmark::State& state) { engine_count(state, "BETRAG >= 0"); }

void BM_Grouping_Ort(benchmark::State& state) {
    Program p;
    for (auto _ : state) {
        state.PauseTiming();
        // The definition, Enter; Esc leaves the browser of GROUPS.DBF.
        for (unsigned char c : std::string("ORT")) p.backend.send_key(c);
        p.backend.send_key(13);
        // Esc once the browser of GROUPS.DBF waits (the index build's
        // progress polls the keyboard too).
        std::thread t([&p] {
            while (p.app->globals().dateiname != "GROUPS.DBF")
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
            if (p.backend.wait_until_waiting(std::chrono::seconds(600))) p.backend.send_key(27);
        });
        state.ResumeTiming();
        karteo::group_coun(*p.app, p.app->globals()._fnwin, 11, 3, p.app->globals()._fhwin, 3, 5, false);
        state.PauseTiming();
        t.join();
        state.ResumeTiming();
    }
    state.counters["peak_MB"] = peak_mb();
}

void BM_EngineIndexOrt(benchmark::State& state) {
    bench_dir();
    for (auto _ : state) {
        xb::Runtime rt(nullptr);
        xb::Workspace& ws = rt.db();
        ws.use("BIG.DBF", xb::UseMode::Exclusive);
        benchmark::DoNotOptimize(xb::index_on(ws, ws.current_number(), "ORT", "X_ORT"));
    }
}

#define UTIL_BENCH(fn) BENCHMARK(fn)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(5)->ReportAggregatesOnly(true)
BENCHMARK(BM_Relation_PgDn)->Unit(benchmark::kMicrosecond)->Iterations(2000)->Repetitions(5)->ReportAggregatesOnly(true);
UTIL_BENCH(BM_Newdatei);
UTIL_BENCH(BM_EngineCopyPlusSeek);
UTIL_BENCH(BM_SummeMitt);
UTIL_BENCH(BM_EngineCount);
UTIL_BENCH(BM_EngineCountForBetrag);
UTIL_BENCH(BM_Grouping_Ort);
UTIL_BENCH(BM_EngineIndexOrt);

}  // namespace

BENCHMARK_MAIN();
