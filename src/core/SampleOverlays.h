#pragma once
// New sample values laid over the document as an editing step adds them: one
// KindSamples overlay per channel over the same range, the pair partnered.
#include <cstdint>
#include <memory>

namespace vornel {

class Interpolation;
class Interps;

// The two overlays of one range, made (on any thread) but not yet added.
struct SampleOverlayPair {
    std::unique_ptr<Interpolation> Made[2]; // left, right; none for a count below 1
};

// The overlays of values computed for first .. first + count - 1
// (interleaved left, right).
SampleOverlayPair MakeSampleOverlays(int32_t first, const int16_t* values, int32_t count);

// Adds the pair, each overlay accepted only when its channel may be edited;
// the right one becomes the left one's partner when both were. Returns the
// number added.
int32_t AddSampleOverlays(Interps& overlays, SampleOverlayPair& pair);

// Makes and adds the overlays of values computed for first .. first + count - 1;
// a count below 1 adds nothing.
int32_t AddSampleOverlays(Interps& overlays, int32_t first, const int16_t* values, int32_t count);

} // namespace vornel
