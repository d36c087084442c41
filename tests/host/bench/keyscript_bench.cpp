// The memory a large key script takes: a script of 62 MiB of one-letter
// lines (31 million lines), loaded from a file. Counters: the bytes its lines
// are held in for each byte of the script, and the growth of the process's
// peak resident size while it loads, in MiB. Run on a build without
// sanitizers for figures that mean something.
#include <benchmark/benchmark.h>

#include <sys/resource.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "host/keyscript.h"

namespace {

long peakKiB() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return u.ru_maxrss;
}

void BM_LoadOneLetterLines(benchmark::State& state) {
    std::filesystem::path file =
        std::filesystem::temp_directory_path() / ("keyscript-bench-" + std::to_string(::getpid()));
    {
        std::ofstream out(file, std::ios::binary);
        std::string block;
        for (int i = 0; i < 1 << 19; ++i) block += "a\n";
        for (int i = 0; i < 62; ++i) out << block;
    }
    size_t size = std::filesystem::file_size(file);
    long before = peakKiB();
    host::KeyScript script;
    for (auto _ : state) {
        std::string error;
        if (!host::loadKeyScript(file.string(), script, error)) state.SkipWithError(error.c_str());
        benchmark::DoNotOptimize(script.size());
    }
    state.counters["lines"] = double(script.size());
    state.counters["held_per_byte"] = double(script.bytes()) / double(size);
    state.counters["peak_growth_MiB"] = double(peakKiB() - before) / 1024.0;
    std::filesystem::remove(file);
}
BENCHMARK(BM_LoadOneLetterLines)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
