#include "effects/Normalise.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <vector>

#include "core/Globals.h"
#include "core/Services.h"
#include "core/Wavefl.h"
#include "effects/Chunks.h"

namespace vornel {

int32_t ScanPeak(const WaveFile& wave, Stream& file, int32_t first, int32_t last) {
    if (!Progress::Going()) return 0;
    std::vector<int16_t> buffer(2 * static_cast<size_t>(last - first + 1));
    wave.ReadRange(file, true, first, last, buffer.data());
    int32_t peak = 0;
    for (const int16_t v : buffer) peak = std::max(peak, std::abs(static_cast<int32_t>(v)));
    return peak;
}

void ScaleSamples(int16_t* samples, int32_t count, double gain) {
    const bool store[2] = {Prog.EditLeft, Prog.EditRight};
    for (int32_t i = 0; i < count; ++i)
        for (int ch = 0; ch < 2; ++ch)
            if (store[ch])
                samples[2 * i + ch] = static_cast<int16_t>(std::nearbyint(gain * samples[2 * i + ch]));
}

// The scan reads at most 3000 samples at a time, so the file being scanned
// is never held in memory.
NormaliseResult Normalise(WaveFile& wave, bool direct) {
    if (wave.SelStart < 0 || wave.SelStart >= wave.SelEnd) return NormaliseResult::Nothing;
    std::unique_ptr<FileStream> file = wave.OpenOrBeep();
    if (!file) return NormaliseResult::Nothing;
    Progress progress(" Scanning:");
    int32_t peak = 0;
    const bool scanned = ForEachChunk(wave.SelStart, wave.SelEnd, progress, [&](int32_t f, int32_t last) {
        peak = std::max(peak, ScanPeak(wave, *file, f, last));
        return true;
    });
    file.reset();
    if (!scanned) return NormaliseResult::Cancelled;
    if (peak == 0) return NormaliseResult::Silent;
    progress.Caption(" Normalizing:");
    const double gain = 32767.0 / peak;
    ApplyEffect(wave, direct, progress,
                [gain](int16_t* samples, int32_t count) { ScaleSamples(samples, count, gain); });
    return NormaliseResult::Done;
}

} // namespace vornel
