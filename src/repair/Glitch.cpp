#include "repair/Glitch.h"

namespace vornel {

bool GlitchList::Add(int32_t position, uint8_t upward, uint8_t channel) {
    const uint64_t key = static_cast<uint64_t>(static_cast<uint32_t>(position)) << 16 | upward << 8 | channel;
    if (!listed_.insert(key).second) return false;
    Items.push_back({position, upward, channel});
    return true;
}

} // namespace vornel
