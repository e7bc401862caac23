// Find Track Gaps over a 60-minute stereo recording against a plain
// sequential read of the same file (the ratio is printed; the goal is at most
// 2.5x, so a whole side is searched at about the speed of the disk).
#include <benchmark/benchmark.h>

#include <cstdio>

#include "core/Wavefl.h"
#include "cues/Gaps.h"

#include "BenchTimes.h"
#include "HourRecording.h"

namespace vornel {
namespace {

void FindTrackGaps(benchmark::State& state) {
    WaveFile wave;
    wave.Open(Hour().path, false, 0);
    size_t found = 0;
    for (auto _ : state) found = FindPauses(wave, 0, wave.LastSample, GapParams{})->size();
    state.counters["pauses"] = static_cast<double>(found);
}

BENCHMARK(SequentialRead)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(FindTrackGaps)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace
} // namespace vornel

// Find Track Gaps' time over the plain read's.
int main(int argc, char** argv) {
    return vornel::RunBenchmarks(argc, argv, [](const vornel::BenchTimes& times) {
        const auto read = times.find("SequentialRead"), gaps = times.find("FindTrackGaps");
        if (read == times.end() || gaps == times.end() || read->second.at("") <= 0) return;
        std::printf("Find Track Gaps / sequential read of %d minutes: %.2fx (goal: at most 2.5x)\n",
                    vornel::Minutes, gaps->second.at("") / read->second.at(""));
    });
}
