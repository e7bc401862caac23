/*
 * Judges a repair by comparing recordings sample by sample. ChangedRegions turns the differences
 * between two files into repairs, which the matching and loss functions then hold against the
 * planted clicks; the SNR and the share of changed samples need only the clicks and the audio. A
 * click on both channels counts as two places, each found or missed by itself. The clicks must be
 * sorted and must not overlap, as the searches cut the list by where clicks end.
 */
#include "Score.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <stdexcept>

namespace vornel::quality {

namespace {

void CheckSameLength(const Audio& a, const Audio& b) {
    if (a.Frames() != b.Frames()) throw std::runtime_error("the files differ in length");
}

// Per channel, whether each sample lies in a click on that channel.
std::vector<bool> InClicks(const Audio& audio, const std::vector<PlantedClick>& clicks, int channel) {
    // The clicks must belong to a recording of this length, since their positions index the vector
    // directly.
    std::vector<bool> in(audio.Frames(), false);
    for (const PlantedClick& c : clicks)
        if (c.On[channel])
            for (int64_t i = c.First; i <= c.Last; ++i) in[i] = true;
    return in;
}

} // namespace

// Returns the regions of channel 0 first, then those of channel 1, each in order of position.
std::vector<Region> ChangedRegions(const Audio& before, const Audio& after, int tolerance, int gap) {
    CheckSameLength(before, after);
    std::vector<Region> regions;
    for (int c = 0; c < 2; ++c) {
        const auto& a = before.Ch[c];
        const auto& b = after.Ch[c];
        for (int64_t i = 0; i < before.Frames(); ++i) {
            // A difference equal to the tolerance still counts as unchanged: with 8, a change of 8
            // is passed over and one of 9 is taken.
            if (std::abs(a[i] - b[i]) <= tolerance) continue;
            // The channel test has to be there: at the start of channel 1 the last region may lie
            // far ahead, and the negative distance would pass as a small gap. With a gap of 32, a
            // region ending at 100 grows to take in 132, but 133 opens a new one.
            if (!regions.empty() && regions.back().Channel == c && i - regions.back().Last <= gap)
                regions.back().Last = i;
            else
                regions.push_back({i, i, c});
        }
    }
    return regions;
}

std::vector<bool> FoundPlaces(const std::vector<PlantedClick>& clicks, const std::vector<Region>& repairs,
                              int slack) {
    std::vector<bool> found(2 * clicks.size(), false);
    for (const Region& r : repairs) {
        // Clicks are sorted by place: only those ending after the repair's start can touch it.
        auto at = std::lower_bound(clicks.begin(), clicks.end(), r.First - slack,
                                   [](const PlantedClick& c, int64_t first) { return c.Last < first; });
        // With slack 16, a repair of 1000..1010 touches clicks that end at 984 or later and start
        // at 1026 or earlier. One repair can mark several places, and several repairs can mark the
        // same one.
        for (; at != clicks.end() && at->First - slack <= r.Last; ++at)
            if (at->On[r.Channel]) found[2 * (at - clicks.begin()) + r.Channel] = true;
    }
    return found;
}

// Counts in two directions, because repairs and places do not pair up one to one: TrueRepairs goes
// through the repairs and asks whether each touches a click, while Found goes through the places.
// Two repairs on one click are thus two true repairs but one place found.
Matching Match(const std::vector<PlantedClick>& clicks, const std::vector<Region>& repairs, int slack) {
    Matching m;
    m.Repairs = static_cast<int>(repairs.size());
    for (const Region& r : repairs) {
        auto at = std::lower_bound(clicks.begin(), clicks.end(), r.First - slack,
                                   [](const PlantedClick& c, int64_t first) { return c.Last < first; });
        bool real = false;
        // Stops at the first click on the repair's channel, so a repair spanning several clicks
        // counts once.
        for (; at != clicks.end() && at->First - slack <= r.Last && !real; ++at) real = at->On[r.Channel];
        m.TrueRepairs += real;
    }
    const std::vector<bool> found = FoundPlaces(clicks, repairs, slack);
    for (size_t k = 0; k < clicks.size(); ++k)
        for (int c = 0; c < 2; ++c) {
            const int kind = static_cast<int>(clicks[k].Kind);
            m.PlacesOf[kind] += clicks[k].On[c];
            m.FoundOf[kind] += found[2 * k + c];
        }
    for (int kind = 0; kind < ClickKinds; ++kind) {
        m.Places += m.PlacesOf[kind];
        m.Found += m.FoundOf[kind];
    }
    return m;
}

// Splits the squared error by cause. Signal and Ideal are summed over the found places alone, so
// that both ratios formed from them cover the same samples as the error after the repair.
Losses LossesOf(const Audio& clean, const Audio& damaged, const Audio& repaired, const Audio& ideal,
                const std::vector<PlantedClick>& clicks, const std::vector<Region>& repairs, int slack) {
    CheckSameLength(clean, repaired);
    CheckSameLength(clean, ideal);
    const std::vector<bool> found = FoundPlaces(clicks, repairs, slack);
    Losses l;
    for (size_t k = 0; k < clicks.size(); ++k)
        for (int ch = 0; ch < 2; ++ch) {
            const PlantedClick& c = clicks[k];
            if (!c.On[ch]) continue;
            const int kind = static_cast<int>(c.Kind);
            ++l.Places[kind];
            const bool hit = found[2 * k + ch];
            l.Found[kind] += hit;
            for (int64_t i = c.First; i <= c.Last; ++i) {
                const double s = clean.Ch[ch][i], e = repaired.Ch[ch][i] - s, best = ideal.Ch[ch][i] - s;
                if (!hit) {
                    l.Missed[kind] += e * e;
                    continue;
                }
                // A sample the repair left exactly as it was counts as uncovered, without any
                // tolerance. With clean 100 and damaged 900, a repaired value of 900 adds 640000
                // to Uncovered, and one of 130 adds 900 to Covered.
                l.Signal[kind] += s * s;
                l.Ideal[kind] += best * best;
                (repaired.Ch[ch][i] == damaged.Ch[ch][i] ? l.Uncovered : l.Covered)[kind] += e * e;
            }
        }
    return l;
}

// Sums over all windows before taking the ratio, so loud or long clicks weigh more than in a mean
// of each click's own ratio.
double WindowSnr(const Audio& clean, const Audio& test, const std::vector<PlantedClick>& clicks) {
    CheckSameLength(clean, test);
    double signal = 0, noise = 0;
    for (const PlantedClick& c : clicks)
        for (int ch = 0; ch < 2; ++ch)
            if (c.On[ch])
                for (int64_t i = c.First; i <= c.Last; ++i) {
                    const double s = clean.Ch[ch][i], e = test.Ch[ch][i] - s;
                    signal += s * s;
                    noise += e * e;
                }
    // Covers an exact match and an empty list of clicks, where the division would have no meaning.
    if (noise == 0) return INFINITY;
    return 10 * std::log10(signal / noise);
}

double CleanShareChanged(const Audio& damaged, const Audio& repaired,
                         const std::vector<PlantedClick>& clicks) {
    CheckSameLength(damaged, repaired);
    int64_t outside = 0, changed = 0;
    for (int c = 0; c < 2; ++c) {
        const std::vector<bool> in = InClicks(damaged, clicks, c);
        for (int64_t i = 0; i < damaged.Frames(); ++i)
            if (!in[i]) {
                ++outside;
                // Any difference counts, even a single step. For a click on one channel, the same
                // samples of the other channel count as outside.
                changed += damaged.Ch[c][i] != repaired.Ch[c][i];
            }
    }
    return outside ? static_cast<double>(changed) / outside : 0;
}

} // namespace vornel::quality
