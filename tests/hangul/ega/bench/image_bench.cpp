// Speed of screen image get and put on the stand-in VGA: a whole screen,
// at its own bit position and shifted, and a message-area strip.
#include <benchmark/benchmark.h>

#include <vector>

#include "benchmachine.h"

namespace {

void startScreen() {
    bench::bootDriver();
    inithan(initstdhan, 3, &_han8gd1, _ENGGD5_font);
    SELECT_all(_autoselect(_hanmode));
}

void image(benchmark::State& state, int x, int y, int w, int h, int putx) {
    startScreen();
    std::vector<uint8_t> img(size_t(himagesize(int16_t(x), int16_t(y), int16_t(-w), int16_t(-h))));
    for (auto _ : state) {
        hgetimage(int16_t(x), int16_t(y), int16_t(-w), int16_t(-h), img.data());
        hputimage(int16_t(putx), int16_t(y), img.data());
        benchmark::DoNotOptimize(img.data());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(img.size()) * 2);
}

void FullScreenInPlace(benchmark::State& s) { image(s, 0, 0, 640, 480, 0); }
void StripAligned(benchmark::State& s) { image(s, 0, 400, 640, 80, 0); }
void StripShiftedRight(benchmark::State& s) { image(s, 0, 400, 632, 80, 3); }
void StripShiftedLeft(benchmark::State& s) { image(s, 5, 400, 632, 80, 0); }
void TalkFrame(benchmark::State& s) { image(s, 101, 50, 96, 112, 101); }

BENCHMARK(FullScreenInPlace);
BENCHMARK(StripAligned);
BENCHMARK(StripShiftedRight);
BENCHMARK(StripShiftedLeft);
BENCHMARK(TalkFrame);

}  // namespace
