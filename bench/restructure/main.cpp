// restructure_bench TABLE [RUNS] [XBBENCH]: one field added to a table
// through the program's own rebuild (the structure editor's "J" on an open
// table) against the engine's COPY TO of the same table (xbbench copy).
//
// Each run copies TABLE into a scratch directory, then runs, alternately,
// "xbbench copy" and the rebuild, each in a child process so that its
// peak memory is its own. Prints the median wall times, their ratio and the
// peak resident set of each.
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "runtime/db/workspace.h"
#include "runtime/term/headless_backend.h"
#include "app/app.h"
#include "app/engine.h"
#include "tables/structure_rebuild.h"

namespace fs = std::filesystem;

namespace {

struct Run {
    double seconds = 0;
    long peak_kb = 0;
};

template <class Body>
Run in_child(Body&& body) {
    auto start = std::chrono::steady_clock::now();
    pid_t pid = ::fork();
    if (pid < 0) std::exit(2);
    if (pid == 0) ::_exit(body());
    int status = 0;
    rusage ru{};
    ::wait4(pid, &status, 0, &ru);
    Run r;
    r.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    r.peak_kb = ru.ru_maxrss;
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        std::fprintf(stderr, "child failed (status %d)\n", status);
        std::exit(1);
    }
    return r;
}

// The structure table of the editor: the table's fields and one more.
void write_structure(xb::Workspace& ws, const std::vector<xb::FieldInfo>& fields) {
    ws.create_structure_table("_TEMP.DBF");
    ws.use("_TEMP.DBF");
    for (const auto& f : fields) {
        ws.current().append_blank();
        ws.current().put("FIELD_NAME", xb::Value::chr(f.name));
        ws.current().put("FIELD_TYPE", xb::Value::chr(std::string(1, f.type)));
        ws.current().put("FIELD_LEN", xb::Value::number(f.length));
        ws.current().put("FIELD_DEC", xb::Value::number(f.decimals));
    }
    ws.current().close();
}

int rebuild(const fs::path& dir) {
    fs::current_path(dir);
    xb::HeadlessBackend backend;
    karteo::App app(backend);
    xb::Workspace& ws = karteo::workspace(app);
    ws.use("BIG.DBF");
    std::vector<xb::FieldInfo> fields = ws.current().structure();
    ws.current().close();
    fields.push_back({"NEU", 'C', 10, 0, 0});
    write_structure(ws, fields);
    long n = karteo::rebuild_table(app, "BIG.DBF");
    ws.close_all();
    return n > 0 ? 0 : 3;
}

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: restructure_bench TABLE [RUNS] [XBBENCH]\n");
        return 2;
    }
    const fs::path table = fs::absolute(argv[1]);
    const int runs = argc > 2 ? std::atoi(argv[2]) : 5;
    const std::string xbbench = argc > 3 ? argv[3] : (fs::absolute(argv[0]).parent_path() / "xbbench").string();
    std::string tmpl = (fs::temp_directory_path() / "restructure-XXXXXX").string();
    const fs::path dir = ::mkdtemp(tmpl.data());

    std::vector<double> copy_s, rebuild_s, ratios;
    long copy_peak = 0, rebuild_peak = 0;
    for (int i = 0; i < runs; ++i) {
        fs::copy_file(table, dir / "BIG.DBF", fs::copy_options::overwrite_existing);
        fs::remove(dir / "OUT.DBF");
        Run c = in_child([&] {
            std::string in = (dir / "BIG.DBF").string(), out = (dir / "OUT.DBF").string();
            ::execl(xbbench.c_str(), "xbbench", "copy", in.c_str(), out.c_str(), static_cast<char*>(nullptr));
            return 127;
        });
        Run r = in_child([&] { return rebuild(dir); });
        copy_s.push_back(c.seconds);
        rebuild_s.push_back(r.seconds);
        ratios.push_back(c.seconds > 0 ? r.seconds / c.seconds : 0);
        copy_peak = std::max(copy_peak, c.peak_kb);
        rebuild_peak = std::max(rebuild_peak, r.peak_kb);
        std::printf("run %d: copy %.3f s, rebuild %.3f s\n", i + 1, c.seconds, r.seconds);
    }
    fs::remove_all(dir);
    const double mc = median(copy_s), mr = median(rebuild_s);
    std::printf("median copy %.3f s, median rebuild %.3f s, ratio of medians %.2f, median of paired ratios %.2f\n", mc,
                mr, mc > 0 ? mr / mc : 0, median(ratios));
    std::printf("peak RSS copy %ld KB, rebuild %ld KB\n", copy_peak, rebuild_peak);
    return 0;
}
