#pragma once
// How long a player takes to fill one playback buffer against how long the
// buffer plays, the measure of the preview benchmarks.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <vector>

#include "audio/Player.h"
#include "core/Globals.h"
#include "core/Stream.h"

namespace vornel {

// Fills one buffer after another through the file's fileSamples samples (from
// the start again at the end) as often as the benchmark asks; returns the
// time a fill took over the time its buffer plays, also kept as "fill/play".
inline double FillRatio(benchmark::State& state, Player& player, Stream& stream, int32_t fileSamples) {
    const int32_t n = player.BufferSamples();
    std::vector<int16_t> block(2 * static_cast<size_t>(n));
    int32_t at = 0;
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        if (at + n > fileSamples) at = 0;
        player.FillPlayBuffer(stream, block.data(), at, at + n - 1);
        benchmark::DoNotOptimize(block.data());
        at += n;
    }
    const std::chrono::duration<double> total = std::chrono::steady_clock::now() - start;
    const double play = static_cast<double>(n) / Prog.SampleRate;
    const double ratio = total.count() / static_cast<double>(std::max<int64_t>(1, state.iterations())) / play;
    state.counters["fill/play"] = ratio;
    return ratio;
}

} // namespace vornel
