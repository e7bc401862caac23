// Damage found as spans whose rebuilding brings a fall in error, where no single
// error stands out.
#include "repair/ModelChannel.h"

namespace vornel::model {

namespace {

// The fall in error of the span of span.Length() samples from t under the
// model a, and the largest fall of the spans of its length (at its steps)
// within ModelLocalSpan samples on each side and beyond the ModelOrder
// samples next to it, into which its own error runs (0 where there are
// none); both 0 where the buffer holds too few samples around it. The errors
// around it are taken afresh by a, whatever blocks the samples lie in.
// Beside full scale (railed), the spans around it whose errors a sample at
// full scale enters are passed over: the model cannot predict a flat top,
// and a crest cut off there is no measure of the spans of the music's own
// sound. The search stops once one passes a ModelTowerContrast-th of its
// fall, beyond which no span is isolated.
struct Isolation {
    double Fall = 0, Around = 0;
};

Isolation IsolatedFall(ChannelScratch& s, const ArCoefficients& a, SpanReduction& span, int32_t t,
                       bool railed) {
    const int length = span.Length(), p = static_cast<int>(a.size()) - 1;
    const int32_t n = static_cast<int32_t>(s.x.size());
    const int32_t from = std::max(p, t - ModelLocalSpan), to = std::min(n, t + ModelLocalSpan + length + p);
    if (t < from || t + length + p > to) return {};
    s.errors.resize(to - from);
    s.rebuilt.resize(to - from);
    for (int32_t i = from; i < to; ++i) s.errors[i - from] = ErrorAt(s.x, i, 0, a);
    InterpolationError(s.errors, a, s.rebuilt);
    Isolation isolation{span.At(s.rebuilt, t - from)};
    const auto around = [&](int32_t first, int32_t last) {
        for (int32_t u = std::max(first, from);
             u <= std::min(last, to - length - p) && isolation.Around <= isolation.Fall / ModelTowerContrast;
             u += SpanStep(span))
            if (const double fall = span.At(s.rebuilt, u - from);
                fall > isolation.Around && !(railed && AtFullScale(s, u - p, u + length - 1 + p)))
                isolation.Around = fall;
    };
    around(t - ModelLocalSpan, t - length - p);
    around(t + length + p, t + ModelLocalSpan);
    return isolation;
}

// The mean square of the samples of a block.
double BlockPower(const ChannelScratch& s, size_t block) {
    const int32_t n = static_cast<int32_t>(s.x.size());
    const int32_t bs = s.starts[block], be = std::min(bs + ModelBlock, n);
    double power = 0;
    for (int32_t i = bs; i < be; ++i) power += s.x[i] * s.x[i];
    return power / (be - bs);
}

// Whether the click over f .. l, just rebuilt by Refitted (in s.rebuilt), is
// taller than the music of its block: somewhere it departs from the rebuilt
// music by more than the block's root mean square. Only damage as loud as the
// music itself draws the block's model towards itself.
bool Towers(const ChannelScratch& s, size_t block, int32_t f, int32_t l) {
    const int32_t from = std::max(0, f - (static_cast<int32_t>(s.clean.size()) - 1));
    double peak = 0;
    for (int32_t i = f; i <= l; ++i) peak = std::max(peak, std::abs(s.x[i] - s.rebuilt[i - from]));
    return peak * peak > BlockPower(s, block);
}

// How far the samples of f .. l depart at most from the music the model a
// rebuilds across them (into s.rebuilt), those at full scale passed over
// where belowRail; -1 where the system is singular.
double PeakDeparture(ChannelScratch& s, const ArCoefficients& a, int32_t f, int32_t l, bool belowRail) {
    const int p = static_cast<int>(a.size()) - 1;
    const int32_t n = static_cast<int32_t>(s.x.size());
    const int32_t from = std::max(0, f - p), to = std::min(n - 1, l + p);
    s.rebuilt.assign(s.x.begin() + from, s.x.begin() + to + 1);
    if (!ArInterpolate(s.rebuilt, f - from, l - from, a, s.ar)) return -1;
    double peak = 0;
    for (int32_t i = f; i <= l; ++i)
        if (!belowRail || Rail(s.x[i]) == 0) peak = std::max(peak, std::abs(s.x[i] - s.rebuilt[i - from]));
    return peak;
}

// Whether the span f .. l rebuilt by the block's model (loaded into s.a)
// departs somewhere from the samples there by more than ModelTowering times
// the block's root mean square: a displacement that towers over the music.
bool Towering(ChannelScratch& s, size_t block, int32_t f, int32_t l) {
    const double peak = PeakDeparture(s, s.a, f, l, false);
    return peak >= 0 && peak * peak > ModelTowering * ModelTowering * BlockPower(s, block);
}

} // namespace

// Whether the click over f .. l, which holds samples at full scale, is damage
// that drove the wave there rather than a crest of the music cut off there. A
// crest lies on the music's course up to the rail and leaves it only beyond:
// its runs at full scale rebuilt from all the other samples by the block's
// model (see FreeRails) leave errors of the music's size. Damage lies off that
// course below the rail too, in its rise and fall: more than ModelRailLeft
// error variances a sample are left, and its samples below the rail depart
// from the music rebuilt across the click and its runs (by the repair's model,
// from the samples on both sides) by more than ModelRailTower times the
// block's root mean square.
bool DrivenToRail(ChannelScratch& s, size_t block, int32_t f, int32_t l) {
    const double variance = s.spreads[block] * s.spreads[block];
    const Freed freed = FreeRails(s, s.a, f, l);
    if (freed.Left < 0 || freed.Left <= ModelRailLeft * variance * freed.Samples) return false;
    const int32_t n = static_cast<int32_t>(s.x.size());
    int32_t uf = f, ul = l; // the click with the runs it reaches into
    while (uf > 0 && Rail(s.x[uf - 1]) != 0) --uf;
    while (ul < n - 1 && Rail(s.x[ul + 1]) != 0) ++ul;
    double unused = 0;
    if (RepairModel(s, uf, ul, unused) == 0) return false;
    const double peak = PeakDeparture(s, s.repair, uf, ul, true);
    return peak >= 0 && peak * peak > ModelRailTower * ModelRailTower * BlockPower(s, block);
}

namespace {

// The click that the span of span.Length() samples from t finds in channel
// ch, grown and refined within lo .. hi (indexes into the buffer); false where
// it is no damage. Its strength is judged by the block's model and, where
// that finds it too weak, by that model fitted without the block's
// candidates and the span (see Refitted), where it is taller than the
// music (see Towers): a pop many times the music's height draws its block's
// model towards itself, which then predicts it nearly as well as the music. A smooth span must also be no
// jump over its extent (see LastingStep, not carried on): a rounded step of the music's own wave is what it
// would take for a pop, which leaves the music where it was going. A span
// within ModelOrder samples of full scale must be damage driven there (see
// DrivenToRail): the model cannot predict a clipped crest's flat top either.
// A span over a candidate of the errors that was turned down (overRejected)
// must tower over the music (see Towering) whatever its isolation: that
// candidate is a sign of the music changing there, which music rarely does
// by more than twice its own height. Nor may it lie within ModelOrder
// samples of full scale, where loud music cut off at its crests towers over
// the model's rebuilding of it, and the candidate turned down there was
// judged with the crest in view.
bool SpanClick(const DeclickParams& p, ChannelScratch& s, SpanReduction& span, int32_t first, int32_t t,
               int32_t lo, int32_t hi, int ch, bool overRejected, Glitch& g) {
    const int length = span.Length();
    const bool smooth = span.Freedom() < length;
    const bool railed = AtFullScale(s, t - ModelOrder, t + length - 1 + ModelOrder);
    const size_t block = ModelAt(s, t);
    if (block >= s.ends.size()) return false;
    if (!span.Fit(s.a, length, smooth ? span.Freedom() : 0)) return false;
    // Its fall must stand far out of those of the music's spans around it;
    // less far where it towers over the music, which music's spans rarely do.
    const Isolation isolation = IsolatedFall(s, s.a, span, t, railed);
    const double fall = isolation.Fall;
    if (fall <= 0 || (overRejected && (railed || !Towering(s, block, t, t + length - 1))) ||
        (isolation.Around > fall / ModelSpanContrast &&
         (isolation.Around > fall / ModelTowerContrast || !Towering(s, block, t, t + length - 1))))
        return false;
    const double threshold = SpanThreshold(p, span.Freedom());
    const int32_t grow = std::max(1, p.RepairWidth / 2), n = static_cast<int32_t>(s.x.size());
    int32_t f = std::max(0, t - grow), l = std::min(n - 1, t + length - 1 + grow);
    if (f < lo || l > hi) return false;
    if (l - f + 1 <= ModelRefined) Refine(s, s.a, s.spreads[block] * s.spreads[block], lo, hi, f, l);
    const auto weak = [&](const Strength& strength) {
        return !std::isfinite(strength.PerDamaged) || strength.PerDamaged < ModelSpanConfirm * threshold ||
               strength.PerRebuilt < ModelDense;
    };
    if (weak(Rebuilding(s, s.a, f, l, 1)) &&
        (weak(Refitted(s, block, first, f, l, 1)) || !Towers(s, block, f, l)))
        return false;
    const Levels levels = LevelsAround(s, f, l, s.magnitudes);
    const double local = MedianToDeviation * std::max(levels.Before, levels.After);
    if (fall <= threshold * local * local || Onset(s, f, l) || !Unchanged(s, ModelOrder, f, l) ||
        (smooth && LastingStep(s, ModelOrder, f, l, 0)) || (railed && !DrivenToRail(s, block, f, l)))
        return false;
    g.Channel = static_cast<uint8_t>(ch);
    g.Upward = UpwardOf(s, f, l);
    g.First = f;
    g.Last = l;
    return true;
}

} // namespace

// The clicks the span statistics find in channel ch where the errors found
// none that stands (see FindModelClicks), added to out in order: of each run
// of flagged spans, the strongest span free in each sample, else the
// strongest smooth span, whose fall the music's own spans, rarely smooth,
// come far closer to in the free statistic.
void SpanClicks(const DeclickParams& p, ChannelScratch& s, int32_t first, int32_t n, int ch,
                const MusicAround& music, RepeatScratch& repeat, std::vector<Glitch>& out) {
    const size_t found = out.size();
    // The candidates of the errors that stand: kept, or changed ones the
    // other channel may keep yet (see TakeChanged). One turned down was judged
    // over the few samples its errors flagged, which in dense, loud music are
    // often the first of a longer pop whose rest the model predicts, and so
    // looked like a note struck; the spans over it weigh the damage whole.
    const auto standing = [&](size_t k) {
        return s.candidates[k].Kept || std::binary_search(s.changed.begin(), s.changed.end(), k);
    };
    size_t next = 0;   // the first candidate of the errors not before the run
    size_t before = 0; // one past the last standing candidate before the run
    size_t after = 0;  // the first standing candidate not before it
    for (int32_t i = 0; i < n; ++i) {
        if (!s.spanned[i]) continue;
        int32_t end = i, t = -1, u = -1;
        for (; end < n && s.spanned[end]; ++end) {
            if (s.spanLength[end] && (t < 0 || s.spanRatio[end] > s.spanRatio[t])) t = end;
            if (s.smoothKind[end] && (u < 0 || s.smoothRatio[end] > s.smoothRatio[u])) u = end;
        }
        const int32_t runFirst = i;
        i = end;
        while (next < s.candidates.size() && s.candidates[next].Click.Last - first < runFirst) {
            if (standing(next)) before = next + 1;
            ++next;
        }
        after = std::max(after, next);
        while (after < s.candidates.size() && !standing(after)) ++after;
        if (after < s.candidates.size() && s.candidates[after].Click.First - first < end) continue;
        const bool overRejected = next < s.candidates.size() && s.candidates[next].Click.First - first < end;
        // Clear of the clicks beside it, those of the errors and the last one found here.
        int32_t lo = before > 0 ? s.candidates[before - 1].Click.Last - first + 1 : 0;
        if (out.size() > found) lo = std::max(lo, out.back().Last - first + 1);
        const int32_t hi = after < s.candidates.size() ? s.candidates[after].Click.First - first - 1 : n - 1;
        Glitch g;
        if ((t >= 0 && SpanClick(p, s, s.spans[std::countr_zero(static_cast<unsigned>(s.spanLength[t]))],
                                 first, t, lo, hi, ch, overRejected, g)) ||
            (u >= 0 &&
             SpanClick(p, s, s.smooth[s.smoothKind[u] - 1], first, u, lo, hi, ch, overRejected, g))) {
            g.First += first;
            g.Last += first;
            if (!RepeatedInMusic(music, ch, ModelOrder, g.First, g.Last, p.RelAmplitude / 100.0, repeat))
                out.push_back(g);
        }
    }
    MergeByFirst(out, found);
}

} // namespace vornel::model
