// List printout to a file and ASCII export of the 1,000,000-record
// benchmark table (xbbench gen), against COPY TO of the same table (what
// xbbench copy runs). The three run on the same table in the same process:
// compare their medians. The import of the exported file is measured
// against xbbench append of as many records.
//
//     build/bench/bench_output --benchmark_repetitions=5 --benchmark_report_aggregates_only=true
#include <benchmark/benchmark.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <memory>
#include <vector>

#include "output/ascii_export.h"
#include "output/ascii_import.h"
#include "output/field_order_rules.h"
#include "output/list_print.h"
#include "output/print_helpers_rules.h"
#include "runtime/db/dbf_table.h"
#include "runtime/term/headless_backend.h"
#include "app/app.h"
#include "app/engine.h"
#include "xbbench/bench_table.h"

namespace {

// The dirty pages of earlier iterations are written out before the next one
// is timed, so that no benchmark pays for another's writes (the kernel
// throttles a writer once enough of them pile up).
void settle() { ::sync(); }

constexpr long kRecords = 1000000;

// The table in a directory of its own, the program's App working there.
struct Fixture {
    std::filesystem::path dir;
    xb::HeadlessBackend backend;
    std::unique_ptr<karteo::App> app;
    karteo::OrderState order;

    Fixture() {
        std::string templ = (std::filesystem::temp_directory_path() / "karteo-bench-XXXXXX").string();
        if (!mkdtemp(templ.data())) abort();
        dir = templ;
        std::filesystem::current_path(dir);
        {
            xb::TableWriter w((dir / "BIG.DBF").string(), xbbench::bench_fields(), 0x01);
            char rec[76];
            for (long i = 1; i <= kRecords; ++i) {
                xbbench::bench_record(static_cast<std::uint64_t>(i), rec);
                w.add(rec);
            }
            w.commit();
        }
        unsetenv("KARTEO_LPT1");
        app = std::make_unique<karteo::App>(backend);
        auto& st = app->rt().settings();
        st.date_format = xb::DateFormat::German;
        st.century = true;
        karteo::workspace(*app).use("BIG.DBF", xb::UseMode::Exclusive);
        std::vector<karteo::OrderField> fields;
        for (const xb::FieldInfo& f : karteo::workspace(*app).current().structure())
            fields.push_back({f.name, f.type, f.length, f.decimals});
        order = karteo::make_order_state(fields, 12);
        for (int e = 1; e <= static_cast<int>(order.rows.size()); ++e) karteo::toggle_field(order, e);
    }
    ~Fixture() {
        app.reset();
        std::error_code ec;
        std::filesystem::current_path("/", ec);
        std::filesystem::remove_all(dir, ec);
    }
};

Fixture& fixture() {
    static Fixture f;
    return f;
}

// As xbbench copy runs it: into a file that does not exist yet.
void BM_CopyTo(benchmark::State& state) {
    Fixture& f = fixture();
    for (auto _ : state) {
        state.PauseTiming();
        std::filesystem::remove(f.dir / "COPY.DBF");
        settle();
        state.ResumeTiming();
        long n = karteo::workspace(*f.app).current().copy_to("COPY.DBF", xb::Scope::all(""));
        benchmark::DoNotOptimize(n);
    }
}

// Every field on pages of 63 lines with footers (condensed: 94 columns);
// the settings form's defaults, or with column headers, record numbers and
// sums.
karteo::ListJob list_job(bool extras) {
    Fixture& f = fixture();
    karteo::ListJob job;
    job.cols = karteo::chosen_columns(f.order);
    job.layout = {3, 0, extras};
    job.sums = extras;
    job.setup.xseite = 63;
    job.setup.condensed = true;
    job.setup.schmalein = "\x1B(s16.66H";
    job.setup.schmalaus = "\x1B(s10H";
    job.setup.headers = extras;
    job.setup.zeilfeld = karteo::header_line(job.cols, job.layout);
    job.setup.footer = [](int page) { return karteo::list_footer("1994", "Karteo 1.28", page); };
    return job;
}

karteo::ExportJob export_job() {
    karteo::ExportJob job;
    job.cols = karteo::chosen_columns(fixture().order);
    job.layout = {3, 0, false};
    job.setup.zeilfeld = karteo::header_line(job.cols, job.layout);
    return job;
}

void run_list(benchmark::State& state, bool extras) {
    Fixture& f = fixture();
    const karteo::ListJob job = list_job(extras);
    for (auto _ : state) {
        state.PauseTiming();  // a fresh file, as COPY TO gets
        std::filesystem::remove(f.dir / "LIST.PRN");
        settle();
        state.ResumeTiming();
        bool ok = karteo::print_list(*f.app, f.order, job, "LIST.PRN");
        benchmark::DoNotOptimize(ok);
    }
    state.counters["bytes"] = static_cast<double>(std::filesystem::file_size(f.dir / "LIST.PRN"));
}

void BM_ListToFile(benchmark::State& state) { run_list(state, false); }
void BM_ListToFileNumbersSums(benchmark::State& state) { run_list(state, true); }

void BM_Export(benchmark::State& state) {
    Fixture& f = fixture();
    const karteo::ExportJob job = export_job();
    for (auto _ : state) {
        state.PauseTiming();
        std::filesystem::remove(f.dir / "EXPORT.TXT");
        settle();
        state.ResumeTiming();
        karteo::write_export(*f.app, f.order, job, "EXPORT.TXT");
    }
    state.counters["bytes"] = static_cast<double>(std::filesystem::file_size(f.dir / "EXPORT.TXT"));
}

// The copy, both lists and the export in turn, round after round, so that a
// busy moment of the machine hits every one of a round: the ratios of their
// medians (x_*) are the figures to quote.
void BM_OutputRatios(benchmark::State& state) {
    using Clock = std::chrono::steady_clock;
    Fixture& f = fixture();
    const karteo::ListJob plain = list_job(false), extras = list_job(true);
    const karteo::ExportJob exp = export_job();
    std::vector<double> copy_s, list_s, extras_s, export_s;
    const auto timed = [&](std::vector<double>& into, const char* file, const auto& work) {
        std::filesystem::remove(f.dir / file);
        settle();
        const auto t0 = Clock::now();
        work();
        into.push_back(std::chrono::duration<double>(Clock::now() - t0).count());
    };
    for (auto _ : state) {
        timed(copy_s, "COPY.DBF", [&] { karteo::workspace(*f.app).current().copy_to("COPY.DBF", xb::Scope::all("")); });
        timed(list_s, "LIST.PRN", [&] { karteo::print_list(*f.app, f.order, plain, "LIST.PRN"); });
        timed(extras_s, "LIST.PRN", [&] { karteo::print_list(*f.app, f.order, extras, "LIST.PRN"); });
        timed(export_s, "EXPORT.TXT", [&] { karteo::write_export(*f.app, f.order, exp, "EXPORT.TXT"); });
    }
    const auto median = [](std::vector<double> v) {
        std::sort(v.begin(), v.end());
        return v[v.size() / 2];
    };
    const double copy = median(copy_s);
    state.counters["copy_ms"] = 1000 * copy;
    state.counters["x_list"] = median(list_s) / copy;
    state.counters["x_list_sums"] = median(extras_s) / copy;
    state.counters["x_export"] = median(export_s) / copy;
}

// As xbbench append runs it: as many bench rows into a new table.
void BM_Append(benchmark::State& state) {
    Fixture& f = fixture();
    auto& ws = karteo::workspace(*f.app);
    for (auto _ : state) {
        state.PauseTiming();
        std::filesystem::remove(f.dir / "APP.DBF");
        settle();
        ws.select(2);
        ws.create_table("APP.DBF", xbbench::bench_fields());
        ws.use("APP.DBF", xb::UseMode::Exclusive);
        state.ResumeTiming();
        for (long i = 1; i <= kRecords; ++i) xbbench::append_bench_row(ws.current(), static_cast<std::uint64_t>(i));
        ws.current().flush();
        state.PauseTiming();
        ws.current().close();
        ws.select(1);
        state.ResumeTiming();
    }
}

// The exported file (every field, as BM_Export writes it) appended into a
// table whose fields cover its columns: numbers as numbers, the rest as text.
void BM_Import(benchmark::State& state) {
    Fixture& f = fixture();
    auto& ws = karteo::workspace(*f.app);
    const std::vector<karteo::ListColumn> cols = karteo::chosen_columns(f.order);
    if (!std::filesystem::exists(f.dir / "EXPORT.TXT")) {
        karteo::ExportJob job;
        job.cols = cols;
        job.layout = {3, 0, false};
        job.setup.zeilfeld = karteo::header_line(job.cols, job.layout);
        karteo::write_export(*f.app, f.order, job, "EXPORT.TXT");
    }
    std::vector<xb::FieldInfo> fields;
    for (std::size_t i = 0; i < cols.size(); ++i) {
        const karteo::ListColumn& c = cols[i];
        const int width = (c.type == 'D' ? 10 : c.type == 'L' ? 3 : c.length) + (i == 0 ? 0 : 3);
        const bool number = c.type == 'N' && width <= 19;
        fields.push_back({"F" + std::to_string(i + 1), number ? 'N' : 'C', width, number ? c.decimals : 0, 0});
    }
    long n = 0;
    for (auto _ : state) {
        state.PauseTiming();
        std::filesystem::remove(f.dir / "IMP.DBF");
        settle();
        ws.select(3);
        ws.create_table("IMP.DBF", fields);
        ws.use("IMP.DBF", xb::UseMode::Exclusive);
        state.ResumeTiming();
        karteo::append_text_file(*f.app, "EXPORT.TXT");
        ws.current().flush();
        state.PauseTiming();
        n = ws.current().lastrec();
        ws.current().close();
        ws.select(1);
        state.ResumeTiming();
    }
    state.counters["records"] = static_cast<double>(n);
}

BENCHMARK(BM_CopyTo)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_ListToFile)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_ListToFileNumbersSums)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_Export)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_Append)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_Import)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_OutputRatios)->Unit(benchmark::kMillisecond)->Iterations(9);

}  // namespace

BENCHMARK_MAIN();
