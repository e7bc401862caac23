// Normalise, Compress and Equalise with undo over a 60-minute stereo
// recording against a plain sequential read of the same file (goals: at most
// 3x, 3x and 6x), and one playback buffer filled with the compress and the
// equalise preview's processing (goal: under 2% of the time it plays). The
// ratios are printed after the runs.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <string>

#include "audio/NullDevice.h"
#include "audio/Player.h"
#include "core/Globals.h"
#include "core/Settings.h"
#include "core/Wavefl.h"
#include "effects/Compressor.h"
#include "effects/Equaliser.h"
#include "effects/Normalise.h"

#include "BenchTimes.h"
#include "FillRatio.h"
#include "HourRecording.h"

namespace vornel {
namespace {

// Each run adds the overlays of the whole hour; they are dropped between runs, untimed.
template <class Run> void WithUndo(benchmark::State& state, Run run) {
    WaveFile wave;
    Opened(wave);
    for (auto _ : state) {
        run(wave);
        state.PauseTiming();
        state.counters["overlays"] = static_cast<double>(wave.Overlays.Count());
        wave.Overlays.Clear();
        wave.UndoList.clear();
        state.ResumeTiming();
    }
}

void NormaliseHour(benchmark::State& state) {
    WithUndo(state, [](WaveFile& wave) { Normalise(wave, false); });
}

void CompressHour(benchmark::State& state) {
    WithUndo(state, [](WaveFile& wave) { Compress(wave, false, 2.5, 9.0); });
}

void EqualiseHour(benchmark::State& state) {
    EqualiserState filters;
    EQValues gains;
    for (int b = 0; b < EQBands; ++b) gains[b] = EQGain(b % 3 * 4.0 - 4.0);
    WithUndo(state, [&](WaveFile& wave) { Equalise(wave, false, filters, gains); });
}

// A main window that keeps the play states and runs the two previews' processing.
class PreviewHost : public PlaybackHost {
public:
    bool playing = false, paused = false;
    EqualiserState filters;
    EQValues gains{};
    void SetPlaying(bool p) override { playing = p; }
    bool Paused() const override { return paused; }
    void SetPaused(bool p) override { paused = p; }
    void CompressBuffer(int16_t* block, int32_t count) override {
        vornel::CompressBuffer(block, 2 * count, 2.5, 9.0);
    }
    void EqualiseBuffer(int16_t* block, int32_t count) override {
        vornel::EqualiseBuffer(filters, block, count, true, true, gains);
    }
};

std::map<std::string, double> fills; // fill time over play time, by case

void FillPreviewBuffer(benchmark::State& state) {
    const int64_t kind = state.range(0); // 0 none, 1 compress, 2 equalise
    Prog.CancelFlag = true;
    WaveFile wave;
    Opened(wave);
    auto stream = wave.OpenStream();
    PreviewHost host;
    host.gains.fill(EQGain(3.0));
    NullDevice none;
    PlayArgs args;
    args.ApplyOverlays = false;
    args.CompressPreview = kind == 1;
    args.EqualisePreview = kind == 2;
    Player player(wave, none, host, args);
    const char* name = kind == 0 ? "no preview" : kind == 1 ? "compress preview" : "equalise preview";
    fills[name] = FillRatio(state, player, *stream, wave.NumSamples);
}

BENCHMARK(SequentialRead)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(NormaliseHour)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(CompressHour)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(EqualiseHour)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(FillPreviewBuffer)->ArgName("preview")->DenseRange(0, 2)->Unit(benchmark::kMicrosecond);

} // namespace
} // namespace vornel

int main(int argc, char** argv) {
    return vornel::RunBenchmarks(argc, argv, [](const vornel::BenchTimes& times) {
        const auto read = times.find("SequentialRead");
        if (read != times.end() && read->second.at("") > 0) {
            const struct {
                const char* Name;
                const char* Label;
                double Goal;
            } effects[] = {{"NormaliseHour", "Normalise", 3},
                           {"CompressHour", "Compress", 3},
                           {"EqualiseHour", "Equalise", 6}};
            for (const auto& e : effects) {
                const auto t = times.find(e.Name);
                if (t == times.end()) continue;
                std::printf("%s (with undo) / sequential read of %d minutes: %.2fx (goal: at most %.0fx)\n",
                            e.Label, vornel::Minutes, t->second.at("") / read->second.at(""), e.Goal);
            }
        }
        for (const auto& [name, ratio] : vornel::fills)
            std::printf("preview buffer filled, %s: %.3f%% of its duration (goal: under 2%%)\n", name.c_str(),
                        100 * ratio);
    });
}
