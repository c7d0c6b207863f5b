// Benchmarks of the form widgets: paging the browse grid in the middle of a
// table of 1,000,000 records against a table of ten, and typing into a
// 15,000-byte text of the memo editor.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <unistd.h>

#include "runtime/console/keys.h"
#include "runtime/forms/dbedit.h"
#include "runtime/forms/memo_buffer.h"
#include "runtime/runtime.h"

namespace {

namespace fs = std::filesystem;

// A dBase III table with NAME C20 and NR N8, written directly.
void write_table(const fs::path& path, long records) {
    const int fields = 2;
    const int header_len = 32 + 32 * fields + 1;
    const int record_len = 1 + 20 + 8;
    std::string out(header_len, '\0');
    out[0] = 0x03;
    out[1] = 126;
    out[2] = 12;
    out[3] = 23;
    for (int i = 0; i < 4; ++i) out[4 + i] = static_cast<char>((records >> (8 * i)) & 0xFF);
    out[8] = static_cast<char>(header_len & 0xFF);
    out[9] = static_cast<char>(header_len >> 8);
    out[10] = static_cast<char>(record_len);
    out[29] = 0x01;
    const char* names[fields] = {"NAME", "NR"};
    const char types[fields] = {'C', 'N'};
    const int lens[fields] = {20, 8};
    for (int f = 0; f < fields; ++f) {
        char* d = &out[32 + 32 * f];
        std::memcpy(d, names[f], std::strlen(names[f]));
        d[11] = types[f];
        d[16] = static_cast<char>(lens[f]);
    }
    out[header_len - 1] = 0x0D;
    std::ofstream file(path, std::ios::binary);
    file.write(out.data(), static_cast<std::streamsize>(out.size()));
    char rec[64];
    std::string block;
    for (long r = 1; r <= records; ++r) {
        std::snprintf(rec, sizeof rec, " Kunde %-14ld%8ld", r, r);
        block.append(rec, record_len);
        if (block.size() > (1 << 20)) {
            file.write(block.data(), static_cast<std::streamsize>(block.size()));
            block.clear();
        }
    }
    block += '\x1A';
    file.write(block.data(), static_cast<std::streamsize>(block.size()));
}

struct Fixture {
    fs::path dir;
    std::unique_ptr<xb::Runtime> rt;
    std::unique_ptr<xb::DbeditGrid> grid;
    long start = 1;

    explicit Fixture(long records) {
        dir = fs::temp_directory_path() / ("karteo_bench_forms_" + std::to_string(::getpid()) + "_" +
                                           std::to_string(records));
        fs::create_directories(dir);
        write_table(dir / "BIG.DBF", records);
        rt = std::make_unique<xb::Runtime>(nullptr, dir.string());
        rt->db().use("BIG");
        start = records > 10 ? records / 2 : 1;
        xb::WorkArea& area = rt->db().current();
        area.go_to(static_cast<std::uint32_t>(start));
        grid = std::make_unique<xb::DbeditGrid>(*rt, area, *rt, 3, 1, 22, 78);
        grid->add_column("NAME", "", "Name");
        grid->add_column("NR", "", "Nr");
        grid->rebuild(0);
    }
    ~Fixture() {
        grid.reset();
        rt.reset();
        std::error_code ec;
        fs::remove_all(dir, ec);
    }
    void reset() {
        rt->db().current().go_to(static_cast<std::uint32_t>(start));
        grid->rebuild(0);
    }
};

// One table of a million records for every benchmark (it is opened
// exclusively, so two fixtures on the same file cannot coexist).
Fixture& million() {
    static Fixture f(1000000);
    return f;
}

// One PgDn (read the new window) and its redraw, in the middle of the table.
// The pointer goes back to the middle every 10,000 pages, so every measured
// page lies in the middle third of the table.
void BM_DbeditPgDnMillion(benchmark::State& state) {
    Fixture& f = million();
    f.reset();
    long pages = 0;
    for (auto _ : state) {
        f.grid->move_record(xb::key::pgdn);
        f.grid->draw();
        if (++pages % 10000 == 0) {
            state.PauseTiming();
            f.reset();
            state.ResumeTiming();
        }
    }
    state.counters["record"] = static_cast<double>(f.rt->db().current().recno());
}
BENCHMARK(BM_DbeditPgDnMillion)->Unit(benchmark::kMicrosecond);

// The same pair of keys on a table of ten records: PgDn then PgUp, both
// moving a whole window.
void BM_DbeditPgDnPgUpTen(benchmark::State& state) {
    static Fixture f(10);
    f.reset();
    for (auto _ : state) {
        f.grid->move_record(xb::key::pgdn);
        f.grid->draw();
        f.grid->move_record(xb::key::pgup);
        f.grid->draw();
    }
}
BENCHMARK(BM_DbeditPgDnPgUpTen)->Unit(benchmark::kMicrosecond);

void BM_DbeditPgDnPgUpMillion(benchmark::State& state) {
    Fixture& f = million();
    f.reset();
    for (auto _ : state) {
        f.grid->move_record(xb::key::pgdn);
        f.grid->draw();
        f.grid->move_record(xb::key::pgup);
        f.grid->draw();
    }
}
BENCHMARK(BM_DbeditPgDnPgUpMillion)->Unit(benchmark::kMicrosecond);

// A character typed in the middle of a 15,000-byte text (insert mode).
void BM_MemoTypeInto15000Bytes(benchmark::State& state) {
    std::string text;
    while (text.size() < 15000) text += "Das ist eine Zeile eines langen Textes mit Inhalt.\r\n";
    text.resize(15000);
    xb::MemoBuffer buf(text, 300, 5);
    buf.set_window(10, 57);
    for (int i = 0; i < 140; ++i) buf.key(xb::key::down, true, true);
    long typed = 0;
    for (auto _ : state) {
        buf.key('x', true, true);
        if (++typed % 200 == 0) buf.key(xb::key::enter, true, true);
    }
    benchmark::DoNotOptimize(buf.row_count());
}
BENCHMARK(BM_MemoTypeInto15000Bytes)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
