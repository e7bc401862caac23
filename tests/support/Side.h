#pragma once
// A generated record side for the track-gap tests: lead-in groove, five
// tracks with noisy pauses between them (clicks inside), a quiet second inside
// the third track, and the run-out groove.
#include <cstdint>
#include <vector>

#include "support/WavFixture.h"

namespace vornel::test {

struct SideSignal {
    Samples samples;
    std::vector<int32_t> trackStarts; // of tracks 2 to 5
};

SideSignal MakeSide(int32_t rate);

} // namespace vornel::test
