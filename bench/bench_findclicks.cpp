// Find All Clicks over a 60-minute stereo recording against a plain
// sequential read of the same file: with the defaults on 1, 2, 4, 8 and all
// cores (the goal is at most 2x the read on 8 or more cores), and with each
// factory preset on all cores; the ratios are printed. Then Remove All
// Clicks of 20,000 stored clicks followed by Save. bench/compare_tools.sh
// measures the batch tool against cat, cp and sox on a real recording.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>
#include <thread>
#include <vector>

#include "core/Globals.h"
#include "core/Wavefl.h"
#include "repair/FindClicks.h"
#include "repair/Repair.h"
#include "repair/Setclick.h"

#include "BenchTimes.h"
#include "HourRecording.h"

namespace vornel {
namespace {

// The defaults on state.range(0) threads.
void FindAllClicks(benchmark::State& state) {
    WaveFile wave;
    Opened(wave);
    const DeclickParams p;
    std::unique_ptr<GlitchList> clicks;
    for (auto _ : state) FindClicks(wave, p, clicks, true, false, {}, static_cast<int>(state.range(0)));
    state.counters["clicks"] = clicks ? clicks->Count() : 0;
}

// Factory preset state.range(0) on every core.
void FindAllClicksPreset(benchmark::State& state) {
    const ClickPreset& preset = FactoryClickPresets()[static_cast<size_t>(state.range(0))];
    state.SetLabel(preset.Name);
    WaveFile wave;
    Opened(wave);
    DeclickParams p;
    ApplyClickPreset(preset, p);
    std::unique_ptr<GlitchList> clicks;
    for (auto _ : state) FindClicks(wave, p, clicks, true, false);
    state.counters["clicks"] = clicks ? clicks->Count() : 0;
}

int Cores() {
    return static_cast<int>(std::max(std::thread::hardware_concurrency(), 1u));
}

void RemoveAllClicksAndSave(benchmark::State& state) {
    WaveFile wave;
    Opened(wave);
    const DeclickParams p;
    GlitchList clicks;
    for (int32_t k = 0; k < 20000; ++k) clicks.Add(k * (Samples / 20000) + 5000, 1, k % 2);
    for (auto _ : state) {
        RemoveAllClicks(wave, p, clicks);
        wave.Save();
    }
}

BENCHMARK(SequentialRead)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(FindAllClicks)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3)
    ->ArgName("threads")
    ->Apply([](benchmark::internal::Benchmark* b) {
        for (int n : {1, 2, 4, 8})
            if (n < Cores()) b->Arg(n);
        b->Arg(Cores());
    });
BENCHMARK(FindAllClicksPreset)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->DenseRange(0, 7)
    ->ArgName("preset");
BENCHMARK(RemoveAllClicksAndSave)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace
} // namespace vornel

// Find All Clicks' times over the plain read's.
int main(int argc, char** argv) {
    return vornel::RunBenchmarks(argc, argv, [](const vornel::BenchTimes& times) {
        const auto read = times.find("SequentialRead");
        if (read == times.end() || read->second.at("") <= 0) return;
        const double r = read->second.at("");
        if (const auto find = times.find("FindAllClicks"); find != times.end())
            for (const auto& [args, t] : find->second)
                std::printf(
                    "Find All Clicks (%s) / sequential read of %d minutes: %.2fx (goal on 8+ cores: 2x)\n",
                    args.c_str(), vornel::Minutes, t / r);
        if (const auto preset = times.find("FindAllClicksPreset"); preset != times.end())
            for (const auto& [args, t] : preset->second)
                std::printf("Find All Clicks (%s, all %d cores) / sequential read: %.2fx\n", args.c_str(),
                            vornel::Cores(), t / r);
    });
}
