#pragma once
// The recording the batch tool's declicking and safe-write tests work on.
#include <cmath>

#include "support/WavFixture.h"

namespace vornel::test {

// A quiet two-tone recording with one-sample clicks: left up at 10000 and
// 50000, right down at 70000.
inline Samples ClickedRecording(int n = 100000) {
    return MakeSamples(
        n, [](int i) { return i == 10000 || i == 50000 ? 20000 : std::lround(3000 * std::sin(i * 0.0627)); },
        [](int i) { return i == 70000 ? -20000 : std::lround(3000 * std::sin(i * 0.047)); });
}

} // namespace vornel::test
