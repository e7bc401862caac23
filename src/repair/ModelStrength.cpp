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

namespace {

// The squared prediction errors of x[from .. to] by the model a.
double SquaredErrors(std::span<const double> x, const ArCoefficients& a, int32_t from, int32_t to) {
    double sum = 0;
    for (int32_t i = from; i <= to; ++i) {
        const double e = ErrorAt(x, i, 0, a);
        sum += e * e;
    }
    return sum;
}

} // namespace

// The runs of samples at full scale that lie in f .. l rebuilt, each from
// all the other samples, by the model a (into s.rebuilt, from f - p on): how
// far beyond full scale they are put in all, and the squared prediction
// errors left over the click and the p samples after it. Nothing is freed
// (Left < 0) where no sample of the click is at full scale or a system is
// singular.
Freed FreeRails(ChannelScratch& s, const ArCoefficients& a, int32_t f, int32_t l) {
    constexpr double top = std::numeric_limits<int16_t>::max(), bottom = std::numeric_limits<int16_t>::min();
    const auto rail = [&](int32_t i) { return Rail(s.x[i]); };
    if (!AtFullScale(s, f, l)) return {};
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
    freed.Left = SquaredErrors(s.rebuilt, a, f - from, to - from);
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

namespace {

double SumOfSquares(std::span<const double> errors) {
    double sum = 0;
    for (const double e : errors) sum += e * e;
    return sum;
}

// The squared prediction errors of x[from .. to] by the model a left once
// the samples x[at + k] with side[k] != 0 are set free to move, each only
// beyond the value it was cut to (cutAt, as x was) on that side, to where they
// leave the least: a cut-off crest restored as far as the model and the cut
// allow. Projected coordinate descent, which from the samples as they are
// only lowers the errors, so that it may stop once they are at most enough
// after a sweep; errors and curvatures are its working storage.
double FreedBeyond(std::span<double> x, std::span<const double> cutAt, const ArCoefficients& a,
                   std::span<const int8_t> side, int32_t at, int32_t from, int32_t to, double enough,
                   std::vector<double>& errors, std::vector<double>& curvatures) {
    constexpr int sweeps = 100;
    const int p = static_cast<int>(a.size()) - 1;
    errors.resize(to - from + 1);
    for (int32_t i = from; i <= to; ++i) errors[i - from] = ErrorAt(x, i, 0, a);
    const int32_t lo = std::max(from, at),
                  hi = std::min<int32_t>(to, at + static_cast<int32_t>(side.size()) - 1);
    // The curvature of the errors in a sample whose errors reach r samples
    // on: a[0]^2 + ... + a[r]^2.
    curvatures.resize(p + 1);
    for (int r = 0; r <= p; ++r) curvatures[r] = (r > 0 ? curvatures[r - 1] : 0.0) + a[r] * a[r];
    // A sweep that moves no sample leaves the next one nothing to move either.
    bool moved = true;
    for (int sweep = 0; sweep < sweeps && moved; ++sweep) {
        moved = false;
        for (int32_t j = lo; j <= hi; ++j) {
            const int8_t cut = side[j - at];
            if (cut == 0) continue;
            const int reach = std::min<int32_t>(p, to - j);
            double slope = 0;
            for (int k = 0; k <= reach; ++k) slope += a[k] * errors[j + k - from];
            // the best value for x[j] alone, kept beyond the value it was cut to
            double v = x[j] - slope / curvatures[reach];
            if (cut * (v - cutAt[j]) < 0) v = cutAt[j];
            const double d = v - x[j];
            if (d == 0) continue;
            x[j] = v;
            moved = true;
            for (int k = 0; k <= reach; ++k) errors[j + k - from] += a[k] * d;
        }
        if (moved && SumOfSquares(errors) <= enough) break;
    }
    return SumOfSquares(errors);
}

} // namespace

// Whether the click over f .. l is a crest of the music cut off at full
// scale, which the model cannot follow over the cut: a crest sample lies
// within p samples of it (a run of samples at full scale, with the samples
// next to it that a lossy codec's ripple left within ModelCrestRipple of full
// scale); every error of the click flagged, forwards or backwards, is either
// predicted from a crest sample (one lies among the p samples before it, or
// after it) or lies on a crest sample and points back inside full scale (the
// music went on beyond it and was cut there); and freeing the crest samples
// to lie beyond where they are takes away at least ModelCrestShare of the
// squared prediction error that rebuilding the click takes away; and no step
// of the click into a crest sample or out of one is more than ModelCrestSteep
// times the steepest step of the music over ModelLocalSpan samples on each
// side of the click. Such a crest lies on the music's own course up to full scale
// and leaves it only there. Damage departs from the music below full scale
// too, or drives samples out to full scale from far inside it, in a leap the
// music makes nowhere near, where no crest freed so explains it, and stays a
// click.
bool CutCrest(ChannelScratch& s, const ArCoefficients& a, int32_t f, int32_t l) {
    const int p = static_cast<int>(a.size()) - 1;
    constexpr double top = std::numeric_limits<int16_t>::max(), bottom = std::numeric_limits<int16_t>::min();
    const int32_t n = static_cast<int32_t>(s.x.size());
    const auto near = [&](int32_t i) {
        return s.x[i] > top - ModelCrestRipple ? 1 : s.x[i] < bottom + ModelCrestRipple ? -1 : 0;
    };
    // The crest samples from f - p to l + p: each run of samples near full
    // scale on one side that holds a sample at full scale, found whole.
    const int32_t from = std::max(0, f - p), to = std::min(n - 1, l + p);
    std::vector<int8_t>& crest = s.crest;
    crest.assign(to - from + 1, 0);
    int32_t c0 = -1, c1 = -1; // the first and last crest samples
    for (int32_t i = from; i <= to;) {
        const int side = near(i);
        if (side == 0) {
            ++i;
            continue;
        }
        int32_t start = i, end = i;
        while (start > 0 && near(start - 1) == side) --start;
        while (end + 1 < n && near(end + 1) == side) ++end;
        bool cut = false;
        for (int32_t j = start; j <= end && !cut; ++j) cut = Rail(s.x[j]) == side;
        if (cut) {
            for (int32_t j = i; j <= std::min(end, to); ++j) crest[j - from] = static_cast<int8_t>(side);
            c0 = c0 < 0 ? i : c0, c1 = std::min(end, to);
        }
        i = end + 1;
    }
    if (c0 < 0) return false;
    // Cutting a crest only shortens the music's steps into it and out of it;
    // damage that throws the wave out to full scale leaps there as the music
    // leaps nowhere near.
    const auto steepest = [&](int32_t lo, int32_t hi, bool entering) {
        double most = 0;
        for (int32_t i = std::max(lo, 1); i <= std::min(hi, n - 1); ++i)
            if (!entering || (crest[i - from] != 0) != (crest[i - 1 - from] != 0))
                most = std::max(most, std::abs(s.x[i] - s.x[i - 1]));
        return most;
    };
    const double around =
        std::max(steepest(f - ModelLocalSpan, f - 1, false), steepest(l + 2, l + 1 + ModelLocalSpan, false));
    const double leap = steepest(std::max(f, from + 1), l, true);
    if (leap > ModelCrestSteep * around) return false;
    const auto crestIn = [&](int32_t lo, int32_t hi) {
        for (int32_t j = std::max(lo, from); j <= std::min(hi, to); ++j)
            if (crest[j - from] != 0) return true;
        return false;
    };
    for (int32_t i = f; i <= l; ++i)
        for (const bool forwards : {true, false}) {
            if ((forwards ? s.forward[i] : s.backward[i]) != 2) continue;
            if (forwards ? crestIn(i - p, i - 1) : crestIn(i + 1, i + p)) continue;
            const int side = i >= from && i <= to ? crest[i - from] : 0;
            const double e = forwards ? s.judged[i] : s.back[i];
            if (side != 0 && (e > 0) != (side > 0)) continue;
            return false;
        }
    // The errors either explanation enters: from the first sample freed to p
    // after the last.
    const int32_t first = std::min(f, c0), last = std::min(n - 1, std::max(l, c1) + p);
    const int32_t start = std::max(0, first - p);
    std::vector<double>& x = s.rebuilt;
    x.assign(s.x.begin() + start, s.x.begin() + last + 1);
    const double left = SquaredErrors(x, a, first - start, last - start);
    if (!ArInterpolate(x, f - start, l - start, a, s.ar)) return false;
    const double rebuilt = SquaredErrors(x, a, first - start, last - start);
    std::copy(s.x.begin() + start, s.x.begin() + last + 1, x.begin());
    // Freeing the crest stops once it plainly takes away enough: the errors
    // only fall from sweep to sweep, the margin is for their roundings.
    const double goal = ModelCrestShare * (left - rebuilt);
    const double freed =
        FreedBeyond(x, std::span<const double>(s.x).subspan(start), a, crest, from - start, first - start,
                    last - start, left - goal - 1e-9 * std::abs(left), s.crestErrors, s.crestCurvatures);
    return left - freed >= goal;
}

} // namespace vornel::model
