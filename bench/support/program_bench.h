// What the benchmarks of the program's dialogs share: a working directory
// with the xbbench benchmark table BIG.DBF (KARTEO_BENCH_RECORDS records,
// default 1,000,000), current while it lives and removed at the end, and
// the program initialised on the headless console with BIG.DBF open.
#pragma once

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "../xbbench/bench_table.h"
#include "app/app.h"
#include "app/enabling.h"
#include "app/engine.h"
#include "runtime/db/dbf_table.h"
#include "runtime/term/headless_backend.h"
#include "shell/main_loop.h"
#include "tables/table_helpers.h"

namespace karteo_bench {

inline long records() {
    long n = 1000000;
    if (const char* env = std::getenv("KARTEO_BENCH_RECORDS")) n = std::atol(env);
    return n;
}

struct BenchDir {
    std::filesystem::path dir;
    // tag names the directory; more writes further tables into it.
    explicit BenchDir(const std::string& tag,
                      const std::function<void(const std::filesystem::path&, long)>& more = {}) {
        const long n = records();
        dir = std::filesystem::temp_directory_path() / ("karteo-bench-" + tag + "-" + std::to_string(getpid()));
        std::filesystem::create_directories(dir);
        std::filesystem::current_path(dir);
        xb::TableWriter w((dir / "BIG.DBF").string(), xbbench::bench_fields(), 0x01);
        char rec[76];
        for (long i = 1; i <= n; ++i) {
            xbbench::bench_record(static_cast<std::uint64_t>(i), rec);
            w.add(rec);
        }
        w.commit();
        if (more) more(dir, n);
    }
    ~BenchDir() {
        std::error_code ec;
        std::filesystem::current_path(std::filesystem::temp_directory_path(), ec);
        std::filesystem::remove_all(dir, ec);
    }
};

// The program on the headless console with BIG.DBF of the directory open.
struct Program {
    xb::HeadlessBackend backend;
    std::unique_ptr<karteo::App> app;
    karteo::MenuContext menu;
    explicit Program(const BenchDir&) {
        app = std::make_unique<karteo::App>(backend);
        auto& g = app->globals();
        g._versi1 = "1994";
        g._versi2 = "Karteo 1.28";
        g._bs = "WIN";
        karteo::initialize(*app);
        karteo::usenet(*app, "BIG.DBF", true);
        g.dateiname = "BIG.DBF";
        karteo::set_table_open_enabling(*app);
    }
};

}  // namespace karteo_bench
