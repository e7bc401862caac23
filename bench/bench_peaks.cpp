// Building the peak summary of a 60-minute recording on one core against a
// plain read of the same file in large blocks (the ratio is printed; the goal
// is at most 3x), with the summary's size, and the update after an edit of a
// minute of it.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <vector>

#include "core/Peaks.h"
#include "core/Wavefl.h"

#include "BenchTimes.h"
#include "HourRecording.h"

namespace vornel {
namespace {

constexpr size_t ReadBytes = size_t{1} << 20;

void PlainRead(benchmark::State& state) {
    WaveFile wave;
    wave.Open(Hour().path, false, 0);
    std::vector<uint8_t> buffer(ReadBytes);
    for (auto _ : state) {
        auto stream = wave.OpenStream();
        stream->Seek(wave.DataOffset);
        while (stream->Read(buffer.data(), buffer.size()) > 0) benchmark::DoNotOptimize(buffer.data());
    }
}

void BuildSummary(benchmark::State& state) {
    WaveFile wave;
    wave.Open(Hour().path, false, 0);
    size_t bytes = 0;
    for (auto _ : state) {
        PeakSummary summary(wave.DataOffset, wave.NumSamples);
        auto stream = wave.OpenStream();
        summary.Build(*stream);
        bytes = summary.MemoryBytes();
    }
    state.counters["summary_MB"] = static_cast<double>(bytes) / (1024.0 * 1024.0);
}

// A line laid over a minute of the file and taken back again: the summary
// re-reads that minute through the overlays each time.
void RefreshAfterEdit(benchmark::State& state) {
    WaveFile wave;
    wave.Open(Hour().path, false, 0);
    wave.Summary = std::make_unique<PeakSummary>(wave.DataOffset, wave.NumSamples);
    auto stream = wave.OpenStream();
    wave.Summary->Build(*stream);
    const int32_t first = 20 * 60 * 44100, last = first + 60 * 44100 - 1;
    for (auto _ : state) {
        wave.Overlays.AddLine(first, last, 0, -1000, 1000);
        wave.CloseUndoGroup(1);
        wave.Summary->Refresh(wave, *stream);
        wave.Undo();
        wave.Summary->Refresh(wave, *stream);
    }
}

BENCHMARK(PlainRead)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BuildSummary)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(RefreshAfterEdit)->Unit(benchmark::kMillisecond);

} // namespace
} // namespace vornel

// The build's time over the plain read's.
int main(int argc, char** argv) {
    return vornel::RunBenchmarks(argc, argv, [](const vornel::BenchTimes& times) {
        const auto read = times.find("PlainRead"), build = times.find("BuildSummary");
        if (read == times.end() || build == times.end() || read->second.at("") <= 0) return;
        std::printf("Peak summary build / plain read of %d minutes: %.2fx (goal: at most 3x)\n",
                    vornel::Minutes, build->second.at("") / read->second.at(""));
    });
}
