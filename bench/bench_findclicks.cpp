// Find All Clicks over a 60-minute stereo recording against a plain
// sequential read of the same file (the ratio is printed; the goal is at most
// 3x), and Remove All Clicks of 20,000 stored clicks followed by Save.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>
#include <vector>

#include "core/Globals.h"
#include "core/Wavefl.h"
#include "repair/FindClicks.h"
#include "repair/Repair.h"

#include "BenchTimes.h"
#include "HourRecording.h"

namespace vornel {
namespace {

WaveFile& Opened(WaveFile& wave) {
    wave.Open(Hour().path, false, 0);
    wave.SelStart = 0;
    wave.SelEnd = wave.LastSample;
    return wave;
}

void SequentialRead(benchmark::State& state) {
    WaveFile wave;
    Opened(wave);
    std::vector<int16_t> buffer(2 * BlockSamples);
    for (auto _ : state) {
        auto stream = wave.OpenStream();
        for (int32_t first = 0; first <= wave.LastSample; first += BlockSamples) {
            wave.ReadRange(*stream, false, first, std::min(first + BlockSamples - 1, wave.LastSample),
                           buffer.data());
            benchmark::DoNotOptimize(buffer.data());
        }
    }
}

void FindAllClicks(benchmark::State& state) {
    WaveFile wave;
    Opened(wave);
    const DeclickParams p;
    std::unique_ptr<GlitchList> clicks;
    for (auto _ : state) FindClicks(wave, p, clicks, true, false);
    state.counters["clicks"] = clicks ? clicks->Count() : 0;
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
BENCHMARK(FindAllClicks)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(RemoveAllClicksAndSave)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace
} // namespace vornel

// Find All Clicks' time over the plain read's.
int main(int argc, char** argv) {
    return vornel::RunBenchmarks(argc, argv, [](const vornel::BenchTimes& times) {
        const auto read = times.find("SequentialRead"), find = times.find("FindAllClicks");
        if (read == times.end() || find == times.end() || read->second.at("") <= 0) return;
        std::printf("Find All Clicks / sequential read of %d minutes: %.2fx (goal: at most 3x)\n",
                    vornel::Minutes, find->second.at("") / read->second.at(""));
    });
}
