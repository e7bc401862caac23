#include "repair/Glitch.h"

namespace vornel {

bool GlitchList::Add(int32_t position, uint8_t upward, uint8_t channel) {
    const Glitch g{position, upward, channel};
    if (!Items.empty() && Items.back() == g) return false;
    Items.push_back(g);
    return true;
}

} // namespace vornel
