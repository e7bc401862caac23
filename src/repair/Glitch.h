#pragma once
// Found clicks: one Glitch per click and the ordered list that owns them.
#include <cstdint>
#include <unordered_set>
#include <vector>

namespace vornel {

// One found click: the sample it sits at, its direction and its channel, and
// where the model detector saw it, its extent (first and last damaged sample).
// Click files keep no extent: without one (Last < First) a click spans the
// repair width around its position.
struct Glitch {
    int32_t Position = 0;
    uint8_t Upward = 0;  // 1 when the disturbance goes up
    uint8_t Channel = 0; // 0 left, 1 right
    int32_t First = 0, Last = -1;
    bool HasExtent() const { return Last >= First; }
    bool operator==(const Glitch&) const = default;
};

// The clicks in the order found; nothing sorts or merges them.
class GlitchList {
public:
    std::vector<Glitch> Items; // filled through Add only

    // Appends a click unless an equal one (position, direction and channel)
    // is listed already: overlapping scan windows report a click again, and
    // with a click on both channels the repeat need not follow its first
    // report. True when appended.
    bool Add(int32_t position, uint8_t upward, uint8_t channel);
    bool Add(const Glitch& g);
    int32_t Count() const { return static_cast<int32_t>(Items.size()); }
    bool Empty() const { return Items.empty(); }

private:
    std::unordered_set<uint64_t> listed_; // the clicks of Items as keys
};

} // namespace vornel
