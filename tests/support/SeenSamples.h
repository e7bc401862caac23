#pragma once
// The samples of a document as every reader should see them: the file's own
// values with each overlay laid over them, oldest first.
#include <algorithm>

#include "core/Wavefl.h"
#include "support/WavFixture.h"

namespace vornel::test {

inline Samples SeenSamples(const WaveFile& wave) {
    Samples samples = ReadWavSamples(wave.FileName);
    samples.resize(2 * static_cast<size_t>(wave.NumSamples));
    for (const auto& o : wave.Overlays.Items())
        for (int32_t i = std::max(o->First, 0); i <= std::min(o->Last, wave.LastSample); ++i)
            samples[2 * static_cast<size_t>(i) + o->Channel] = o->ValueAt(i);
    return samples;
}

} // namespace vornel::test
