/*
 * Appends clicks to the list, keeping only the first of those whose position, direction and
 * channel pack into one key, whatever their extents.
 */
#include "repair/Glitch.h"

namespace vornel {

bool GlitchList::Add(int32_t position, uint8_t upward, uint8_t channel) {
    return Add(Glitch{position, upward, channel});
}

bool GlitchList::Add(const Glitch& g) {
    const uint64_t key =
        static_cast<uint64_t>(static_cast<uint32_t>(g.Position)) << 16 | g.Upward << 8 | g.Channel;
    if (!listed_.insert(key).second) return false;
    Items.push_back(g);
    return true;
}

} // namespace vornel
