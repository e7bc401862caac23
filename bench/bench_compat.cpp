// Find Compatible Block over a time limit of 10 seconds of a 48 kHz file,
// backwards and forwards, with nothing to find, so every candidate is tested.
// The time per candidate and the number of status-text updates are reported;
// the goal is a whole search well under a second, with the status text
// updated only a few dozen times a second.
#include <benchmark/benchmark.h>

#include <cstdio>

#include "core/Globals.h"
#include "core/Services.h"
#include "core/Wavefl.h"
#include "repair/Compat.h"
#include "support/WavFixture.h"

#include "BenchTimes.h"

namespace vornel {
namespace {

constexpr int32_t Rate = 48000;
constexpr int32_t Range = 10 * Rate;
constexpr int32_t Samples = 25 * Rate;
constexpr int32_t SelStart = 12 * Rate, SelEnd = SelStart + 199;
// Every candidate from the first, just outside the selection, to the time limit.
constexpr int32_t Candidates = Range - (SelEnd - SelStart) + 1;

// Services that show nothing but count the status texts and message runs the search asks for.
class CountingServices : public NullServices {
public:
    void ProgressText(const std::string&) override { ++Texts; }
    void ProcessMessages() override { ++Runs; }
    int64_t Texts = 0, Runs = 0;
};

struct Recording {
    test::TempDir dir;
    std::string path = dir / "noise48k.wav";

    Recording() {
        uint32_t x = 1;
        auto noise = [&](int) {
            x = x * 1664525u + 1013904223u;
            return static_cast<int>(x >> 17) - 16384;
        };
        test::WavLayout layout;
        layout.Rate = Rate;
        test::WriteWav(path, test::MakeSamples(Samples, noise, noise), layout);
    }
};

Recording& File() {
    static Recording recording;
    return recording;
}

void Search(benchmark::State& state) {
    const bool forwards = state.range(0) != 0;
    WaveFile wave;
    wave.Open(File().path, false, 0);
    Prog.CompatSearchRange = Range;
    CountingServices services;
    InstallServices(&services);
    CompatParams p;
    p.CompatForwards = forwards;
    p.CompatRelSize = 0; // nothing matches: the search runs to its bound
    wave.SelStart = SelStart;
    wave.SelEnd = SelEnd;
    const CompatSearch s = CompatSearchBounds(wave, p, Range);
    const int64_t candidates = forwards ? s.Hi - s.First + 1 : s.First - s.Lo + 1;
    if (candidates != Candidates) state.SkipWithError("the search bounds are not the ones measured");
    for (auto _ : state) benchmark::DoNotOptimize(FindNextCompatibleBlock(wave, p));
    InstallServices(nullptr);
    state.counters["candidates"] = static_cast<double>(candidates);
    state.counters["status_texts"] =
        static_cast<double>(services.Texts) / static_cast<double>(state.iterations());
    state.counters["time_per_candidate"] =
        benchmark::Counter(static_cast<double>(candidates),
                           benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

BENCHMARK(Search)
    ->ArgName("forwards")
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(5);

} // namespace
} // namespace vornel

int main(int argc, char** argv) {
    return vornel::RunBenchmarks(argc, argv, [](const vornel::BenchTimes& times) {
        const auto search = times.find("Search");
        if (search == times.end()) return;
        for (const auto& [args, ms] : search->second)
            std::printf(
                "Search over 10 s at 48 kHz (%s): %.1f ms, %.1f ns per candidate (goal: well under 1 s)\n",
                args.c_str(), ms, ms * 1e6 / vornel::Candidates);
    });
}
