// What writing an interactive step through costs: one REPLACE of a field of
// a record in the middle of a 100,000-record table followed by flush() (the
// browser's stored cell), against the same REPLACE left in the cache, and
// one APPEND BLANK with a field and flush() (an Ins). Times per step,
// medians over the repetitions.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "runtime/db/table_environment.h"
#include "runtime/db/workspace.h"
#include "runtime/os/filesystem.h"

namespace {

namespace fs = std::filesystem;

struct Table {
    Table() {
        dir = (fs::temp_directory_path() / ("bench-write-through-" + std::to_string(::getpid()))).string();
        fs::create_directories(dir);
        files = std::make_unique<xb::FileSystem>("", dir);
        ws = std::make_unique<xb::Workspace>(*files);
        env = std::make_unique<xb::TableEnvironment>(*ws);
        ws->create_table("T", {{"NAME", 'C', 30, 0, 0}, {"BETRAG", 'N', 10, 2, 0}, {"ORT", 'C', 20, 0, 0}});
        ws->use("T", xb::UseMode::Exclusive);
        for (int i = 0; i < 100000; ++i) {
            ws->current().append_blank();
            ws->current().put(0, xb::Value::chr("Name " + std::to_string(i)));
        }
        ws->current().flush();
    }
    ~Table() {
        env.reset();
        ws.reset();
        files.reset();
        std::error_code ec;
        fs::remove_all(dir, ec);
    }
    std::string dir;
    std::unique_ptr<xb::FileSystem> files;
    std::unique_ptr<xb::Workspace> ws;
    std::unique_ptr<xb::TableEnvironment> env;
};

Table& table() {
    static Table t;
    return t;
}

void BM_StoreCellCached(benchmark::State& s) {
    auto& a = table().ws->current();
    std::uint32_t r = 50000;
    for (auto _ : s) {
        a.go_to(r);
        a.put(1, xb::Value::number(r % 1000, 10, 2));
        r = r == 50100 ? 50000 : r + 1;
    }
    a.flush();
}

void BM_StoreCellWrittenThrough(benchmark::State& s) {
    auto& a = table().ws->current();
    std::uint32_t r = 50000;
    for (auto _ : s) {
        a.go_to(r);
        a.put(1, xb::Value::number(r % 1000, 10, 2));
        a.flush();
        r = r == 50100 ? 50000 : r + 1;
    }
}

void BM_InsWrittenThrough(benchmark::State& s) {
    auto& a = table().ws->current();
    for (auto _ : s) {
        a.append_blank();
        a.put(0, xb::Value::chr("Neu"));
        a.flush();
    }
}

}  // namespace

BENCHMARK(BM_StoreCellCached)->Repetitions(5)->ReportAggregatesOnly(true)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_StoreCellWrittenThrough)->Repetitions(5)->ReportAggregatesOnly(true)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_InsWrittenThrough)->Repetitions(5)->ReportAggregatesOnly(true)->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
