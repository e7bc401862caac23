#pragma once
// Found clicks: one Glitch per click and the ordered list that owns them.
#include <cstdint>
#include <vector>

namespace vornel {

// One found click: the sample it sits at, its direction and its channel.
struct Glitch {
    int32_t Position = 0;
    uint8_t Upward = 0;  // 1 when the disturbance goes up
    uint8_t Channel = 0; // 0 left, 1 right
    bool operator==(const Glitch&) const = default;
};

// The clicks in the order found; nothing sorts or merges them.
class GlitchList {
public:
    std::vector<Glitch> Items;

    // Appends a click unless it equals the last one (the overlapping scan
    // windows may report the same click twice in a row). True when appended.
    bool Add(int32_t position, uint8_t upward, uint8_t channel);
    int32_t Count() const { return static_cast<int32_t>(Items.size()); }
    bool Empty() const { return Items.empty(); }
};

} // namespace vornel
