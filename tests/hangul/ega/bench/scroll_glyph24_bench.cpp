// Cost of scrolling, the 24-row and magnified glyph writers and the
// sprites on the stand-in PC.
#include <benchmark/benchmark.h>

#include <vector>

#include "benchmachine.h"

namespace {

using bench::start;

// A message-area strip moved up by one text line.
void BM_ScrollStrip(benchmark::State& state) {
    start();
    for (auto _ : state) EGA_hscroll(3, 380, 630, 96, 16);
    // Items are pixels moved: going up 16 lines leaves 96 - 16 = 80 rows of the strip to copy.
    state.SetItemsProcessed(state.iterations() * 630 * 80);
}
BENCHMARK(BM_ScrollStrip);

void BM_Glyph24(benchmark::State& state) {
    start();
    std::vector<uint8_t> glyph(72, 0x5A);
    // Arg 0 times the replace writer and Arg 1 the OR writer, picked once so that the choice stays
    // out of the timed loop.
    auto fn = state.range(0) ? EGA_hputORfont24x24 : EGA_hputfont24x24;
    int x = 0;
    for (auto _ : state) {
        // x runs from 100 to 107 and round again, so the time averages over all eight bit offsets
        // within a byte.
        fn(int16_t(100 + (x++ & 7)), 100, glyph.data(), 14, 1, 1, 1);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_Glyph24)->Arg(0)->Arg(1);

void BM_Magnified2x2(benchmark::State& state) {
    start();
    std::vector<uint8_t> glyph(32, 0xA5);
    auto fn = state.range(0) ? EGA_hputORfont16nx16m : EGA_hputfont16nx16m;
    int x = 0;
    for (auto _ : state) fn(int16_t(100 + (x++ & 7)), 100, glyph.data(), 14, 1, 2, 2);
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_Magnified2x2)->Arg(0)->Arg(1);

void BM_Sprite32(benchmark::State& state) {
    start();
    // Pixels take 4 bits each, 512 bytes in all, and the mask 1 bit each, 128 bytes.
    std::vector<uint8_t> pixels(32 * 32 / 2, 0x37), mask(32 * 32 / 8, 0xF0);
    for (auto _ : state) EGA_hputsprite(101, 100, 32, 32, pixels.data(), mask.data());
    state.SetItemsProcessed(state.iterations() * 32 * 32);
}
BENCHMARK(BM_Sprite32);

}  // namespace
