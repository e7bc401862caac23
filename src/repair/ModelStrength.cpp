// How much rebuilding a click takes away, and whether it is a clipped crest.
#include "repair/ModelChannel.h"

namespace vornel::model {

Strength Rebuilding(ChannelScratch& s, const ArCoefficients& a, int32_t f, int32_t l, int32_t damaged) {
    const int p = static_cast<int>(a.size()) - 1;
    const int32_t n = static_cast<int32_t>(s.x.size());
    const int32_t from = std::max(0, f - p), to = std::min(n - 1, l + p);
    if (to == l) return {};
    s.rebuilt.assign(s.x.begin() + from, s.x.begin() + to + 1);
    if (!ArInterpolate(s.rebuilt, f - from, l - from, a, s.ar)) return {};
    double before = 0, left = 0;
    for (int32_t i = f; i <= to; ++i) {
        const double e = ErrorAt(s.x, i, from, a), r = ErrorAt(s.rebuilt, i - from, 0, a);
        before += e * e;
        left += r * r;
    }
    const double rest = std::max(left / (to - l), 0.25); // the quantisation noise at least
    const double taken = (before - left) / rest;
    return {taken, taken / damaged, taken / (l - f + 1)};
}

// The strength of the click over f .. l (see Rebuilding) under the model of
// the block that judges it refitted to the block's samples less those of
// every candidate in it (buffer indexes from first), loaded into s.clean. The
// block's own model has learnt the damage in it: a burst in a block of dense,
// loud music draws the model towards itself, which then predicts it the
// better and leaves it the less to take away. Not judged (infinite, as
// Rebuilding) where the block holds too few samples without the candidates
// for a model of its order.
Strength Refitted(ChannelScratch& s, size_t block, int32_t first, int32_t f, int32_t l, int32_t damaged) {
    const int32_t n = static_cast<int32_t>(s.x.size());
    const int32_t bs = s.starts[block], be = std::min(bs + ModelBlock, n);
    const int order = static_cast<int>(s.a.size()) - 1;
    s.stretches.clear();
    int32_t from = bs, kept = 0; // the first sample not yet taken or left out, and those taken
    const auto leave = [&](int32_t cf, int32_t cl) {
        if (cl < from || cf >= be) return;
        if (cf > from) s.stretches.emplace_back(s.x.data() + from, static_cast<size_t>(cf - from));
        kept += std::max(0, cf - from);
        from = std::max(from, cl + 1);
    };
    bool left = false; // f .. l left out
    for (const ChannelScratch::Candidate& c : s.candidates) {
        const int32_t cf = c.Click.First - first, cl = c.Click.Last - first;
        if (!left && cf >= f) leave(f, l), left = true;
        leave(cf, cl);
    }
    if (!left) leave(f, l);
    if (be > from) s.stretches.emplace_back(s.x.data() + from, static_cast<size_t>(be - from));
    kept += std::max(0, be - from);
    if (kept < 4 * order) return {};
    BurgFit(s.stretches, order, s.clean, s.ar);
    return Rebuilding(s, s.clean, f, l, damaged);
}

// The runs of samples at full scale that lie in f .. l rebuilt, each from
// all the other samples, by the model a (into s.rebuilt, from f - p on): how
// far beyond full scale they are put in all, and the squared prediction
// errors left over the click and the p samples after it. Nothing is freed
// (Left < 0) where no sample of the click is at full scale or a system is
// singular.
Freed FreeRails(ChannelScratch& s, const ArCoefficients& a, int32_t f, int32_t l) {
    constexpr double top = std::numeric_limits<int16_t>::max(), bottom = std::numeric_limits<int16_t>::min();
    const auto rail = [&](int32_t i) { return Rail(s.x[i]); };
    bool any = false;
    for (int32_t i = f; i <= l && !any; ++i) any = rail(i) != 0;
    if (!any) return {};
    const int p = static_cast<int>(a.size()) - 1;
    const int32_t n = static_cast<int32_t>(s.x.size());
    const int32_t from = std::max(0, f - p), to = std::min(n - 1, l + p);
    s.rebuilt.assign(s.x.begin() + from, s.x.begin() + to + 1);
    Freed freed{0, 0, to - f + 1};
    for (int32_t i = f; i <= l;) {
        const int sign = rail(i);
        if (sign == 0) {
            ++i;
            continue;
        }
        int32_t j = i;
        while (j < to && rail(j + 1) == sign) ++j;
        while (i > from && rail(i - 1) == sign) --i; // a run that starts before the click
        if (!ArInterpolate(s.rebuilt, i - from, j - from, a, s.ar)) return {};
        for (int32_t k = i; k <= j; ++k)
            freed.Beyond += sign > 0 ? s.rebuilt[k - from] - top : bottom - s.rebuilt[k - from];
        i = j + 1;
    }
    for (int32_t i = f; i <= to; ++i) {
        const double r = ErrorAt(s.rebuilt, i - from, 0, a);
        freed.Left += r * r;
    }
    return freed;
}

// Whether the click over f .. l is music cut off at full scale (a clipped
// peak) rather than damage: it holds samples at full scale, and rebuilding
// each run of them from all the other samples by the model a puts them
// beyond full scale on average (the wave went on past it and was cut there)
// and leaves prediction errors over the click and the p samples after it of
// a mean square at most ModelClipped times the block's error variance. A
// click that drives samples to full scale leaves its damage in the samples
// around them, and the music rebuilt there lies inside full scale.
bool Clipping(ChannelScratch& s, const ArCoefficients& a, double variance, int32_t f, int32_t l) {
    const Freed freed = FreeRails(s, a, f, l);
    return freed.Left >= 0 && freed.Beyond > 0 && freed.Left <= ModelClipped * variance * freed.Samples;
}

} // namespace vornel::model
