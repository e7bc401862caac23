/*
 * Splits interleaved sample values into one overlay per channel and offers both to the overlay
 * set, which may refuse either.
 */
#include "core/SampleOverlays.h"

#include "core/Wavefl.h"

namespace vornel {

SampleOverlayPair MakeSampleOverlays(int32_t first, const int16_t* values, int32_t count) {
    SampleOverlayPair pair;
    if (count < 1) return pair;
    for (int ch = 0; ch < 2; ++ch) {
        pair.Made[ch] = std::make_unique<Interpolation>();
        // Starting at values + ch with a step of 2 picks out one channel: the right one takes
        // values[1], values[3] and so on.
        pair.Made[ch]->SetSamples(first, ch, values + ch, count, 2);
    }
    return pair;
}

int32_t AddSampleOverlays(Interps& overlays, SampleOverlayPair& pair) {
    if (!pair.Made[0]) return 0;
    // Taken beforehand because Add may empty the pair's pointers.
    Interpolation* left = pair.Made[0].get();
    Interpolation* right = pair.Made[1].get();
    const bool leftAdded = overlays.Add(pair.Made[0], 0);
    const bool rightAdded = overlays.Add(pair.Made[1], 1);
    if (leftAdded && rightAdded) left->SetPartner(right);
    return leftAdded + rightAdded;
}

int32_t AddSampleOverlays(Interps& overlays, int32_t first, const int16_t* values, int32_t count) {
    SampleOverlayPair pair = MakeSampleOverlays(first, values, count);
    return AddSampleOverlays(overlays, pair);
}

} // namespace vornel
