// Console drawing and colour handling: the costs every dialog pays.
#include <benchmark/benchmark.h>

#include "runtime/console/console.h"

namespace {

// One Console lives through the whole loop, so from the fifth call on every string is one it has
// already been given; the benchmark below parses the same four without a Console.
void BM_SetColorCached(benchmark::State& state) {
    xb::Settings s;
    xb::Console con(s);
    const char* colours[] = {"W+/B,GR+/N,I,I,W/B", "BG/N,N/W", "GR+/RB+", "N/G,RB/N"};
    // The mask 3 works because there are four strings: i = 5 picks index 1. Another count needs
    // another index calculation.
    std::size_t i = 0;
    for (auto _ : state) benchmark::DoNotOptimize(con.set_color(colours[i++ & 3]));
}
BENCHMARK(BM_SetColorCached);

void BM_ParseColorStringUncached(benchmark::State& state) {
    const char* colours[] = {"W+/B,GR+/N,I,I,W/B", "BG/N,N/W", "GR+/RB+", "N/G,RB/N"};
    std::size_t i = 0;
    for (auto _ : state) benchmark::DoNotOptimize(xb::parse_color_string(colours[i++ & 3]));
}
BENCHMARK(BM_ParseColorStringUncached);

void BM_SayFullRow(benchmark::State& state) {
    xb::Settings s;
    xb::Console con(s);
    std::string row(80, 'x');
    int r = 0;
    for (auto _ : state) {
        con.say(r, 0, row);
        // Rows run from 0 to 24 and wrap, and 80 characters from column 0 end at column 79.
        r = (r + 1) % 25;
    }
}
BENCHMARK(BM_SayFullRow);

void BM_SaveRestoreRows2To22(benchmark::State& state) {
    xb::Settings s;
    xb::Console con(s);
    for (auto _ : state) {
        std::string img = con.save_screen(2, 0, 22, 79);
        con.restore_screen(2, 0, 22, 79, img);
        benchmark::DoNotOptimize(img.data());
    }
}
BENCHMARK(BM_SaveRestoreRows2To22);

}  // namespace

BENCHMARK_MAIN();
