/*
 * Times small engine helpers in tight loops: formatting, random numbers, unique ids and saving
 * preferences. The formatting inputs move on each pass so that one constant result can't stand for
 * them all.
 */
#include <filesystem>
#include <string>

#include <benchmark/benchmark.h>
#include <unistd.h>

#include "engine/format.hpp"
#include "engine/guid.hpp"
#include "engine/prefs.hpp"
#include "engine/random.hpp"

namespace {

// The active houses panel redraws seven timers and two money labels every frame.
void BM_FormatTimer(benchmark::State& state) {
    float t = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(eng::formatTimer(t));
        t += 0.37f;
        // Wraps after about 13,500 passes, so long runs stay within 0 to 5000 seconds.
        if (t > 5000) t = 0;
    }
}
BENCHMARK(BM_FormatTimer);

void BM_FormatN0Double(benchmark::State& state) {
    double v = 1234567.5;
    for (auto _ : state) {
        benchmark::DoNotOptimize(eng::formatN0(v));
        v += 1.25;
    }
}
BENCHMARK(BM_FormatN0Double);

void BM_FormatMoneyM(benchmark::State& state) {
    // Starts just under a million and passes it on the eighth step (999,000 + 8 * 137 =
    // 1,000,096), so values on both sides are formatted.
    std::int64_t v = 999'000;
    for (auto _ : state) {
        benchmark::DoNotOptimize(eng::formatMoneyM(v));
        v += 137;
    }
}
BENCHMARK(BM_FormatMoneyM);

void BM_RandomIntRange(benchmark::State& state) {
    eng::Random r(1);
    for (auto _ : state) benchmark::DoNotOptimize(r.range(100000, 1000000));
}
BENCHMARK(BM_RandomIntRange);

void BM_GenerateUniqueId(benchmark::State& state) {
    for (auto _ : state) benchmark::DoNotOptimize(eng::GenerateUniqueId());
}
BENCHMARK(BM_GenerateUniqueId);

// One end-of-frame flush after a change, with the store about as full as the game makes it.
void BM_PrefsFlushAfterChange(benchmark::State& state) {
    const auto dir = std::filesystem::temp_directory_path() / ("fs_prefs_bench_" + std::to_string(::getpid()));
    {
        // The inner block ends the store's life before its directory is removed.
        eng::Prefs p(dir / "prefs.json");
        for (int i = 0; i < 30; ++i) p.setString("key" + std::to_string(i), "value number " + std::to_string(i));
        int n = 0;
        for (auto _ : state) {
            // A new number each time gives every flush a real change to write.
            p.setInt("AFT", ++n);
            p.flush();
        }
    }
    std::filesystem::remove_all(dir);
}
BENCHMARK(BM_PrefsFlushAfterChange)->Unit(benchmark::kMicrosecond);

}  // namespace
