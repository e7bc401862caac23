// Filling one playback buffer from a 60-second recording with clicks, with
// and without the declick preview's repair, at 10 and at 1 buffers a second;
// then with the repair and Hear Only What Is Removed at the default values
// and at each factory preset, repaired by the curve and by the AR model. The
// goal: a buffer is filled in a small fraction of the time it plays (under 2%
// with the preview's processing). The counter "fill/play" is the time to fill
// one buffer divided by its duration; it is printed again after the runs,
// with the heaviest case.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <memory>
#include <string>

#include "audio/NullDevice.h"
#include "audio/Player.h"
#include "core/Globals.h"
#include "core/Settings.h"
#include "repair/Declick.h"
#include "repair/Setclick.h"
#include "support/WavFixture.h"

#include "FillRatio.h"

namespace vornel {
namespace {

constexpr int32_t FileSamples = 60 * 44100;

// Music-like tones with a click every 5000 samples.
int Tone(int i, double f) {
    const double v = 8000 * std::sin(i * f) + 3000 * std::sin(i * f * 2.7 + 1);
    return static_cast<int>(v) + (i % 5000 == 2500 ? 9000 : 0);
}

// A main window that only keeps the playing and paused states and the declick values.
class QuietHost : public PlaybackHost {
public:
    bool playing = false, paused = false;
    DeclickParams params;
    void SetPlaying(bool p) override { playing = p; }
    bool Paused() const override { return paused; }
    void SetPaused(bool p) override { paused = p; }
    const DeclickParams* Declick() const override { return &params; }
};

// The recording played, written once.
struct Setup {
    test::TempDir dir;
    WaveFile wave;
    std::unique_ptr<FileStream> stream;
    Setup() {
        test::WriteWav(dir / "play.wav", test::MakeSamples(
                                             FileSamples, [](int i) { return Tone(i, 0.031); },
                                             [](int i) { return Tone(i, 0.023); }));
        wave.Open(dir / "play.wav", false, 0);
        stream = wave.OpenStream();
    }
};

Setup& Shared() {
    static Setup setup;
    return setup;
}

std::map<std::string, double> ratios;

// The values of a case: the defaults, or factory preset number `preset`.
DeclickParams ValuesOf(int64_t preset, bool diff, bool ar) {
    DeclickParams p;
    if (preset >= 0) ApplyClickPreset(FactoryClickPresets()[static_cast<size_t>(preset)], p);
    p.DiffOnly = diff;
    p.UseAR = ar;
    return p;
}

std::string CaseName(bool declick, bool diff, int64_t preset, bool ar, int64_t bps) {
    std::string name = declick ? "declick on" : "declick off";
    if (diff) name += " hearing what is removed";
    if (declick) name += preset < 0 ? ", default values" : ", " + FactoryClickPresets()[size_t(preset)].Name;
    if (ar) name += ", repaired with the AR model";
    return name + ", " + std::to_string(bps) + " buffers a second";
}

void FillOneBuffer(benchmark::State& state) {
    const bool declick = state.range(0) != 0;
    const bool diff = state.range(2) != 0;
    const int64_t preset = state.range(3);
    const bool ar = state.range(4) != 0;
    Config.recplaybps = static_cast<int32_t>(state.range(1));
    Prog.CancelFlag = true; // as the preview command leaves it
    Setup& s = Shared();
    QuietHost host;
    host.params = ValuesOf(preset, diff, ar);
    NullDevice none;
    PlayArgs args;
    args.ApplyOverlays = false;
    args.DeclickPreview = declick;
    Player player(s.wave, none, host, args);
    ratios[CaseName(declick, diff, preset, ar, state.range(1))] =
        FillRatio(state, player, *s.stream, FileSamples);
    Config = Settings{};
}

void Cases(benchmark::internal::Benchmark* b) {
    b->ArgNames({"declick", "bps", "diff", "preset", "ar"});
    for (int bps : {10, 1}) {
        b->Args({0, bps, 0, -1, 0});
        b->Args({1, bps, 0, -1, 0});
    }
    b->Args({1, 10, 1, -1, 0});
    for (int ar : {0, 1})
        for (int preset = 0; preset < static_cast<int>(FactoryClickPresets().size()); ++preset)
            b->Args({1, 10, 1, preset, ar});
}

} // namespace
} // namespace vornel

BENCHMARK(vornel::FillOneBuffer)->Apply(vornel::Cases)->Unit(benchmark::kMicrosecond);

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    const std::pair<const std::string, double>* heaviest = nullptr;
    for (const auto& entry : vornel::ratios) {
        std::printf("fill time / play time, %s: %.6f\n", entry.first.c_str(), entry.second);
        if (entry.first.find("hearing") != std::string::npos &&
            (!heaviest || entry.second > heaviest->second))
            heaviest = &entry;
    }
    if (heaviest)
        std::printf("heaviest with the preview's processing: %s, %.3f%% of the buffer's duration\n",
                    heaviest->first.c_str(), 100 * heaviest->second);
    return 0;
}
