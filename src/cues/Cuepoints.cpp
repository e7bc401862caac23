/*
 * Keeps a cue list in rising order of position with no two cues at one place, and works out track
 * and index numbers from that order alone. InsertCue gets its slot from FreeCueSlot, a binary
 * search that needs the list sorted already. CueListLines formats what NumberCues yields, so entry
 * k of either result belongs to cue k.
 */
#include "cues/Cuepoints.h"

#include <algorithm>
#include <cstdio>

namespace vornel {

int32_t FrameSamples(int32_t rate) {
    return rate / 75;
}

int32_t RoundUpToFrame(int32_t p, int32_t f) {
    // The sum is made in 64 bits, as p + f - 1 could overflow 32. With f = 588, p = 589 gives 588
    // * 2 = 1176, while 588 stays 588.
    return static_cast<int32_t>(f * ((int64_t{p} + f - 1) / f));
}

int32_t MarginSamples(int32_t m, int32_t f) {
    return static_cast<int32_t>(int64_t{m} * 75 * f / 1000);
}

std::optional<size_t> FreeCueSlot(const std::vector<Cue>& cues, int32_t p) {
    const auto at = std::lower_bound(cues.begin(), cues.end(), p,
                                     [](const Cue& cue, int32_t q) { return cue.Position < q; });
    if (at != cues.end() && at->Position == p) return std::nullopt;
    return static_cast<size_t>(at - cues.begin());
}

bool InsertCue(std::vector<Cue>& cues, int32_t p, CueKind kind) {
    const std::optional<size_t> slot = FreeCueSlot(cues, p);
    if (!slot) return false;
    cues.insert(cues.begin() + static_cast<ptrdiff_t>(*slot),
                Cue{p, kind != CueKind::Index, kind == CueKind::TrackIndex0});
    return true;
}

void DeleteCues(std::vector<Cue>& cues, int32_t first, int32_t last) {
    std::erase_if(cues, [&](const Cue& cue) { return first <= cue.Position && cue.Position <= last; });
}

std::vector<CueNumber> NumberCues(const std::vector<Cue>& cues) {
    std::vector<CueNumber> numbers;
    numbers.reserve(cues.size());
    CueNumber n;
    for (const Cue& cue : cues) {
        if (cue.StartsTrack) {
            ++n.Track;
            // An index 0 start lets the next plain cue become index 1 of the same track; after an
            // index 1 start it becomes index 2.
            n.Index = cue.IndexZero ? 0 : 1;
        } else {
            ++n.Index;
        }
        numbers.push_back(n);
    }
    return numbers;
}

std::vector<std::string> CueListLines(const std::vector<Cue>& cues) {
    std::vector<std::string> lines;
    char line[48];
    for (const CueNumber& n : NumberCues(cues)) {
        std::snprintf(line, sizeof line, " track %d, index %d ", n.Track, n.Index);
        lines.push_back(line);
    }
    return lines;
}

} // namespace vornel
