// The query dialogs driven through the headless console as a user drives
// them (keys queued, then the menu action), each beside the bare engine
// operation that xbbench times for the same work:
//   Filter/*  "Filterung" with the _ANZFILTER count   vs  COUNT FOR (xbbench count),
//             also under SET EXACT ON, which the program sets
//   Index     "Indizieren" with the progress box       vs  INDEX ON   (xbbench index)
//   Sort      "Sortieren", ascending                   vs  SORT TO    (xbbench sort)
//   Search/Delete/Replace  "Sequentielle Suche" (with the result browse),
//             "Logisches Löschen" and "Ersetzen" restricted by the condition,
//             each vs COUNT FOR of the same condition (xbbench count),
//             under SET EXACT off and on
//   IndexSearch "Index-Suche" on NAME for one name     vs  INDEX ON NAME and
//             SEEK with COPY TO of the hits
// on the benchmark table of xbbench (KARTEO_BENCH_RECORDS records, default
// 1,000,000), written once into a temporary directory.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>

#include "../support/program_bench.h"
#include "../xbbench/bench_table.h"
#include "query/delete_dialog.h"
#include "query/filter_dialog.h"
#include "query/replace_dialog.h"
#include "query/search_dialog.h"
#include "query/sort_dialog.h"
#include "runtime/db/dbf_table.h"
#include "runtime/db/ntx_index.h"
#include "runtime/term/headless_backend.h"
#include "app/action_table.h"
#include "app/app.h"
#include "app/enabling.h"
#include "app/engine.h"
#include "shell/main_loop.h"
#include "tables/table_helpers.h"

namespace {

namespace fs = std::filesystem;

const char* const kMatch = "BETRAG > 500 .AND. ORT = \"WIEN\"";
const char* const kNoMatch = "BETRAG > 5000";
const char* const kOneHit = "NR = 4711";

// The working directory with BIG.DBF; made on first use, removed at exit.
const karteo_bench::BenchDir& bench_dir() {
    static const karteo_bench::BenchDir d("query");
    return d;
}

// The program with BIG.DBF open, which it can open afresh.
struct Program : karteo_bench::Program {
    Program() : karteo_bench::Program(bench_dir()) {}
    void reopen() {
        auto& g = app->globals();
        karteo::close_databases(*app);
        karteo::freigabe(*app);
        karteo::usenet(*app, "BIG.DBF", true);
        g.dateiname = "BIG.DBF";
        karteo::set_table_open_enabling(*app);
    }
    void type(const std::string& text) {
        for (unsigned char c : text) backend.send_key(c);
    }
};

void filter_dialog(benchmark::State& state, const char* condition) {
    Program p;
    auto& g = p.app->globals();
    for (auto _ : state) {
        state.PauseTiming();
        karteo::close_current_indexes(*p.app);
        karteo::workspace(*p.app).current().set_filter("");
        g._filteron = false;
        p.type(condition);
        p.backend.send_key(13);
        state.ResumeTiming();
        karteo::proz2_5(*p.app, p.menu);
        benchmark::DoNotOptimize(g._anzfilter);
    }
    state.counters["records"] = g._anzfilter;
}

// exact: SET EXACT ON, as the program runs (xbbench runs with it off).
void engine_count(benchmark::State& state, const char* condition, bool exact = false) {
    bench_dir();
    double n = 0;
    for (auto _ : state) {
        xb::Runtime rt(nullptr);
        rt.settings().exact = exact;
        xb::Workspace& ws = rt.db();
        ws.use("BIG.DBF", xb::UseMode::Exclusive);
        n = static_cast<double>(ws.current().count(xb::Scope::all(condition)));
    }
    state.counters["records"] = n;
}

void BM_FilterDialog_Match(benchmark::State& s) { filter_dialog(s, kMatch); }
void BM_EngineCount_Match(benchmark::State& s) { engine_count(s, kMatch); }
void BM_EngineCountExact_Match(benchmark::State& s) { engine_count(s, kMatch, true); }
void BM_FilterDialog_NoMatch(benchmark::State& s) { filter_dialog(s, kNoMatch); }
void BM_EngineCount_NoMatch(benchmark::State& s) { engine_count(s, kNoMatch); }

void BM_EngineCountExact_NoMatch(benchmark::State& s) { engine_count(s, kNoMatch, true); }

void BM_IndexDialog_Name(benchmark::State& state) {
    Program p;
    auto& g = p.app->globals();
    for (auto _ : state) {
        state.PauseTiming();
        karteo::close_current_indexes(*p.app);
        g._indexon = false;
        p.type("NAME");
        p.backend.send_key(13);
        state.ResumeTiming();
        karteo::proz2_7(*p.app, p.menu);
    }
    state.counters["indexed"] = g._indexon ? 1 : 0;
}

void BM_EngineIndex_Name(benchmark::State& state) {
    bench_dir();
    for (auto _ : state) {
        xb::Runtime rt(nullptr);
        xb::Workspace& ws = rt.db();
        ws.use("BIG.DBF", xb::UseMode::Exclusive);
        benchmark::DoNotOptimize(xb::index_on(ws, ws.current_number(), "NAME", "X_NAME"));
    }
}

void BM_SortDialog_Name(benchmark::State& state) {
    Program p;
    auto& g = p.app->globals();
    for (auto _ : state) {
        state.PauseTiming();
        p.reopen();
        // NAME (first row), ascending (first order), a key that ends the
        // half-second pause after the sort; the report's Ok is pressed once
        // the box waits (it empties the type-ahead first).
        for (int k : {13, 13, 32}) p.backend.send_key(k);
        std::thread ok([&] {
            if (p.backend.wait_until_waiting(std::chrono::seconds(600))) p.backend.send_key(13);
        });
        state.ResumeTiming();
        karteo::proz2_6(*p.app, p.menu);
        state.PauseTiming();
        ok.join();
        state.ResumeTiming();
    }
    state.counters["sorted"] = g._sorton ? 1 : 0;
}

void BM_EngineSort_Name(benchmark::State& state) {
    bench_dir();
    for (auto _ : state) {
        xb::Runtime rt(nullptr);
        xb::Workspace& ws = rt.db();
        ws.use("BIG.DBF", xb::UseMode::Exclusive);
        benchmark::DoNotOptimize(ws.current().sort_to("S_BIG.DBF", {xb::SortKey{"NAME", false, false}}, xb::Scope::all()));
    }
}

// Presses a key (Enter for a report, Esc to end a browse) once the
// program waits, while the action runs on this thread: the report and the
// browse empty the type-ahead first.
struct OkPresser {
    Program& p;
    std::thread t;
    explicit OkPresser(Program& p, int key = 13) : p(p), t([&p, key] {
        if (p.backend.wait_until_waiting(std::chrono::seconds(600))) p.backend.send_key(key);
    }) {}
    ~OkPresser() { t.join(); }
};

void set_exact(Program& p, bool exact) { p.app->rt().settings().exact = exact; }

void search_dialog(benchmark::State& state, bool exact, const char* condition = kMatch) {
    Program p;
    set_exact(p, exact);
    for (auto _ : state) {
        state.PauseTiming();
        p.type(condition);
        p.backend.send_key(13);
        state.ResumeTiming();
        OkPresser esc(p, 27);  // ends the result browse
        karteo::proz3_1(*p.app, p.menu);
    }
}

void delete_dialog(benchmark::State& state, bool exact) {
    Program p;
    set_exact(p, exact);
    auto& area = karteo::workspace(*p.app).current();
    for (auto _ : state) {
        state.PauseTiming();
        area.recall_records(xb::Scope::all());
        p.type(kMatch);
        p.backend.send_key(13);
        state.ResumeTiming();
        {
            OkPresser ok(p);
            karteo::proz3_5(*p.app, p.menu);
        }
    }
    state.counters["deleted"] = static_cast<double>(area.count(xb::Scope::all("DELETED()")));
    area.recall_records(xb::Scope::all());
}

void replace_dialog(benchmark::State& state, bool exact) {
    Program p;
    set_exact(p, exact);
    for (auto _ : state) {
        state.PauseTiming();
        p.type("NR");
        p.backend.send_key(13);
        p.type("NR + 1");
        p.backend.send_key(13);
        p.type(kMatch);
        p.backend.send_key(13);
        state.ResumeTiming();
        {
            OkPresser ok(p);
            karteo::proz3_9(*p.app, p.menu);
        }
    }
}

void BM_SearchDialog_Match(benchmark::State& s) { search_dialog(s, false); }
void BM_SearchDialogExact_Match(benchmark::State& s) { search_dialog(s, true); }
// One hit: the scan and the result table's making, browse and erasing.
void BM_SearchDialog_OneHit(benchmark::State& s) { search_dialog(s, false, kOneHit); }
void BM_EngineCount_OneHit(benchmark::State& s) { engine_count(s, kOneHit); }
void BM_DeleteDialog_Match(benchmark::State& s) { delete_dialog(s, false); }
void BM_DeleteDialogExact_Match(benchmark::State& s) { delete_dialog(s, true); }
void BM_ReplaceDialog_Match(benchmark::State& s) { replace_dialog(s, false); }
void BM_ReplaceDialogExact_Match(benchmark::State& s) { replace_dialog(s, true); }

// The name of record 1, which a few records share.
std::string sought_name() { return xbbench::bench_row(1).name; }

void BM_IndexSearch_Name(benchmark::State& state) {
    Program p;
    const std::string name = sought_name();
    for (auto _ : state) {
        state.PauseTiming();
        p.backend.send_key(13);  // NAME, the first field
        p.type(name);
        p.backend.send_key(13);
        state.ResumeTiming();
        OkPresser esc(p, 27);  // ends the result browse
        karteo::proz3_3(*p.app, p.menu);
    }
}

void BM_EngineIndexSeekCopy_Name(benchmark::State& state) {
    bench_dir();
    const std::string name = sought_name();
    double hits = 0;
    for (auto _ : state) {
        xb::Runtime rt(nullptr);
        xb::Workspace& ws = rt.db();
        ws.use("BIG.DBF", xb::UseMode::Exclusive);
        xb::index_on(ws, ws.current_number(), "NAME", "X_NAME");
        ws.current().seek(xb::Value::chr(name));
        hits = static_cast<double>(
            ws.current().copy_to("X_HITS.DBF", xb::Scope::rest().while_("NAME = \"" + name + "\"")));
    }
    state.counters["hits"] = hits;
}

#define QUERY_BENCH(fn) BENCHMARK(fn)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(5)->ReportAggregatesOnly(true)
QUERY_BENCH(BM_FilterDialog_Match);
QUERY_BENCH(BM_EngineCount_Match);
QUERY_BENCH(BM_EngineCountExact_Match);
QUERY_BENCH(BM_FilterDialog_NoMatch);
QUERY_BENCH(BM_EngineCount_NoMatch);
QUERY_BENCH(BM_EngineCountExact_NoMatch);
QUERY_BENCH(BM_IndexDialog_Name);
QUERY_BENCH(BM_EngineIndex_Name);
QUERY_BENCH(BM_SearchDialog_Match);
QUERY_BENCH(BM_SearchDialogExact_Match);
QUERY_BENCH(BM_SearchDialog_OneHit);
QUERY_BENCH(BM_EngineCount_OneHit);
QUERY_BENCH(BM_DeleteDialog_Match);
QUERY_BENCH(BM_DeleteDialogExact_Match);
QUERY_BENCH(BM_ReplaceDialog_Match);
QUERY_BENCH(BM_ReplaceDialogExact_Match);
QUERY_BENCH(BM_IndexSearch_Name);
QUERY_BENCH(BM_EngineIndexSeekCopy_Name);
QUERY_BENCH(BM_SortDialog_Name);
QUERY_BENCH(BM_EngineSort_Name);

}  // namespace

BENCHMARK_MAIN();
