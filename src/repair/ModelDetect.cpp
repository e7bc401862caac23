#include "repair/ModelDetect.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <limits>

#include "repair/ArModel.h"
#include "repair/ModelRepeat.h"
#include "repair/Rebuild.h"
#include "repair/Selection.h"

namespace vornel {

namespace {

// The span lengths tested: 1, 2, 4, ... ModelLongestSpan.
constexpr int SpanLengths = std::bit_width(static_cast<unsigned>(ModelLongestSpan));
// The widths of the smooth spans tested, each of which takes in a rounded
// displacement (a pop: the stylus thrown and falling back) of about its width.
constexpr int SmoothWidths[] = {4, 6, 8, 12, 16, 24, 32};

// The working arrays of one channel's search, kept between calls so that a
// thread that searches buffer after buffer allocates only at first.
struct ChannelScratch {
    std::vector<double> x, e, back, magnitudes, rebuilt;
    std::vector<double> unchanged; // the squared errors around a click as it is (see Refine)
    // The music on each side of a click run on across it by the model (see LastingStep).
    std::vector<double> ahead, behind;
    // Per sample and direction (forward, backward): 2 beyond the threshold,
    // 1 beyond the lower threshold that only carries a click on, else 0.
    std::vector<uint8_t> forward, backward;
    // Per sample, the forward error and the threshold of the block that judges it.
    std::vector<double> judged, thresholds;
    std::vector<uint8_t> joint; // flagged only on the evidence of both channels together
    std::vector<double> rhos;   // per block, the correlation of the two channels' errors
    // The span statistic: the interpolation errors, the samples inside a
    // span beyond its threshold, and for each first sample of such a span
    // the length of its strongest and how far that passed its threshold.
    std::vector<double> d, spanRatio, smoothRatio, energy, longestFalls;
    std::vector<uint8_t> spanned, spanLength, smoothKind;
    SpanReduction spans[SpanLengths];
    // The smooth spans' statistics, one for each of SmoothWidths, and for each
    // first sample of one beyond its threshold, the strongest's ratio and index + 1.
    SpanReduction smooth[std::size(SmoothWidths)];
    ArCoefficients a, before, after; // the block's model, and those beside a click
    ArCoefficients repair;           // the model a click's repair rebuilds it with
    ArCoefficients clean;            // the block's model refitted without the candidates (see Refitted)
    std::vector<std::span<const double>> stretches; // the samples it is fitted to
    std::vector<double> errors;                     // their error sizes
    ArWork ar;
    // Each block's model, ModelOrder + 1 coefficients a block (unused ones
    // 0), and the first sample after those it judges.
    std::vector<double> models, spreads;
    std::vector<int32_t> ends, starts; // and each block's first sample
    // The clicks found before the model judges them, with the number of
    // samples flagged in each, and the model's judgement of each.
    struct Candidate {
        Glitch Click;
        int32_t Damaged;
        bool Joint;          // found on the evidence of both channels together
        bool Judged = false; // by a block's model (see Rebuilding)
        bool Kept = false;   // as a click of its own channel
        bool Sure = false;   // damage even where the music changes
        bool Music = false;  // not sure, and the music changes there (see MusicChanges)
        bool Shared = false; // kept, then dropped as a sound both channels carry (see DropShared)
        double Taken = 0;    // the squared error rebuilding it takes away, in errors of the size it leaves
    };
    std::vector<Candidate> candidates;
    // Of those (their indexes), the ones judged damage but for the tests of
    // a change of the music or, sure, for standing out of the music around
    // them, and the ones kept as clicks (see TakeChanged).
    std::vector<uint32_t> changed, kept;

    // Room for a buffer of n samples.
    void Reserve(int32_t n) {
        for (auto* v : {&x, &e, &back, &magnitudes, &rebuilt, &unchanged, &d, &spanRatio, &smoothRatio,
                        &ahead, &behind})
            v->reserve(n);
        energy.reserve(ModelBlock + 1);
        longestFalls.reserve(ModelBlock + 1);
        for (auto* v : {&forward, &backward, &spanned, &spanLength, &smoothKind, &joint}) v->reserve(n);
        judged.reserve(n);
        thresholds.reserve(n);
        for (int k = 0; k < SpanLengths; ++k) spans[k].Fit({1.0}, 1 << k);
        for (size_t k = 0; k < std::size(SmoothWidths); ++k)
            smooth[k].Fit({1.0}, SmoothWidths[k], ModelSmoothShapes);
        for (auto* v : {&a, &before, &after}) v->reserve(ModelOrder + 1);
        ar.Reserve(ModelBlock, ModelOrder, ModelBlock);
        // and the repair's models that move the edges of kept clicks (ReachTails), as the
        // repair's own storage does for clicks of up to RebuildReservedGap samples
        const int32_t gap = std::min(n, RebuildReservedGap);
        ar.Reserve(std::min(n, 2 * ArContext(gap)), ArHighestOrder, gap + 2 * ModelTailReach);
        repair.reserve(ArHighestOrder + 1);
        const size_t blocks = n / (ModelBlock - ModelOverlap) + 2;
        models.reserve(blocks * (ModelOrder + 1));
        ends.reserve(blocks);
        starts.reserve(blocks);
        clean.reserve(ModelOrder + 1);
        stretches.reserve(ModelBlock);
        spreads.reserve(blocks);
        rhos.reserve(blocks);
        candidates.reserve(n / 2);
        changed.reserve(n / 2);
        kept.reserve(n / 2);
        errors.reserve(ModelSides);
    }
};

// A median size of errors times this is their standard deviation, were they
// normally distributed.
constexpr double MedianToDeviation = 1.4826;

// The median of sizes (reordered), at least the quantisation noise's.
double MedianSize(std::vector<double>& sizes) {
    if (sizes.empty()) return 0.5;
    return std::max(NthSize(sizes, sizes.size() / 2), 0.5);
}

// How far the errors z0 and z1 of the two channels at one moment, each in
// thresholds of its own channel, depart from what the music the channels
// share explains, when the two channels' errors correlate by rho: the pair
// along the minor axis of their spread, in thresholds of the spread there,
// squared. Music common to both channels moves their errors together; damage
// on one channel, or of different heights or shapes on the two, departs from
// that and stands out of a far smaller spread where the channels correlate.
double Departure(double z0, double z1, double rho) {
    return rho >= 0 ? (z0 - z1) * (z0 - z1) / (2 * (1 - rho)) : (z0 + z1) * (z0 + z1) / (2 * (1 + rho));
}

// The fall in error a span of length samples must pass, in error variances.
double SpanThreshold(const DeclickParams& p, int length) {
    const double t = p.RelAmplitude / 100.0;
    return t * t + length - 1;
}

// The step between the spans of a length tested: a quarter of a span free in
// each sample, an eighth of a smooth span, whose shapes must lie on the
// damage to take it in.
constexpr int SpanStep(int length, bool smooth) {
    return std::max(1, length / (smooth ? 8 : 4));
}

int SpanStep(const SpanReduction& span) {
    return SpanStep(span.Length(), span.Freedom() < span.Length());
}

// Flags the spans of samples starting in from .. to - 1 (and ending before
// end) whose fall in error under the model a passes their threshold in the
// error variance: the spans free in each sample and the smooth spans, each
// kind keeping for every first sample its strongest. Rebuilding a span
// cannot take away more than the squared errors it enters, so only spans
// whose errors hold that much are weighed.
void FlagSpans(const DeclickParams& p, ChannelScratch& s, const ArCoefficients& a, double variance,
               int32_t from, int32_t to, int32_t end) {
    const int order = static_cast<int>(a.size()) - 1;
    std::vector<double>& sums = s.energy; // of the squared errors from `from` on
    sums.resize(std::max(0, end + order - from) + 1);
    sums[0] = 0;
    for (int32_t i = from; i < end + order; ++i) sums[i - from + 1] = sums[i - from] + s.e[i] * s.e[i];
    // Nor can a span take away more than a longer one that holds it, free
    // in each of its samples: the longest spans' falls, weighed first (by
    // the step of theirs from `from`; infinite where not known), bound
    // those of the shorter spans and the smooth spans they hold, which are
    // weighed only where that bound does not keep them under their
    // threshold (with room for the rounding of both falls).
    constexpr int longest = ModelLongestSpan;
    constexpr int32_t step = SpanStep(longest, false);
    std::vector<double>& falls = s.longestFalls;
    falls.assign(std::max(0, to - from) / step + 1, INFINITY);
    SpanReduction& outer = s.spans[SpanLengths - 1];
    bool outerFitted = false;
    for (int32_t t = from; t < to && t + longest <= end; t += step) {
        const double energy = sums[t + longest + order - from] - sums[t - from];
        if (energy <= SpanThreshold(p, longest) * variance) {
            falls[(t - from) / step] = energy;
            continue;
        }
        if (!outerFitted && !(outerFitted = outer.Fit(a, longest))) break;
        falls[(t - from) / step] = outer.At(s.d, t);
    }
    const auto bound = [&](int32_t t, int length) {
        double most = INFINITY;
        const int32_t lo = std::max(0, t + length - longest - from + step - 1) / step;
        for (int32_t j = lo; j <= (t - from) / step; ++j) most = std::min(most, falls[j]);
        return most;
    };
    const auto flag = [&](SpanReduction& span, int length, int shapes, std::vector<double>& ratios,
                          std::vector<uint8_t>& kinds, uint8_t kind) {
        const double limit = SpanThreshold(p, shapes > 0 ? shapes : length) * variance;
        const bool outermost = shapes == 0 && length == longest;
        const int32_t stride = SpanStep(length, shapes > 0);
        bool fitted = false;
        for (int32_t t = from; t < to && t + length <= end; t += stride) {
            if (sums[t + length + order - from] - sums[t - from] <= limit) continue;
            double fall;
            if (outermost) {
                if (!outerFitted) break;
                fall = falls[(t - from) / step];
            } else {
                if (length <= longest && bound(t, length) < limit * (1 - 1e-3)) continue;
                if (!fitted && !(fitted = span.Fit(a, length, shapes))) break;
                fall = span.At(s.d, t);
            }
            const double ratio = fall / limit;
            if (ratio <= 1) continue;
            std::fill_n(s.spanned.begin() + t, length, 1);
            if (ratio > ratios[t]) ratios[t] = ratio, kinds[t] = kind;
        }
    };
    for (int k = 0; k < SpanLengths; ++k)
        flag(s.spans[k], 1 << k, 0, s.spanRatio, s.spanLength, static_cast<uint8_t>(1 << k));
    for (size_t k = 0; k < std::size(SmoothWidths); ++k)
        flag(s.smooth[k], SmoothWidths[k], ModelSmoothShapes, s.smoothRatio, s.smoothKind,
             static_cast<uint8_t>(k + 1));
}

double ErrorAt(std::span<const double> x, int32_t i, int32_t from, const ArCoefficients& a) {
    const int top = std::min<int32_t>(static_cast<int>(a.size()) - 1, i - from);
    double sum = x[i];
    for (int k = 1; k <= top; ++k) sum += a[k] * x[i - k];
    return sum;
}

// The backward prediction error of x[i] by the model a, from the samples after it.
double BackwardErrorAt(std::span<const double> x, int32_t i, const ArCoefficients& a) {
    double sum = x[i];
    for (int k = 1; k < static_cast<int>(a.size()); ++k) sum += a[k] * x[i + k];
    return sum;
}

// The clicks of list from own on, in order, merged among those before own.
void MergeByFirst(std::vector<Glitch>& list, size_t own) {
    std::inplace_merge(list.begin(), list.begin() + static_cast<ptrdiff_t>(own), list.end(),
                       [](const Glitch& a, const Glitch& b) { return a.First < b.First; });
}

// The side of full scale a sample lies at: 1 at the top, -1 at the bottom, else 0.
int Rail(double v) {
    return v >= std::numeric_limits<int16_t>::max() ? 1 : v <= std::numeric_limits<int16_t>::min() ? -1 : 0;
}

// Whether a click over f .. l points up: the sign of its largest forward error.
uint8_t UpwardOf(const ChannelScratch& s, int32_t f, int32_t l) {
    int32_t peak = f;
    for (int32_t j = f; j <= l; ++j)
        if (std::abs(s.e[j]) > std::abs(s.e[peak])) peak = j;
    return s.e[peak] > 0 ? 1 : 0;
}

// The block that judges sample i, its model loaded into s.a; the number of
// blocks where no block judges it.
size_t ModelAt(ChannelScratch& s, int32_t i) {
    constexpr size_t stride = ModelOrder + 1;
    const size_t block = std::upper_bound(s.ends.begin(), s.ends.end(), i) - s.ends.begin();
    if (block < s.ends.size())
        s.a.assign(s.models.begin() + block * stride, s.models.begin() + (block + 1) * stride);
    return block;
}

uint8_t Flag(double error, double threshold, double lower) {
    const double m = std::abs(error);
    return m > threshold ? 2 : m > lower ? 1 : 0;
}

// Flags the samples of one channel by the forward and the backward
// prediction errors of each block's model. A click at n raises the forward
// error from n on and the backward error up to n, so the damaged samples are
// where both are raised.
void FlagChannel(const DeclickParams& p, const int16_t* buffer, int32_t n, int ch, ChannelScratch& s) {
    s.x.resize(n);
    for (auto* v : {&s.e, &s.back, &s.d, &s.spanRatio, &s.smoothRatio, &s.judged}) v->assign(n, 0.0);
    for (auto* v : {&s.forward, &s.backward, &s.spanned, &s.spanLength, &s.smoothKind, &s.joint})
        v->assign(n, 0);
    s.thresholds.assign(n, INFINITY);
    s.models.clear();
    s.spreads.clear();
    s.ends.clear();
    s.starts.clear();
    for (int32_t i = 0; i < n; ++i) s.x[i] = buffer[2 * static_cast<size_t>(i) + ch];
    const int32_t hop = ModelBlock - ModelOverlap, margin = ModelOverlap / 2;
    const double factor = p.RelAmplitude / 100.0 * MedianToDeviation;
    for (int32_t bs = 0;; bs += hop) {
        const int32_t be = std::min(bs + ModelBlock, n); // exclusive
        const int32_t len = be - bs;
        const int order = std::min<int32_t>(ModelOrder, len / 4);
        if (order >= 1) {
            BurgFit(std::span<const double>(s.x.data() + bs, len), order, s.a, s.ar);
            const ArCoefficients& a = s.a;
            // The forward errors inside the block, with the samples before it as history.
            const int32_t history = std::max(bs, order); // the first sample with order before it
            for (int32_t i = bs; i < history; ++i) s.e[i] = ErrorAt(s.x, i, 0, a);
            ForwardErrors(s.x, a, history, be, s.e.data());
            s.magnitudes.clear();
            for (int32_t i = history; i < be; ++i) s.magnitudes.push_back(std::abs(s.e[i]));
            const double spread = MedianSize(s.magnitudes);
            const double threshold = factor * spread, lower = threshold * ModelCarryOn;
            // Each sample is judged by the block it lies in the middle of;
            // the first and last samples of the buffer have too little history.
            const int32_t from = bs == 0 ? order : bs + margin;
            const int32_t to = be == n ? n - order : be - margin;
            BackwardErrors(s.x, a, from, to, s.back.data());
            for (int32_t i = from; i < to; ++i) {
                s.judged[i] = s.e[i];
                s.thresholds[i] = threshold;
                s.forward[i] = Flag(s.e[i], threshold, lower);
                s.backward[i] = Flag(s.back[i], threshold, lower);
            }
            // The interpolation errors need the forward errors p samples on.
            InterpolationError(std::span<const double>(s.e.data() + from, be - from), a,
                               std::span<double>(s.d.data() + from, be - from));
            const double deviation = MedianToDeviation * spread;
            if (be - order > from) FlagSpans(p, s, a, deviation * deviation, from, to, be - order);
            s.spreads.push_back(deviation);
            s.models.insert(s.models.end(), a.begin(), a.end());
            s.models.resize(s.models.size() + ModelOrder + 1 - a.size(), 0.0);
            s.ends.push_back(to);
            s.starts.push_back(bs);
        }
        if (be == n) break;
    }
}

// The squared prediction errors of from .. to with f .. l rebuilt by AR
// interpolation; -1 when the system is singular. Given the squared errors of
// from .. to as the samples are (unchanged), only those the rebuilt samples
// enter are taken afresh.
double LeftAfterRebuild(ChannelScratch& s, const ArCoefficients& a, int32_t f, int32_t l, int32_t from,
                        int32_t to, const double* unchanged = nullptr) {
    const int p = static_cast<int>(a.size()) - 1;
    const int32_t start = std::max(0, from - p);
    s.rebuilt.assign(s.x.begin() + start, s.x.begin() + to + 1);
    if (!ArInterpolate(s.rebuilt, f - start, l - start, a, s.ar)) return -1;
    double left = 0;
    for (int32_t i = from; i <= to; ++i) {
        if (unchanged && (i < f || i > l + p)) {
            left += unchanged[i - from];
            continue;
        }
        const double r = ErrorAt(s.rebuilt, i - start, 0, a);
        left += r * r;
    }
    return left;
}

// Moves the end and then the start of the click over f .. l out by up to
// `out` samples in steps of ModelReachStep (within lo .. hi), or in by up to
// `in` in steps of ModelShrinkStep, to where the squared prediction error
// left around it after rebuilding, plus ModelGrowth times the error variance
// per sample rebuilt, is least: the damage that the detector's threshold
// missed at the click's edges (a bump's tail, the end of a step) is taken in,
// and music that needs no rebuilding is left as it is.
void Refine(ChannelScratch& s, const ArCoefficients& a, double variance, int32_t lo, int32_t hi, int32_t& f,
            int32_t& l, int32_t in = 0, int32_t out = ModelReach) {
    const int p = static_cast<int>(a.size()) - 1;
    const int32_t from = std::max(lo, f - out), to = std::min(hi, l + out + p);
    std::vector<double>& unchanged = s.unchanged;
    unchanged.resize(std::max(0, to - from + 1));
    for (int32_t i = from; i <= to; ++i) {
        const double r = ErrorAt(s.x, i, 0, a);
        unchanged[i - from] = r * r;
    }
    const auto cost = [&](int32_t first, int32_t last) {
        const double left = LeftAfterRebuild(s, a, first, last, from, to, unchanged.data());
        return left < 0 ? INFINITY : left + ModelGrowth * variance * (last - first + 1);
    };
    double best = cost(f, l);
    const int32_t f0 = f, l0 = l;
    for (int32_t end = l0 + ModelReachStep; end <= std::min(hi, l0 + out); end += ModelReachStep)
        if (const double c = cost(f0, end); c < best) best = c, l = end;
    for (int32_t end = l0 - ModelShrinkStep; end >= std::max(f0, l0 - in); end -= ModelShrinkStep)
        if (const double c = cost(f0, end); c < best) best = c, l = end;
    for (int32_t start = f0 - ModelReachStep; start >= std::max(lo, f0 - out); start -= ModelReachStep)
        if (const double c = cost(start, l); c < best) best = c, f = start;
    for (int32_t start = f0 + ModelShrinkStep; start <= std::min(l, f0 + in); start += ModelShrinkStep)
        if (const double c = cost(start, l); c < best) best = c, f = start;
}

// Moves the edges of the kept click over f .. l once more as Refine does,
// judged by the model its repair rebuilds it with: of order ArOrder, fitted
// to the ArContext samples on each side, its error variance the mean square
// of its errors there. So high an order carries the music across the gap
// far more closely than the block's model, and as closely holds it to the
// samples beside the gap: a step's fading tail left there, under the block
// model's notice, throws the rebuilt samples far off, where the repair's
// model sees it plainly; and every sample of music rebuilt with the damage
// is rebuilt less well than the music was. So the edges of a click of up to
// ModelRefined samples move out as in Refine, by up to ModelTailReach
// samples (the tail of a long step found by its onset alone outlasts
// ModelReach), those of a longer click by up to ModelLongReach (a burst
// found as one run has only its quiet edges left beyond it), and those of
// every click move in by up to `grow` samples, the margin added around its
// damage.
void ReachTails(ChannelScratch& s, int32_t grow, int32_t lo, int32_t hi, int32_t& f, int32_t& l) {
    const int32_t n = static_cast<int32_t>(s.x.size()), context = ArContext(l - f + 1);
    const int32_t before = std::max(0, f - context), after = std::min(n - 1, l + context);
    const std::span<const double> sides[] = {{s.x.data() + before, static_cast<size_t>(f - before)},
                                             {s.x.data() + l + 1, static_cast<size_t>(after - l)}};
    const int p = std::min<int32_t>(ArOrder(l - f + 1), (f - before + after - l) / 2);
    if (p < 1) return;
    ArCoefficients& a = s.repair;
    BurgFit(sides, p, a, s.ar);
    double sum = 0;
    size_t count = 0;
    for (const std::span<const double> side : sides)
        for (size_t i = p; i < side.size(); ++i, ++count) {
            const double e = ErrorAt(side, static_cast<int32_t>(i), 0, a);
            sum += e * e;
        }
    if (count == 0) return;
    const int32_t out = l - f + 1 <= ModelRefined ? ModelTailReach : ModelLongReach;
    Refine(s, a, std::max(sum / static_cast<double>(count), 0.25), lo, hi, f, l, grow, out);
}

// How well the model a explains the click over f .. l, of which `damaged`
// samples were flagged, as damage laid over the music: rebuilt from the
// samples on both sides by AR interpolation, how many times as much squared
// prediction error the click takes away as is left per error in the errors
// the rebuilt samples enter (from f to p samples after l), in all, per damaged
// sample and per sample rebuilt. Damage leaves the music going on as before, so
// little is left; an onset (a note or a drum struck) is a change the model
// cannot bridge, and leaves its error in the samples that follow. Infinite
// where it cannot be judged (no samples after it, a singular system).
struct Strength {
    double Taken = INFINITY, PerDamaged = INFINITY, PerRebuilt = INFINITY;
};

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

// The median size of the prediction errors of x[from .. to) by the model a,
// forwards (each sample from the p before it) or backwards (from the p after).
double MedianError(ChannelScratch& s, const ArCoefficients& a, int32_t from, int32_t to, bool forwards) {
    s.errors.clear();
    for (int32_t i = from; i < to; ++i)
        s.errors.push_back(std::abs(forwards ? ErrorAt(s.x, i, 0, a) : BackwardErrorAt(s.x, i, a)));
    return MedianSize(s.errors);
}

// How the music goes on across the click over f .. l: a model fitted to the
// ModelSides samples before the click predicts those after it (from p on,
// where the click no longer enters the errors) with errors of a median size
// Ahead times those it makes on its own samples, and a model of the samples
// after it predicts those before it backwards with errors Back times its
// own. A note or a drum struck there, or a sound that stops, changes the
// music's model or the strength of its excitation; damage does neither. Near
// the buffer's ends, where the samples are too few, both are 1.
struct Change {
    double Ahead = 1, Back = 1;
};

Change MusicChange(ChannelScratch& s, int p, int32_t f, int32_t l) {
    const int32_t n = static_cast<int32_t>(s.x.size()), before = f - ModelSides, after = l + p + 1;
    if (before < 0 || after + ModelSides > n) return {};
    BurgFit(std::span<const double>(s.x.data() + before, ModelSides), p, s.before, s.ar);
    BurgFit(std::span<const double>(s.x.data() + after, ModelSides), p, s.after, s.ar);
    const int32_t end = after + ModelSides;
    return {MedianError(s, s.before, after + p, end, true) / MedianError(s, s.before, before + p, f, true),
            MedianError(s, s.after, before, f - p, false) / MedianError(s, s.after, after, end - p, false)};
}

// Whether the music goes on after the click over f .. l as it went before:
// neither model predicts across it more than ModelChange times worse.
bool Unchanged(ChannelScratch& s, int p, int32_t f, int32_t l) {
    const Change change = MusicChange(s, p, f, l);
    return change.Ahead <= ModelChange && change.Back <= ModelChange;
}

// Whether the click over f .. l is a lasting change of the music's level
// (a synthesiser's wave that jumps and runs on from there) rather than
// damage, which ends and leaves the music where it was going. The music
// before the click is run on across it by a model of the ModelSides samples
// before it (predicted without errors), and the music after it run back by
// a model of those after; where the click's samples are the one up to some
// sample and the other from there on, with ModelStepFit times less squared
// error than they are either one alone, they are the music jumping there.
// So it must be over the extent and over the extent carried on by 16, 32,
// ... ModelStepReach samples: once the stretch takes in the end of a
// step-shaped click that fades within it, the music after is where the
// music before was going and the click's samples are neither. Where the
// buffer holds too few samples around it, it is no such step.
bool LastingStep(ChannelScratch& s, int p, int32_t f, int32_t l, int32_t carried = ModelStepReach) {
    const int32_t n = static_cast<int32_t>(s.x.size()), reach = l + carried;
    if (f - ModelSides < 0 || reach + ModelSides >= n) return false;
    BurgFit(std::span<const double>(s.x.data() + f - ModelSides, ModelSides), p, s.before, s.ar);
    BurgFit(std::span<const double>(s.x.data() + reach + 1, ModelSides), p, s.after, s.ar);
    // The music before run on to the end of the longest stretch.
    std::vector<double>& ahead = s.ahead;
    ahead.assign(s.x.begin() + (f - p), s.x.begin() + reach + 1);
    for (int32_t i = p; i < static_cast<int32_t>(ahead.size()); ++i) {
        double v = 0;
        for (int k = 1; k <= p; ++k) v -= s.before[k] * ahead[i - k];
        ahead[i] = v;
    }
    std::vector<double>& behind = s.behind;
    for (int32_t last = l; last <= reach; last += ModelStepReach / 4) {
        // The music after the stretch run back across it.
        behind.assign(s.x.begin() + f, s.x.begin() + last + p + 1);
        for (int32_t i = last - f; i >= 0; --i) {
            double v = 0;
            for (int k = 1; k <= p; ++k) v -= s.after[k] * behind[i + k];
            behind[i] = v;
        }
        const auto off = [&](double music, int32_t i) { return (s.x[i] - music) * (s.x[i] - music); };
        double before = 0, after = 0; // the stretch as the one and as the other
        for (int32_t i = f; i <= last; ++i)
            before += off(ahead[i - f + p], i), after += off(behind[i - f], i);
        // The best sample to jump at, from the one alone to the other alone.
        double jumped = after, best = after;
        for (int32_t i = f; i <= last; ++i) {
            jumped += off(ahead[i - f + p], i) - off(behind[i - f], i);
            best = std::min(best, jumped);
        }
        if (ModelStepFit * best >= std::min(before, after)) return false;
    }
    return true;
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
    constexpr double top = std::numeric_limits<int16_t>::max(), bottom = std::numeric_limits<int16_t>::min();
    const auto rail = [&](int32_t i) { return Rail(s.x[i]); };
    bool any = false;
    for (int32_t i = f; i <= l && !any; ++i) any = rail(i) != 0;
    if (!any) return false;
    const int p = static_cast<int>(a.size()) - 1;
    const int32_t n = static_cast<int32_t>(s.x.size());
    const int32_t from = std::max(0, f - p), to = std::min(n - 1, l + p);
    s.rebuilt.assign(s.x.begin() + from, s.x.begin() + to + 1);
    double beyond = 0;
    for (int32_t i = f; i <= l;) {
        const int sign = rail(i);
        if (sign == 0) {
            ++i;
            continue;
        }
        int32_t j = i;
        while (j < to && rail(j + 1) == sign) ++j;
        while (i > from && rail(i - 1) == sign) --i; // a run that starts before the click
        if (!ArInterpolate(s.rebuilt, i - from, j - from, a, s.ar)) return false;
        for (int32_t k = i; k <= j; ++k)
            beyond += sign > 0 ? s.rebuilt[k - from] - top : bottom - s.rebuilt[k - from];
        i = j + 1;
    }
    if (beyond <= 0) return false;
    double left = 0;
    for (int32_t i = f; i <= to; ++i) {
        const double r = ErrorAt(s.rebuilt, i - from, 0, a);
        left += r * r;
    }
    return left <= ModelClipped * variance * (to - f + 1);
}

// The error level of the samples first .. last of errors (clipped to the
// buffer): their median size, at least the quantisation noise's.
double LocalLevel(const std::vector<double>& errors, int32_t first, int32_t last,
                  std::vector<double>& sizes) {
    first = std::max(first, 0);
    last = std::min(last, static_cast<int32_t>(errors.size()) - 1);
    sizes.clear();
    for (int32_t i = first; i <= last; ++i) sizes.push_back(std::abs(errors[i]));
    return MedianSize(sizes);
}

// The error levels just around the click over f .. l of channel c, which do
// not see it: of the forward errors over ModelLocalSpan samples before it and
// of the backward errors over as many after it.
struct Levels {
    double Before, After;
};

Levels LevelsAround(const ChannelScratch& c, int32_t f, int32_t l, std::vector<double>& sizes) {
    const double before = LocalLevel(c.e, f - ModelLocalSpan, f - 1, sizes);
    return {before, LocalLevel(c.back, l + 1, l + ModelLocalSpan, sizes)};
}

// Whether music starts at the click over f .. l of channel s: a drum or a
// note struck there rings on and raises the error level after it to more
// than ModelOnsetRise times the level before it, or to more than
// ModelOnsetSigns times where the model of the music before it also
// predicts the music after it that many times worse (see MusicChange): the
// two signs of a change of the music at once.
bool Onset(ChannelScratch& s, int32_t f, int32_t l) {
    const Levels levels = LevelsAround(s, f, l, s.magnitudes);
    if (levels.After > ModelOnsetRise * levels.Before) return true;
    return levels.After > ModelOnsetSigns * levels.Before &&
           MusicChange(s, ModelOrder, f, l).Ahead > ModelOnsetSigns;
}

// Whether either sign of music that starts at the click over f .. l (see
// Onset) passes ModelOnsetSigns: the error level after it, or how much worse
// the model of the music before it predicts the music after it.
bool OnsetSign(ChannelScratch& s, int32_t f, int32_t l) {
    const Levels levels = LevelsAround(s, f, l, s.magnitudes);
    return levels.After > ModelOnsetSigns * levels.Before ||
           MusicChange(s, ModelOrder, f, l).Ahead > ModelOnsetSigns;
}

// Whether the click over f .. l stands out of the music right around it. The
// forward errors before it and the backward errors after it do not see it;
// their levels over ModelLocalSpan samples on each side give a threshold as
// the block's level does, and its largest error must pass the higher of the
// two, so that a busy moment of a quiet block is judged by its own level. A
// click the two channels found together (pair the other channel, rho their
// errors' correlation) passes with ModelJointShare of that threshold where
// the pair of errors, each in its channel's threshold reckoned so, departs
// from the music they share beyond one.
bool StandsOut(const DeclickParams& p, ChannelScratch& s, const ChannelScratch* pair, double rho, int32_t f,
               int32_t l) {
    const double factor = p.RelAmplitude / 100.0 * MedianToDeviation;
    // The threshold of channel c around the click.
    const auto local = [&](const ChannelScratch& c) {
        const Levels levels = LevelsAround(c, f, l, s.magnitudes);
        return factor * std::max(levels.Before, levels.After);
    };
    const double threshold = local(s);
    double peak = 0;
    for (int32_t i = f; i <= l; ++i) peak = std::max({peak, std::abs(s.e[i]), std::abs(s.back[i])});
    if (peak > threshold) return true;
    if (!pair || peak <= ModelJointShare * threshold) return false;
    const double other = local(*pair);
    for (int32_t i = f; i <= l; ++i)
        if (Departure(s.judged[i] / threshold, pair->judged[i] / other, rho) > 1 ||
            Departure(s.back[i] / threshold, pair->back[i] / other, rho) > 1)
            return true;
    return false;
}

// Whether the click over f .. l stands out of the music right around it
// under the model a, as StandsOut judges it under the block's model: its
// largest forward or backward error passes RelAmplitude / 100 times the
// spread of the forward errors over ModelLocalSpan samples before it and of
// the backward errors over as many after it, all taken afresh by a.
bool StandsOutUnder(const DeclickParams& p, ChannelScratch& s, const ArCoefficients& a, int32_t f,
                    int32_t l) {
    const int order = static_cast<int>(a.size()) - 1;
    const int32_t n = static_cast<int32_t>(s.x.size());
    const auto forward = [&](int32_t i) { return std::abs(ErrorAt(s.x, i, 0, a)); };
    const auto backward = [&](int32_t i) { return std::abs(BackwardErrorAt(s.x, i, a)); };
    s.magnitudes.clear();
    for (int32_t i = std::max(order, f - ModelLocalSpan); i < f; ++i) s.magnitudes.push_back(forward(i));
    const double before = MedianSize(s.magnitudes);
    s.magnitudes.clear();
    for (int32_t i = l + 1; i <= std::min(n - 1 - order, l + ModelLocalSpan); ++i)
        s.magnitudes.push_back(backward(i));
    const double after = MedianSize(s.magnitudes);
    double peak = 0;
    for (int32_t i = f; i <= l; ++i) {
        if (i >= order) peak = std::max(peak, forward(i));
        if (i + order < n) peak = std::max(peak, backward(i));
    }
    return peak > p.RelAmplitude / 100.0 * MedianToDeviation * std::max(before, after);
}

// Whether the music changes at the click over f .. l (strength its
// Rebuilding) rather than going on under damage: music that starts there
// (see Onset: a drum hit whose first sample stands out like a tick),
// rebuilding that takes away less than ModelDense per sample rebuilt, or
// music that does not go on across it as before.
bool MusicChanges(ChannelScratch& s, const Strength& strength, int32_t f, int32_t l) {
    return strength.PerRebuilt < ModelDense || Onset(s, f, l) || !Unchanged(s, ModelOrder, f, l);
}

// Flags in full the samples of each channel whose pair of errors (forward,
// or backward) departs from the music the channels share beyond the
// threshold (see Departure) where the channel's own error passes
// ModelJointShare of its threshold: damage too small for either channel's
// model alone, but not what the other channel's music explains. Only
// samples farther than ClickWidth from every sample either channel flagged
// on its own are raised: there a click is found already, and the other
// channel's share of it is judged as its partner. Each block's correlation is that of the two channels'
// forward errors under the thresholds (of the music, not of the damage), at most ModelMostRho.
void JoinChannels(const DeclickParams& p, ChannelScratch (&s)[2], std::vector<int32_t>& strong) {
    for (ChannelScratch& c : s) c.rhos.clear();
    if (s[0].ends != s[1].ends) return;
    // strong[i]: the samples before i that either channel flagged on its own.
    const int32_t n = static_cast<int32_t>(s[0].x.size());
    strong.assign(n + 1, 0);
    for (int32_t i = 0; i < n; ++i)
        strong[i + 1] = strong[i] + (s[0].forward[i] == 2 || s[0].backward[i] == 2 || s[1].forward[i] == 2 ||
                                     s[1].backward[i] == 2);
    const auto apart = [&](int32_t i) {
        return strong[std::min(n, i + p.ClickWidth + 1)] == strong[std::max(0, i - p.ClickWidth)];
    };
    const auto z = [](const ChannelScratch& c, int32_t i, bool forwards) {
        return (forwards ? c.judged[i] : c.back[i]) / c.thresholds[i];
    };
    for (size_t k = 0; k < s[0].ends.size(); ++k) {
        const int32_t from = k == 0 ? 0 : s[0].ends[k - 1], to = s[0].ends[k];
        double c01 = 0, c00 = 0, c11 = 0;
        for (int32_t i = from; i < to; ++i)
            if (const double z0 = z(s[0], i, true), z1 = z(s[1], i, true);
                std::abs(z0) < 1 && std::abs(z1) < 1)
                c01 += z0 * z1, c00 += z0 * z0, c11 += z1 * z1;
        const double rho =
            c00 > 0 && c11 > 0 ? std::clamp(c01 / std::sqrt(c00 * c11), -ModelMostRho, ModelMostRho) : 0.0;
        for (ChannelScratch& c : s) c.rhos.push_back(rho);
        for (int32_t i = from; i < to; ++i)
            for (const bool forwards : {true, false}) {
                const double z0 = z(s[0], i, forwards), z1 = z(s[1], i, forwards);
                if (Departure(z0, z1, rho) <= 1 || !apart(i)) continue;
                for (int ch = 0; ch < 2; ++ch) {
                    uint8_t& flag = forwards ? s[ch].forward[i] : s[ch].backward[i];
                    if (flag < 2 && std::abs(ch == 0 ? z0 : z1) > ModelJointShare)
                        flag = 2, s[ch].joint[i] = 1;
                }
            }
    }
}

// Whether a sample of f .. l is at full scale.
bool AtFullScale(const ChannelScratch& s, int32_t f, int32_t l) {
    for (int32_t i = std::max(f, 0); i <= std::min<int32_t>(l, static_cast<int32_t>(s.x.size()) - 1); ++i)
        if (Rail(s.x[i]) != 0) return true;
    return false;
}

// The fall in error of the span of span.Length() samples from t under the
// model a, if it is at least ModelSpanContrast times that of every span of
// its length (at its steps) within ModelLocalSpan samples on each side and
// beyond the ModelOrder samples next to it, into which its own error runs;
// else 0. The errors around it are taken afresh by a, whatever blocks the
// samples lie in.
double IsolatedFall(ChannelScratch& s, const ArCoefficients& a, SpanReduction& span, int32_t t) {
    const int length = span.Length(), p = static_cast<int>(a.size()) - 1;
    const int32_t n = static_cast<int32_t>(s.x.size());
    const int32_t from = std::max(p, t - ModelLocalSpan), to = std::min(n, t + ModelLocalSpan + length + p);
    if (t < from || t + length + p > to) return 0;
    s.errors.resize(to - from);
    s.rebuilt.resize(to - from);
    for (int32_t i = from; i < to; ++i) s.errors[i - from] = ErrorAt(s.x, i, 0, a);
    InterpolationError(s.errors, a, s.rebuilt);
    const double fall = span.At(s.rebuilt, t - from), most = fall / ModelSpanContrast;
    const auto around = [&](int32_t first, int32_t last) {
        for (int32_t u = std::max(first, from); u <= std::min(last, to - length - p); u += SpanStep(span))
            if (span.At(s.rebuilt, u - from) > most) return false;
        return true;
    };
    return around(t - ModelLocalSpan, t - length - p) && around(t + length + p, t + ModelLocalSpan) ? fall
                                                                                                    : 0;
}

// Whether the click over f .. l, just rebuilt by Refitted (in s.rebuilt), is
// taller than the music of its block: somewhere it departs from the rebuilt
// music by more than the block's root mean square. Only damage as loud as the
// music itself draws the block's model towards itself.
bool Towers(const ChannelScratch& s, size_t block, int32_t f, int32_t l) {
    const int32_t n = static_cast<int32_t>(s.x.size());
    const int32_t bs = s.starts[block], be = std::min(bs + ModelBlock, n);
    double power = 0;
    for (int32_t i = bs; i < be; ++i) power += s.x[i] * s.x[i];
    const int32_t from = std::max(0, f - (static_cast<int32_t>(s.clean.size()) - 1));
    double peak = 0;
    for (int32_t i = f; i <= l; ++i) peak = std::max(peak, std::abs(s.x[i] - s.rebuilt[i - from]));
    return peak * peak > power / (be - bs);
}

// The click that the span of span.Length() samples from t finds in channel
// ch, grown and refined within lo .. hi (indexes into the buffer); false where
// it is no damage. Its strength is judged by the block's model and, where
// that finds it too weak, by that model fitted without the block's
// candidates and the span (see Refitted), where it is taller than the
// music (see Towers): a pop many times the music's height draws its block's
// model towards itself, which then predicts it nearly as well as the music. A smooth span must also be no
// jump over its extent (see LastingStep, not carried on): a rounded step of the music's own wave is what it
// would take for a pop, which leaves the music where it was going.
bool SpanClick(const DeclickParams& p, ChannelScratch& s, SpanReduction& span, int32_t first, int32_t t,
               int32_t lo, int32_t hi, int ch, Glitch& g) {
    const int length = span.Length();
    const bool smooth = span.Freedom() < length;
    if (AtFullScale(s, t - ModelOrder, t + length - 1 + ModelOrder)) return false;
    const size_t block = ModelAt(s, t);
    if (block >= s.ends.size()) return false;
    if (!span.Fit(s.a, length, smooth ? span.Freedom() : 0)) return false;
    const double fall = IsolatedFall(s, s.a, span, t);
    if (fall <= 0) return false;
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
        (smooth && LastingStep(s, ModelOrder, f, l, 0)))
        return false;
    g.Channel = static_cast<uint8_t>(ch);
    g.Upward = UpwardOf(s, f, l);
    g.First = f;
    g.Last = l;
    return true;
}

// The clicks the span statistics find in channel ch where the errors found
// none (see FindModelClicks), added to out in order: of each run of flagged
// spans, the strongest span free in each sample, else the strongest smooth
// span, whose fall the music's own spans, rarely smooth, come far closer to
// in the free statistic.
void SpanClicks(const DeclickParams& p, ChannelScratch& s, int32_t first, int32_t n, int ch,
                const MusicAround& music, RepeatScratch& repeat, std::vector<Glitch>& out) {
    const size_t found = out.size();
    size_t next = 0; // the first candidate of the errors not before the run
    for (int32_t i = 0; i < n; ++i) {
        if (!s.spanned[i]) continue;
        int32_t end = i, t = -1, u = -1;
        for (; end < n && s.spanned[end]; ++end) {
            if (s.spanLength[end] && (t < 0 || s.spanRatio[end] > s.spanRatio[t])) t = end;
            if (s.smoothKind[end] && (u < 0 || s.smoothRatio[end] > s.smoothRatio[u])) u = end;
        }
        const int32_t runFirst = i;
        i = end;
        while (next < s.candidates.size() && s.candidates[next].Click.Last - first < runFirst) ++next;
        if (next < s.candidates.size() && s.candidates[next].Click.First - first < end) continue;
        // Clear of the clicks beside it, those of the errors and the last one found here.
        int32_t lo = next > 0 ? s.candidates[next - 1].Click.Last - first + 1 : 0;
        if (out.size() > found) lo = std::max(lo, out.back().Last - first + 1);
        const int32_t hi = next < s.candidates.size() ? s.candidates[next].Click.First - first - 1 : n - 1;
        Glitch g;
        if ((t >= 0 && SpanClick(p, s, s.spans[std::countr_zero(static_cast<unsigned>(s.spanLength[t]))],
                                 first, t, lo, hi, ch, g)) ||
            (u >= 0 && SpanClick(p, s, s.smooth[s.smoothKind[u] - 1], first, u, lo, hi, ch, g))) {
            g.First += first;
            g.Last += first;
            if (!RepeatedInMusic(music, ch, ModelOrder, g.First, g.Last, p.RelAmplitude / 100.0, repeat))
                out.push_back(g);
        }
    }
    MergeByFirst(out, found);
}

// The clicks of channel ch. A sample beyond the threshold in either direction
// starts one, which takes in every such sample closer than ClickWidth to it;
// the damage is the part of that run where both directions pass the
// threshold (for a step, where only the forward error rises: its forward
// part), carried on over the samples beside it where both pass the lower
// threshold (gaps of up to ModelCarryGap samples between them), then grown
// on each side.
void ChannelClicks(const DeclickParams& p, ChannelScratch& s, const ChannelScratch* other, int32_t first,
                   int32_t n, int ch, const MusicAround& music, RepeatScratch& repeat,
                   std::vector<Glitch>& out) {
    const int32_t grow = std::max(1, p.RepairWidth / 2);
    const auto strong = [&](int32_t i) { return s.forward[i] == 2 || s.backward[i] == 2; };
    const auto both = [&](int32_t i) { return s.forward[i] && s.backward[i]; };
    int32_t done = -1; // the last sample of the click before
    s.candidates.clear();
    s.changed.clear();
    s.kept.clear();
    for (int32_t i = 0; i < n; ++i) {
        if (!strong(i)) continue;
        int32_t end = i;
        for (int32_t j = i + 1; j < n && j - end <= p.ClickWidth; ++j)
            if (strong(j)) end = j;
        int32_t fs = -1, fe = -1, bs = -1, be = -1;
        for (int32_t j = i; j <= end; ++j) {
            if (s.forward[j] == 2) fe = j, fs = fs < 0 ? j : fs;
            if (s.backward[j] == 2) be = j, bs = bs < 0 ? j : bs;
        }
        int32_t from = std::max(fs, bs), to = std::min(fe, be);
        if (fs < 0 || bs < 0 || from > to) from = fs >= 0 ? fs : bs, to = fs >= 0 ? fe : be;
        for (int32_t gap = 0; from - 1 > done;) {
            if (both(from - 1))
                gap = 0;
            else if (++gap > ModelCarryGap)
                break;
            --from;
        }
        while (from < to && !strong(from) && !both(from)) ++from; // the run's own end stays flagged
        for (int32_t gap = 0; to + 1 < n;) {
            if (both(to + 1))
                gap = 0;
            else if (++gap > ModelCarryGap)
                break;
            ++to;
        }
        while (to > from && !strong(to) && !both(to)) --to;
        bool joint = false;
        for (int32_t j = from; j <= to && !joint; ++j) joint = s.joint[j] != 0;
        Glitch g;
        g.Channel = static_cast<uint8_t>(ch);
        g.Upward = UpwardOf(s, from, to);
        g.First = first + std::max(0, from - grow);
        g.Last = first + std::min(n - 1, to + grow);
        // Damage this close to the click before is one with it (a scratch
        // burst), so that neither is rebuilt from the other's damage.
        if (!s.candidates.empty() && g.First - s.candidates.back().Click.Last <= p.ClickWidth) {
            s.candidates.back().Click.Last = g.Last;
            s.candidates.back().Damaged += to - from + 1;
            s.candidates.back().Joint = s.candidates.back().Joint || joint;
        } else {
            s.candidates.push_back({g, to - from + 1, joint});
        }
        i = done = std::max(end, to);
    }
    // Each judged by the model of the block its middle lies in.
    for (size_t k = 0; k < s.candidates.size(); ++k) {
        ChannelScratch::Candidate& c = s.candidates[k];
        int32_t f = c.Click.First - first, l = c.Click.Last - first;
        const size_t block = ModelAt(s, f + (l - f) / 2);
        if (block < s.ends.size()) {
            const int32_t lo = out.empty() ? 0 : out.back().Last - first + 1;
            const int32_t hi =
                k + 1 < s.candidates.size() ? s.candidates[k + 1].Click.First - first - 1 : n - 1;
            if (l - f + 1 <= ModelRefined) Refine(s, s.a, s.spreads[block] * s.spreads[block], lo, hi, f, l);
            c.Click.First = first + f, c.Click.Last = first + l;
            // Damage far stronger than what is left is damage even where the
            // music changes, and so is a burst that takes away as much in all
            // as many such clicks: what a note or a drum struck leaves
            // unexplained lies in its first few samples, not in a long run.
            const Strength strength = Rebuilding(s, s.a, f, l, c.Damaged);
            const bool sure = strength.PerDamaged >= ModelSure || strength.Taken >= ModelSureBurst;
            c.Judged = true, c.Sure = sure, c.Taken = strength.Taken;
            c.Music = !sure && MusicChanges(s, strength, f, l);
            const ChannelScratch* pair = c.Joint && block < s.rhos.size() ? other : nullptr;
            // Damage too weak by the block's model, which learnt it, is
            // damage where the music's model without it finds it sure and
            // standing out of the music around it, no test of a change of
            // the music finds one, and no sign of an onset is there even
            // alone: the model without the click sees a note's start as
            // plainly as damage.
            if (!StandsOut(p, s, pair, pair ? s.rhos[block] : 0, f, l) ||
                strength.PerDamaged < ModelConfirm) {
                if (c.Music) continue;
                const Strength clean = Refitted(s, block, first, f, l, c.Damaged);
                if (!std::isfinite(clean.PerDamaged) || clean.PerDamaged < ModelSure || OnsetSign(s, f, l) ||
                    !StandsOutUnder(p, s, s.clean, f, l)) {
                    // Sure damage that a loud sound right beside it hides.
                    if (sure && std::isfinite(strength.PerDamaged))
                        s.changed.push_back(static_cast<uint32_t>(k));
                    continue;
                }
                c.Taken = clean.Taken;
            }
            if (c.Music) {
                s.changed.push_back(static_cast<uint32_t>(k));
                continue;
            }
            if (LastingStep(s, ModelOrder, f, l) ||
                Clipping(s, s.a, s.spreads[block] * s.spreads[block], f, l) ||
                RepeatedInMusic(music, ch, ModelOrder, c.Click.First, c.Click.Last, p.RelAmplitude / 100.0,
                                repeat))
                continue;
            s.kept.push_back(static_cast<uint32_t>(k));
        }
        c.Kept = true;
        out.push_back(c.Click);
    }
    SpanClicks(p, s, first, n, ch, music, repeat, out);
}

// A sound both channels carry is judged on both, where the other channel's
// model takes its side for music: a click kept on one channel that is not
// sure is dropped from found where the candidates of the other channel over
// it (ModelBothChannels samples apart at most), one of them such music (see
// Candidate::Music), bring the error rebuilding them and it takes away under
// ModelConfirm per sample flagged on either channel. Damage on both channels
// stands out on both; a sound of the music stands out a little on one and
// is music on the other.
void DropShared(ChannelScratch (&channel)[2], std::vector<Glitch> (&found)[2]) {
    bool shared[2] = {false, false};
    for (int ch = 0; ch < 2; ++ch) {
        const std::vector<ChannelScratch::Candidate>& other = channel[1 - ch].candidates;
        size_t j = 0;
        for (ChannelScratch::Candidate& c : channel[ch].candidates) {
            if (!c.Kept || !c.Judged || c.Sure) continue;
            while (j < other.size() && other[j].Click.Last + ModelBothChannels < c.Click.First) ++j;
            double taken = c.Taken;
            int32_t damaged = c.Damaged;
            bool music = false;
            for (size_t k = j; k < other.size() && other[k].Click.First <= c.Click.Last + ModelBothChannels;
                 ++k)
                if (other[k].Judged)
                    taken += other[k].Taken, damaged += other[k].Damaged, music = music || other[k].Music;
            c.Shared = music && taken < ModelConfirm * damaged;
            shared[ch] = shared[ch] || c.Shared;
        }
    }
    // The candidates kept are in found in their order, among the clicks of the spans.
    for (int ch = 0; ch < 2; ++ch) {
        if (!shared[ch]) continue;
        const std::vector<ChannelScratch::Candidate>& candidates = channel[ch].candidates;
        std::vector<Glitch>& list = found[ch];
        size_t k = 0, kept = 0;
        for (const Glitch& g : list) {
            while (k < candidates.size() && candidates[k].Click.First < g.First) ++k;
            const ChannelScratch::Candidate* c = k < candidates.size() ? &candidates[k] : nullptr;
            if (!c || !c->Shared || c->Click.First != g.First || c->Click.Last != g.Last) list[kept++] = g;
        }
        list.resize(kept);
    }
}

// A click of one channel judged damage but for the tests of a change of the
// music, or sure but for standing out of the music right around it (a drum
// struck beside it raises the errors there), is kept where the other channel
// holds a click within ModelBothChannels of it that is kept and was not
// dropped as a sound both channels carry (see DropShared): a worn record's
// damage mostly strikes both channels, and music that changes there changes
// on both. That pair was
// judged together already: the other click is sure, or rebuilding both takes
// away ModelConfirm times as much per sample flagged on either channel, so
// the damage is on both channels and both are repaired. It must still be no
// lasting jump of the music's level and no clipped crest. Those kept are
// merged into found in order.
void TakeChanged(ChannelScratch (&channel)[2], int32_t first, std::vector<Glitch> (&found)[2]) {
    for (int ch = 0; ch < 2; ++ch) {
        ChannelScratch &s = channel[ch], &other = channel[1 - ch];
        const auto click = [&](size_t j) -> const ChannelScratch::Candidate& {
            return other.candidates[other.kept[j]];
        };
        std::vector<Glitch>& list = found[ch];
        const size_t own = list.size();
        size_t j = 0;
        for (const uint32_t k : s.changed) {
            const Glitch& g = s.candidates[k].Click;
            while (j < other.kept.size() && click(j).Click.Last + ModelBothChannels < g.First) ++j;
            bool partner = false;
            for (size_t m = j; m < other.kept.size() && click(m).Click.First <= g.Last + ModelBothChannels;
                 ++m)
                partner = partner || !click(m).Shared;
            if (!partner) continue;
            const int32_t f = g.First - first, l = g.Last - first;
            const size_t block = ModelAt(s, f + (l - f) / 2);
            if (!LastingStep(s, ModelOrder, f, l) &&
                !Clipping(s, s.a, s.spreads[block] * s.spreads[block], f, l))
                list.push_back(g);
        }
        MergeByFirst(list, own);
    }
}

// Whether channel s holds damage over f .. l (indexes into its buffer), where
// the other channel has a click that it does not: no sample there passed its
// threshold (where one did, its own judgement of that damage stands), yet
// rebuilding f .. l by the model of the block its middle lies in takes away
// more than ModelPartner error variances per sample rebuilt (music rebuilt
// takes away about one). Upward is the sign of its largest error there.
bool PartnerDamaged(ChannelScratch& s, int32_t f, int32_t l, uint8_t& upward) {
    for (int32_t i = f; i <= l; ++i)
        if (s.forward[i] == 2 || s.backward[i] == 2) return false;
    if (ModelAt(s, f + (l - f) / 2) >= s.ends.size()) return false;
    const double taken = Rebuilding(s, s.a, f, l, l - f + 1).PerRebuilt;
    if (!(taken > ModelPartner && std::isfinite(taken))) return false; // unjudged adds nothing
    upward = UpwardOf(s, f, l);
    return true;
}

// A click found on one channel alone is looked for on the other over the
// same extent: a worn record's clicks mostly damage both, the other often
// more weakly, under its threshold. Those found there are added to found.
void AddPartners(ChannelScratch (&channel)[2], int32_t first, std::vector<Glitch> (&found)[2],
                 std::vector<Glitch> (&partners)[2]) {
    for (int ch = 0; ch < 2; ++ch) {
        const std::vector<Glitch>& other = found[1 - ch];
        std::vector<Glitch>& added = partners[ch];
        added.clear();
        size_t j = 0;
        for (const Glitch& g : found[ch]) {
            while (j < other.size() && other[j].Last + ModelBothChannels < g.First) ++j;
            if (j < other.size() && other[j].First <= g.Last + ModelBothChannels) continue;
            Glitch partner = g;
            partner.Channel = static_cast<uint8_t>(1 - ch);
            if (PartnerDamaged(channel[1 - ch], g.First - first, g.Last - first, partner.Upward))
                added.push_back(partner);
        }
    }
    for (int ch = 0; ch < 2; ++ch) {
        std::vector<Glitch>& list = found[ch];
        const size_t own = list.size();
        list.insert(list.end(), partners[1 - ch].begin(), partners[1 - ch].end());
        MergeByFirst(list, own);
    }
}

} // namespace

struct ModelScratch::Arrays {
    ChannelScratch channel[2];
    std::vector<Glitch> found[2], partners[2], clicks;
    std::vector<int32_t> strong;
    RepeatScratch repeat;
};

ModelScratch::ModelScratch(int32_t samples) : arrays_(std::make_unique<Arrays>()) {
    for (ChannelScratch& c : arrays_->channel) c.Reserve(samples);
    for (auto* v : {&arrays_->found[0], &arrays_->found[1], &arrays_->partners[0], &arrays_->partners[1],
                    &arrays_->clicks})
        v->reserve(samples);
    arrays_->strong.reserve(samples + 1);
    arrays_->repeat.Reserve(samples, ModelOrder);
}

ModelScratch::~ModelScratch() = default;

namespace {

// The storage of a search given none, made on the thread's first such search.
ModelScratch& ThreadScratch() {
    thread_local ModelScratch own;
    return own;
}

} // namespace

void FindModelClicks(const DeclickParams& p, const int16_t* buffer, int32_t first, int32_t last, int32_t from,
                     int32_t to, std::vector<Glitch>& out, ModelScratch* given, const MusicAround* around) {
    const int32_t n = last - first + 1;
    if (n < 2) return;
    ModelScratch::Arrays& arrays = (given ? *given : ThreadScratch()).Get();
    auto& found = arrays.found;
    const MusicAround music = around ? *around : MusicAround{buffer, first, last};
    const bool use[2] = {p.ProcessLeft, p.ProcessRight};
    for (int ch = 0; ch < 2; ++ch)
        if (use[ch]) FlagChannel(p, buffer, n, ch, arrays.channel[ch]);
    if (use[0] && use[1]) JoinChannels(p, arrays.channel, arrays.strong);
    for (int ch = 0; ch < 2; ++ch) {
        found[ch].clear();
        if (use[ch])
            ChannelClicks(p, arrays.channel[ch], use[1 - ch] ? &arrays.channel[1 - ch] : nullptr, first, n,
                          ch, music, arrays.repeat, found[ch]);
    }
    if (use[0] && use[1]) {
        DropShared(arrays.channel, found);
        TakeChanged(arrays.channel, first, found);
        AddPartners(arrays.channel, first, found, arrays.partners);
    }
    for (int ch = 0; ch < 2; ++ch) {
        std::vector<Glitch>& list = found[ch];
        for (size_t k = 0; k < list.size(); ++k) {
            // Clear of the clicks beside it on its channel.
            const int32_t lo = k > 0 ? list[k - 1].Last - first + 1 : 0;
            const int32_t hi = k + 1 < list.size() ? list[k + 1].First - first - 1 : n - 1;
            int32_t f = list[k].First - first, l = list[k].Last - first;
            ReachTails(arrays.channel[ch], std::max(1, p.RepairWidth / 2), lo, hi, f, l);
            list[k].First = first + f, list[k].Last = first + l;
        }
    }
    // A click on one channel close to one on the other is one click on both.
    size_t j = 0;
    for (Glitch& l : found[0]) {
        while (j < found[1].size() && found[1][j].Last + ModelBothChannels < l.First) ++j;
        for (size_t k = j; k < found[1].size() && found[1][k].First <= l.Last + ModelBothChannels; ++k) {
            Glitch& r = found[1][k];
            l.First = r.First = std::min(l.First, r.First);
            l.Last = r.Last = std::max(l.Last, r.Last);
        }
    }
    const size_t start = out.size();
    for (auto& list : found)
        for (Glitch& g : list) {
            g.Position = g.First + (g.Last - g.First) / 2;
            if (g.Position >= from && g.Position <= to) out.push_back(g);
        }
    std::sort(out.begin() + start, out.end(), [](const Glitch& a, const Glitch& b) {
        return a.Position != b.Position ? a.Position < b.Position : a.Channel < b.Channel;
    });
}

int32_t ModelScanBuffer(const DeclickParams& p, int16_t* buffer, int32_t first, int32_t last, int32_t from,
                        int32_t to, GlitchList* store, bool repair, ModelScratch* scratch,
                        RebuildWork* rebuild) {
    ModelScratch& use = scratch ? *scratch : ThreadScratch();
    std::vector<Glitch>& clicks = use.Get().clicks;
    clicks.clear();
    FindModelClicks(p, buffer, first, last, from, to, clicks, &use);
    int32_t count = 0;
    for (const Glitch& g : clicks) {
        if (!store || store->Add(g)) ++count;
        if (repair) RebuildInBuffer(buffer, first, last, g.Channel, g.First, g.Last, CurveOf(p), rebuild);
    }
    return count;
}

} // namespace vornel
