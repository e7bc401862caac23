#pragma once
// The buffer scheme playback and recording share: recplaybuffs buffers of
// SampleRate div recplaybps samples each. Values that would stall or divide
// by zero fall back to the defaults.
#include <algorithm>
#include <cstdint>

#include "core/Settings.h"

namespace vornel {

inline int32_t RingBuffers() {
    return Config.recplaybuffs > 0 ? Config.recplaybuffs : 4;
}
inline int32_t RingBuffersPerSecond() {
    return Config.recplaybps > 0 ? Config.recplaybps : 10;
}
inline int32_t RingBufferSamples(int32_t rate) {
    return std::max(1, rate / RingBuffersPerSecond());
}

} // namespace vornel
