#include "effects/Normalise.h"

#include <algorithm>
#include <cstdlib>
#include <optional>
#include <vector>

#include "core/Globals.h"
#include "core/Rounding.h"
#include "core/Services.h"
#include "core/Wavefl.h"
#include "effects/ChunkRuns.h"
#include "effects/Chunks.h"

namespace vornel {

int32_t ScanPeak(const int16_t* samples, int32_t count) {
    int32_t peak = 0;
    for (int32_t i = 0; i < 2 * count; ++i) peak = std::max(peak, std::abs(static_cast<int32_t>(samples[i])));
    return peak;
}

// One gain for the whole run: each 16-bit value is scaled once, and every
// sample is looked up.
std::vector<int16_t> ScaleTable(double gain) {
    std::vector<int16_t> scaled(65536);
    for (int32_t v = -32768; v <= 32767; ++v)
        scaled[v + 32768] = static_cast<int16_t>(RoundHalfEven(gain * v));
    return scaled;
}

// The scan goes through the selection in runs on worker threads, so the file
// being scanned is never held in memory.
NormaliseResult Normalise(WaveFile& wave, bool direct) {
    if (wave.SelStart < 0 || wave.SelStart >= wave.SelEnd) return NormaliseResult::Nothing;
    RunWork peaks;
    peaks.Process = [](ChunkRun& run) { run.Peak = ScanPeak(run.Samples.data(), run.Last - run.First + 1); };
    std::optional<ChunkRuns> scan(std::in_place, wave, wave.SelStart, wave.SelEnd, std::move(peaks));
    if (!scan->Opened()) return NormaliseResult::Nothing;
    Progress progress(" Scanning:");
    int32_t peak = 0;
    const bool scanned = ForEachChunk(wave.SelStart, wave.SelEnd, progress, [&](int32_t f, int32_t) {
        if (Progress::Going()) peak = std::max(peak, scan->Reach(f).Peak);
        return true;
    });
    scan.reset();
    if (!scanned) return NormaliseResult::Cancelled;
    if (peak == 0) return NormaliseResult::Silent;
    progress.Caption(" Normalizing:");
    const std::vector<int16_t> scaled = ScaleTable(32767.0 / peak);
    const bool store[2] = {Prog.EditLeft, Prog.EditRight}; // read here, as the chunks run on other threads
    ApplyEffect(
        wave, direct, progress,
        [&](int16_t* samples, int32_t count) { MapSamples(samples, count, scaled, store); },
        Runs::Independent);
    return NormaliseResult::Done;
}

} // namespace vornel
