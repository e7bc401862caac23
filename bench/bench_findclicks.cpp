// Find All Clicks over a 60-minute stereo recording against a plain
// sequential read of the same file (the ratio is printed; the goal is at most
// 3x), and Remove All Clicks of 20,000 stored clicks followed by Save.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <memory>
#include <vector>

#include "core/Globals.h"
#include "core/Wavefl.h"
#include "core/Writers.h"
#include "repair/FindClicks.h"
#include "repair/Repair.h"
#include "support/WavFixture.h"

#include "BenchTimes.h"

namespace vornel {
namespace {

constexpr int32_t Minutes = 60;
constexpr int32_t Samples = 44100 * 60 * Minutes;

// The recording, written once with real samples: two tones with a little
// noise and a one-sample click every 10,000 samples, alternating channels.
struct Recording {
    test::TempDir dir;
    std::string path = dir / "hour.wav";

    Recording() {
        auto file = FileStream::Open(path, OpenMode::Create);
        WriteWavHeader(*file, 4u * Samples);
        std::vector<int16_t> tone(4410);
        for (size_t k = 0; k < tone.size(); ++k) tone[k] = static_cast<int16_t>(4000 * std::sin(k * 0.0627));
        std::vector<int16_t> block(2 * 65536);
        uint32_t noise = 1;
        for (int32_t first = 0; first < Samples; first += 65536) {
            const int32_t n = std::min(65536, Samples - first);
            for (int32_t k = 0; k < n; ++k) {
                const int32_t i = first + k;
                noise = noise * 1664525u + 1013904223u;
                const int16_t jitter = static_cast<int16_t>((noise >> 24) - 128);
                block[2 * k] = static_cast<int16_t>(tone[i % 4410] + jitter);
                block[2 * k + 1] = static_cast<int16_t>(tone[(i + 1000) % 4410] - jitter);
                if (i % 10000 == 5000) block[2 * k + (i / 10000) % 2] = 24000;
            }
            file->Write(block.data(), 4 * static_cast<size_t>(n)); // little-endian host
        }
    }
};

Recording& Hour() {
    static Recording recording;
    return recording;
}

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
