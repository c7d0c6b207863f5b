// Table engine speed on the benchmark table (1,000,000 records of 76 bytes;
// KARTEO_BENCH_RECORDS overrides), each operation as a ratio to a baseline
// measured in the same run:
//   count / skip           against reading the file's bytes once (x_read)
//   append                 against one sequential write of the same bytes (x_write)
//   pack, copy to, sort to against copying the file (x_copy), and against a
//                          copy that is flushed to disk as every rewrite is (x_copy_fsync)
//   open + first 20 rows   in microseconds (open_us)
// Reported times are the operation only (manual time), medians over the
// repetitions. Peak resident memory of each operation is measured in a fresh
// child process of this binary (counter peak_MB).
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "../bench/xbbench/bench_table.h"
#include "runtime/db/dbf_table.h"
#include "runtime/db/table_environment.h"
#include "runtime/db/workspace.h"
#include "runtime/expr/functions.h"
#include "runtime/os/filesystem.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// The benchmark's table engine in its own directory.
class Env {
public:
    explicit Env(const std::string& dir) : fs_("", dir), ws_(fs_), env_(ws_) {}
    xb::Workspace& ws() { return ws_; }

private:
    xb::FileSystem fs_;
    xb::Workspace ws_;
    xb::TableEnvironment env_;
};

std::uint32_t records() {
    const char* e = std::getenv("KARTEO_BENCH_RECORDS");
    long n = e ? std::atol(e) : 1000000;
    return static_cast<std::uint32_t>(std::max(n, 100L));
}

const char* kCountFor = "BETRAG > 500 .AND. ORT = \"WIEN\"";

void generate(const std::string& path, std::uint32_t n) {
    xb::TableWriter w(path, xbbench::bench_fields(), 0x01);
    char rec[76];
    for (std::uint32_t i = 1; i <= n; ++i) {
        xbbench::bench_record(i, rec);
        w.add(rec);
    }
    w.commit();
}

void copy_file(const std::string& from, const std::string& to, bool sync) {
    int in = ::open(from.c_str(), O_RDONLY), out = ::open(to.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    std::vector<char> buf(1 << 20);
    ssize_t n;
    while ((n = ::read(in, buf.data(), buf.size())) > 0)
        if (::write(out, buf.data(), static_cast<std::size_t>(n)) != n) break;
    if (sync) ::fsync(out);
    ::close(in);
    ::close(out);
}

std::string g_child_dir;  // set in a --peak child: reuse the parent's tables

// One-off setup and the baselines, shared by every benchmark.
struct Fixture {
    std::string dir, table, pristine;
    std::uint32_t n;
    double read_s = 0, write_s = 0, copy_s = 0, copy_fsync_s = 0;

    static double median(std::vector<double> v) {
        std::sort(v.begin(), v.end());
        return v[v.size() / 2];
    }
    static double time(const std::function<void()>& fn) {
        auto t0 = Clock::now();
        fn();
        return std::chrono::duration<double>(Clock::now() - t0).count();
    }

    bool owner = true;

    Fixture() : n(records()) {
        if (!g_child_dir.empty()) {
            owner = false;
            dir = g_child_dir;
            table = dir + "/BENCH.DBF";
            pristine = dir + "/PRISTINE.DBF";
            return;
        }
        char tmpl[] = "/tmp/karteo-bench-XXXXXX";
        dir = ::mkdtemp(tmpl);
        table = dir + "/BENCH.DBF";
        pristine = dir + "/PRISTINE.DBF";
        generate(pristine, n);
        copy_file(pristine, table, false);
        std::vector<double> r, w, c, cs;
        std::vector<char> buf(1 << 20);
        std::string bytes;
        {
            std::FILE* f = std::fopen(table.c_str(), "rb");
            bytes.resize(fs::file_size(table));
            if (std::fread(bytes.data(), 1, bytes.size(), f) != bytes.size()) std::abort();
            std::fclose(f);
        }
        for (int i = 0; i < 7; ++i) {
            r.push_back(time([&] {
                int fd = ::open(table.c_str(), O_RDONLY);
                std::size_t total = 0;
                ssize_t k;
                while ((k = ::pread(fd, buf.data(), buf.size(), static_cast<off_t>(total))) > 0) total += static_cast<std::size_t>(k);
                ::close(fd);
                benchmark::DoNotOptimize(total);
            }));
            w.push_back(time([&] {
                int fd = ::open((dir + "/W.BIN").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
                if (::write(fd, bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size())) std::abort();
                ::close(fd);
            }));
            fs::remove(dir + "/W.BIN");
            c.push_back(time([&] { copy_file(table, dir + "/C.DBF", false); }));
            cs.push_back(time([&] { copy_file(table, dir + "/C.DBF", true); }));
            fs::remove(dir + "/C.DBF");
        }
        read_s = median(r);
        write_s = median(w);
        copy_s = median(c);
        copy_fsync_s = median(cs);
        std::fprintf(stderr, "baselines (median of 7): read %.4f s, write %.4f s, copy %.4f s, copy+fsync %.4f s, %u records\n",
                     read_s, write_s, copy_s, copy_fsync_s, n);
    }
    ~Fixture() {
        if (owner) fs::remove_all(dir);
    }
};

Fixture& fixture() {
    static Fixture f;
    return f;
}

// Runs this binary as "--peak OP DIR" and returns the child's peak resident
// memory in MB (its own VmHWM, written to DIR/peak.txt: the rusage of a
// spawned child also counts the parent's pages from before the exec).
double peak_mb(const std::string& op) {
    static std::string self = fs::read_symlink("/proc/self/exe").string();
    std::string dir = fixture().dir;
    fs::remove(dir + "/peak.txt");
    char* argv[] = {self.data(), const_cast<char*>("--peak"), const_cast<char*>(op.c_str()), dir.data(), nullptr};
    pid_t pid;
    if (posix_spawn(&pid, self.c_str(), nullptr, nullptr, argv, environ) != 0) return -1;
    int status = 0;
    waitpid(pid, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return -1;
    std::FILE* f = std::fopen((dir + "/peak.txt").c_str(), "r");
    if (!f) return -1;
    long kb = -1;
    if (std::fscanf(f, "%ld", &kb) != 1) kb = -1;
    std::fclose(f);
    return kb < 0 ? -1 : static_cast<double>(kb) / 1024.0;
}

long vm_hwm_kb() {
    std::FILE* f = std::fopen("/proc/self/status", "r");
    if (!f) return -1;
    char line[256];
    long kb = -1;
    while (std::fgets(line, sizeof line, f))
        if (std::sscanf(line, "VmHWM: %ld kB", &kb) == 1) break;
    std::fclose(f);
    return kb;
}

// The operations, as the child runs them and as the benchmarks time them.
void prepare(const std::string& op, Env& env) {
    Fixture& f = fixture();
    if (op == "pack") {
        copy_file(f.pristine, f.dir + "/P.DBF", false);
        env.ws().use("P");
        auto& a = env.ws().current();
        for (std::uint32_t r = 3; r <= a.lastrec(); r += 3) {
            a.go_to(r);
            a.delete_record();
        }
        a.flush();
    } else if (op == "append") {
        fs::remove(f.dir + "/A.DBF");
        env.ws().create_table("A", xbbench::bench_fields());
        env.ws().use("A");
    } else {
        // COPY TO and SORT TO write a new file, as the copy baseline does
        // (it removes its copy outside the timing too): freeing the blocks
        // of the previous run's output is not part of the operation.
        fs::remove(f.dir + "/OUT.DBF");
        fs::remove(f.dir + "/SORTED.DBF");
        env.ws().use("BENCH");
    }
}

long run_op(const std::string& op, Env& env) {
    auto& a = env.ws().current();
    std::uint32_t n = fixture().n;
    if (op == "count") return a.count(xb::Scope::all(kCountFor));
    if (op == "skip") {
        long k = 0;
        xb::Value v;  // one variable, assigned NAME on every record
        for (a.go_top(); !a.eof(); a.skip()) {
            a.get(0, v);
            benchmark::DoNotOptimize(v.text().data());
            ++k;
        }
        return k;
    }
    if (op == "append") {
        for (std::uint32_t i = 1; i <= n; ++i) xbbench::append_bench_row(a, i);
        a.flush();
        return a.lastrec();
    }
    if (op == "pack") {
        a.pack();
        return a.lastrec();
    }
    if (op == "copy") return a.copy_to("OUT", xb::Scope::all());
    if (op == "sort") return a.sort_to("SORTED", {{"NAME", false, false}}, xb::Scope::all());
    return -1;
}

void bench_op(benchmark::State& state, const std::string& op, double baseline, const char* ratio_name) {
    Fixture& f = fixture();
    std::vector<double> times;
    for (auto _ : state) {
        Env env(f.dir);
        prepare(op, env);
        auto t0 = Clock::now();
        long k = run_op(op, env);
        double s = std::chrono::duration<double>(Clock::now() - t0).count();
        benchmark::DoNotOptimize(k);
        state.SetIterationTime(s);
        times.push_back(s);
        env.ws().close_all();
    }
    double med = Fixture::median(times);
    state.counters[ratio_name] = med / baseline;
    if (op == "pack" || op == "copy" || op == "sort") state.counters["x_copy_fsync"] = med / f.copy_fsync_s;
    state.counters["median_s"] = med;
    state.counters["peak_MB"] = peak_mb(op);
}

void BM_Count(benchmark::State& s) { bench_op(s, "count", fixture().read_s, "x_read"); }
void BM_Skip(benchmark::State& s) { bench_op(s, "skip", fixture().read_s, "x_read"); }
void BM_Append(benchmark::State& s) { bench_op(s, "append", fixture().write_s, "x_write"); }
void BM_Pack(benchmark::State& s) { bench_op(s, "pack", fixture().copy_s, "x_copy"); }
void BM_CopyTo(benchmark::State& s) { bench_op(s, "copy", fixture().copy_s, "x_copy"); }
void BM_SortTo(benchmark::State& s) { bench_op(s, "sort", fixture().copy_s, "x_copy"); }

void BM_OpenFirst20(benchmark::State& state) {
    Fixture& f = fixture();
    std::vector<double> times;
    for (auto _ : state) {
        Env env(f.dir);
        auto t0 = Clock::now();
        env.ws().use("BENCH");
        auto& a = env.ws().current();
        int k = 0;
        for (a.go_top(); !a.eof() && k < 20; a.skip(), ++k) benchmark::DoNotOptimize(a.get(0));
        double s = std::chrono::duration<double>(Clock::now() - t0).count();
        state.SetIterationTime(s);
        times.push_back(s);
        env.ws().close_all();
    }
    state.counters["open_us"] = Fixture::median(times) * 1e6;
}

BENCHMARK(BM_Count)->UseManualTime()->Iterations(7)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Skip)->UseManualTime()->Iterations(7)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Append)->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Pack)->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CopyTo)->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SortTo)->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OpenFirst20)->UseManualTime()->Iterations(200)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
    if (argc == 4 && std::strcmp(argv[1], "--peak") == 0) {
        // Child: one operation in a fresh process, for its peak memory; the
        // parent made the tables in argv[3].
        g_child_dir = argv[3];
        try {
            Env env(g_child_dir);
            prepare(argv[2], env);
            run_op(argv[2], env);
            env.ws().close_all();
            std::FILE* f = std::fopen((g_child_dir + "/peak.txt").c_str(), "w");
            if (!f) return 1;
            std::fprintf(f, "%ld\n", vm_hwm_kb());
            std::fclose(f);
        } catch (const std::exception& e) {
            std::fprintf(stderr, "%s: %s\n", argv[2], e.what());
            return 1;
        }
        return 0;
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
