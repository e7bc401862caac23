#pragma once
// New sample values laid over the document as an editing step adds them: one
// KindSamples overlay per channel over the same range, the pair partnered.
#include <cstdint>

namespace vornel {

class Interps;

// Adds values computed for first .. first + count - 1 (interleaved left,
// right) as one KindSamples overlay per channel, each accepted only when its
// channel may be edited; the right one becomes the left one's partner when
// both were. Returns the number added; a count below 1 adds nothing.
int32_t AddSampleOverlays(Interps& overlays, int32_t first, const int16_t* values, int32_t count);

} // namespace vornel
