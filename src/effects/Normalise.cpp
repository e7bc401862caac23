#include "effects/Normalise.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <vector>

#include "core/Globals.h"
#include "core/Rounding.h"
#include "core/Services.h"
#include "core/Wavefl.h"
#include "effects/Chunks.h"

namespace vornel {

int32_t ScanPeak(const WaveFile& wave, Stream& file, int32_t first, int32_t last, int16_t* buffer) {
    if (!Progress::Going()) return 0;
    wave.ReadRange(file, true, first, last, buffer);
    int32_t peak = 0;
    for (int32_t i = 0; i < 2 * (last - first + 1); ++i)
        peak = std::max(peak, std::abs(static_cast<int32_t>(buffer[i])));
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

void ScaleSamples(int16_t* samples, int32_t count, const std::vector<int16_t>& scaled) {
    const bool store[2] = {Prog.EditLeft, Prog.EditRight};
    for (int32_t i = 0; i < count; ++i)
        for (int ch = 0; ch < 2; ++ch)
            if (store[ch]) samples[2 * i + ch] = scaled[samples[2 * i + ch] + 32768];
}

// The scan reads at most 3000 samples at a time, so the file being scanned
// is never held in memory.
NormaliseResult Normalise(WaveFile& wave, bool direct) {
    if (wave.SelStart < 0 || wave.SelStart >= wave.SelEnd) return NormaliseResult::Nothing;
    std::unique_ptr<FileStream> file = wave.OpenOrBeep();
    if (!file) return NormaliseResult::Nothing;
    Progress progress(" Scanning:");
    int32_t peak = 0;
    std::vector<int16_t> buffer(2 * BlockSamples);
    const bool scanned = ForEachChunk(wave.SelStart, wave.SelEnd, progress, [&](int32_t f, int32_t last) {
        peak = std::max(peak, ScanPeak(wave, *file, f, last, buffer.data()));
        return true;
    });
    file.reset();
    if (!scanned) return NormaliseResult::Cancelled;
    if (peak == 0) return NormaliseResult::Silent;
    progress.Caption(" Normalizing:");
    const std::vector<int16_t> scaled = ScaleTable(32767.0 / peak);
    ApplyEffect(wave, direct, progress,
                [&scaled](int16_t* samples, int32_t count) { ScaleSamples(samples, count, scaled); });
    return NormaliseResult::Done;
}

} // namespace vornel
