// The model detector's search over music driven into full scale, as a loud
// master or a transfer recorded too hot is: two minutes of generated music
// played 0, 9 and 18 dB too hot and cut off at full scale, searched by Find
// All Clicks at "Model (Records)" and at the Model defaults on three cores.
// A hard-clipped recording must not take many times longer to search than
// the same music below full scale; the ratios are printed.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>
#include <string>

#include "core/Wavefl.h"
#include "repair/FindClicks.h"
#include "repair/Setclick.h"
#include "support/WavFixture.h"

#include "Audio.h"
#include "BenchTimes.h"
#include "Music.h"

namespace vornel {
namespace {

constexpr double Seconds = 120;
constexpr int Threads = 3;
constexpr int Drives[] = {0, 9, 18}; // dB too hot

// The music at each drive, written once: the file's path by drive.
const std::string& ClippedMusic(int drive) {
    static test::TempDir dir;
    static std::string paths[std::size(Drives)];
    const size_t k = std::find(std::begin(Drives), std::end(Drives), drive) - std::begin(Drives);
    if (paths[k].empty()) {
        // Loud to start with: its crests reach near full scale undriven.
        quality::Audio music = quality::MakeMusic(Seconds, 5);
        int16_t peak = 1;
        for (const auto& ch : music.Ch)
            for (const int16_t v : ch) peak = std::max<int16_t>(peak, static_cast<int16_t>(std::abs(v)));
        const double gain = 32767.0 / peak * std::pow(10.0, drive / 20.0);
        for (auto& ch : music.Ch)
            for (int16_t& v : ch)
                v = static_cast<int16_t>(std::clamp(std::lround(v * gain), -32768L, 32767L));
        paths[k] = dir / ("hot" + std::to_string(drive) + ".wav");
        quality::WriteWav(paths[k], music);
    }
    return paths[k];
}

// Drive state.range(0) dB; at the preset "Model (Records)" where state.range(1), else the Model defaults.
void FindClippedClicks(benchmark::State& state) {
    const std::string& path = ClippedMusic(static_cast<int>(state.range(0)));
    WaveFile wave;
    wave.Open(path, false, 0);
    wave.SelStart = 0;
    wave.SelEnd = wave.LastSample;
    DeclickParams p;
    if (state.range(1)) {
        ApplyClickPreset(*GetClickPreset(FactoryClickPresets(), "Model (Records)"), p);
    } else {
        p.Shape = csModel;
    }
    std::unique_ptr<GlitchList> clicks;
    for (auto _ : state) FindClicks(wave, p, clicks, true, false, {}, Threads);
    state.counters["clicks"] = clicks ? clicks->Count() : 0;
}

BENCHMARK(FindClippedClicks)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->ArgNames({"dB", "records"})
    ->ArgsProduct({{0, 9, 18}, {1, 0}});

} // namespace
} // namespace vornel

// Each drive's time over the undriven music's, for each setting.
int main(int argc, char** argv) {
    return vornel::RunBenchmarks(argc, argv, [](const vornel::BenchTimes& times) {
        const auto found = times.find("FindClippedClicks");
        if (found == times.end()) return;
        for (const char* setting : {"records:1", "records:0"}) {
            const auto at = [&](int drive) {
                const auto t = found->second.find("dB:" + std::to_string(drive) + "/" + setting);
                return t == found->second.end() ? 0.0 : t->second;
            };
            if (at(0) <= 0) continue;
            for (const int drive : {9, 18})
                if (at(drive) > 0)
                    std::printf("Model search (%s) at %d dB too hot / undriven: %.2fx\n",
                                setting[8] == '1' ? "Model (Records)" : "Model defaults", drive,
                                at(drive) / at(0));
        }
    });
}
