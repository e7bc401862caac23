#pragma once
// A 60-minute stereo recording written once for the benchmarks that read a
// whole file: two tones with a little noise and a one-sample click every
// 10,000 samples, alternating channels; the file opened with all of it
// selected, and a plain sequential read of it to compare against.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "core/Stream.h"
#include "core/Wavefl.h"
#include "core/Writers.h"
#include "support/WavFixture.h"

namespace vornel {

constexpr int32_t Minutes = 60;
constexpr int32_t Samples = 44100 * 60 * Minutes;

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

inline Recording& Hour() {
    static Recording recording;
    return recording;
}

inline WaveFile& Opened(WaveFile& wave) {
    wave.Open(Hour().path, false, 0);
    wave.SelStart = 0;
    wave.SelEnd = wave.LastSample;
    return wave;
}

inline void SequentialRead(benchmark::State& state) {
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

} // namespace vornel
