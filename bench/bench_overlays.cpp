// Reads through the overlay list: blocks of 3000 samples, single samples and
// lookups (at scattered places and in runs), with no overlays and with 100,000 scattered ones. The goal: with
// 100,000 overlays every read stays within 3 times the time without any.
// After the runs each overlay case's ratio to its bare case is printed. A
// lookup at a scattered place waits for memory (its part of the index is not
// in the cache) while the bare one finds an empty index in a few cycles, so
// that ratio is large in itself; lookups in runs, as the repairs make them,
// show what the index costs.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <random>

#include "core/Wavefl.h"
#include "support/WavFixture.h"

#include "BenchTimes.h"

namespace vornel {
namespace {

constexpr int32_t FileSamples = 10'000'000;

// One file on disk, opened once, and documents over it with a given number of overlays.
struct Setup {
    test::TempDir dir;
    std::string path = dir / "bench.wav";
    std::map<int, std::unique_ptr<WaveFile>> docs;

    Setup() { test::WriteWav(path, test::Ramp(FileSamples)); }

    // Click repairs of 1 to 40 samples and a few longer smoothing blocks, all over the file.
    WaveFile& Doc(int overlays) {
        auto& w = docs[overlays];
        if (w) return *w;
        w = std::make_unique<WaveFile>();
        w->Open(path, false, 0);
        std::mt19937 rng(7);
        std::uniform_int_distribution<int32_t> at(0, FileSamples - 4000), len(1, 40), value(-30000, 30000);
        for (int i = 0; i < overlays; ++i) {
            const int32_t first = at(rng);
            if (i % 100 == 0) {
                auto o = std::make_unique<Interpolation>();
                o->Allocate(first, first + 2999, i % 2);
                for (int32_t k = first; k < first + 3000; ++k) o->SetValue(k, static_cast<int16_t>(k));
                w->Overlays.Append(std::move(o));
            } else {
                w->Overlays.AddLine(first, first + len(rng), i % 2, static_cast<int16_t>(value(rng)),
                                    static_cast<int16_t>(value(rng)));
            }
        }
        return *w;
    }
};

Setup& Shared() {
    static Setup setup;
    return setup;
}

std::vector<int32_t> Positions(int n, int32_t below) {
    std::mt19937 rng(99);
    std::uniform_int_distribution<int32_t> at(0, below);
    std::vector<int32_t> p(n);
    for (auto& x : p) x = at(rng);
    return p;
}

void ReadRangeBlocks(benchmark::State& state) {
    WaveFile& w = Shared().Doc(static_cast<int>(state.range(0)));
    auto stream = w.OpenStream();
    std::vector<int16_t> buf(2 * BlockSamples);
    const auto at = Positions(4096, FileSamples - BlockSamples);
    size_t i = 0;
    for (auto _ : state) {
        const int32_t first = at[i++ % at.size()];
        w.ReadRange(*stream, true, first, first + BlockSamples - 1, buf.data());
        benchmark::DoNotOptimize(buf.data());
    }
    state.SetItemsProcessed(state.iterations() * BlockSamples);
}

void ReadSampleAll(benchmark::State& state) {
    WaveFile& w = Shared().Doc(static_cast<int>(state.range(0)));
    auto stream = w.OpenStream();
    const auto at = Positions(4096, FileSamples - 1);
    size_t i = 0;
    for (auto _ : state) {
        int16_t l, r;
        w.ReadSample(stream.get(), at[i++ % at.size()], AllOverlays, l, r);
        benchmark::DoNotOptimize(l);
        benchmark::DoNotOptimize(r);
    }
}

void Lookup(benchmark::State& state) {
    WaveFile& w = Shared().Doc(static_cast<int>(state.range(0)));
    const auto at = Positions(4096, FileSamples - 1);
    size_t i = 0;
    for (auto _ : state) {
        int16_t v = 0;
        const int32_t index = at[i++ % at.size()];
        benchmark::DoNotOptimize(w.Overlays.Lookup(index, static_cast<int>(index & 1), v));
        benchmark::DoNotOptimize(v);
    }
}

// The way repairs read: a run of neighbouring samples around each place.
void LookupRun(benchmark::State& state) {
    WaveFile& w = Shared().Doc(static_cast<int>(state.range(0)));
    const auto at = Positions(4096, FileSamples - 64);
    size_t i = 0;
    for (auto _ : state) {
        const int32_t start = at[i++ % at.size()];
        for (int32_t k = start; k < start + 64; ++k) {
            int16_t v = 0;
            benchmark::DoNotOptimize(w.Overlays.Lookup(k, 0, v));
            benchmark::DoNotOptimize(v);
        }
    }
    state.SetItemsProcessed(state.iterations() * 64);
}

BENCHMARK(ReadRangeBlocks)->Arg(0)->Arg(100'000);
BENCHMARK(ReadSampleAll)->Arg(0)->Arg(100'000);
BENCHMARK(Lookup)->Arg(0)->Arg(100'000);
BENCHMARK(LookupRun)->Arg(0)->Arg(100'000);

} // namespace
} // namespace vornel

// Each benchmark's time with overlays divided by its time without.
int main(int argc, char** argv) {
    return vornel::RunBenchmarks(argc, argv, [](const vornel::BenchTimes& times) {
        for (const auto& [name, byArgs] : times) {
            const auto bare = byArgs.find("0"), loaded = byArgs.find("100000");
            if (bare != byArgs.end() && loaded != byArgs.end() && bare->second > 0)
                std::printf("%-16s 100,000 overlays / none: %.2fx\n", name.c_str(),
                            loaded->second / bare->second);
        }
    });
}
