// Cost of the planar fills and lines on the stand-in PC: a whole-screen
// clear (the story's CLS), a message-area strip, and short lines as the
// boxes draw them.
#include <benchmark/benchmark.h>

#include "benchmachine.h"

namespace {

using bench::start;

void BM_ClearScreen(benchmark::State& state) {
    start();
    for (auto _ : state) EGA_hclrscr(0, 0, 640, 480, 7);
    state.SetItemsProcessed(state.iterations() * 640 * 480);
}
BENCHMARK(BM_ClearScreen);

void BM_UnalignedStrip(benchmark::State& state) {
    start();
    for (auto _ : state) EGA_hclrscr(3, 390, 630, 90, 1);
    state.SetItemsProcessed(state.iterations() * 630 * 90);
}
BENCHMARK(BM_UnalignedStrip);

void BM_ClippedStrip(benchmark::State& state) {
    start();
    hsetclip(1);
    for (auto _ : state) EGA_hclrscr(-20, 390, 700, 120, 1);
    hsetclip(0);
}
BENCHMARK(BM_ClippedStrip);

void BM_BoxLines(benchmark::State& state) {
    start();
    for (auto _ : state) {
        EGA_hhline(101, 100, 300, 15);
        EGA_hhline(101, 200, 300, 8);
        EGA_hvline(101, 100, 101, 15);
        EGA_hvline(400, 100, 101, 8);
    }
}
BENCHMARK(BM_BoxLines);

void BM_PutGetPixel(benchmark::State& state) {
    start();
    int16_t x = 0;
    for (auto _ : state) {
        EGA_hputpixel(x, 10, 5);
        benchmark::DoNotOptimize(EGA_hgetpixel(x, 10));
        x = int16_t((x + 1) % 640);
    }
}
BENCHMARK(BM_PutGetPixel);

}  // namespace
