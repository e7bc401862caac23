// Moving the edges of a click to where the damage ends.
#include "repair/ModelChannel.h"

namespace vornel::model {

namespace {

// The squared prediction errors of from .. to with f .. l rebuilt by AR
// interpolation; -1 when the system is singular. Given the squared errors of
// from .. to as the samples are (unchanged), only those the rebuilt samples
// enter are taken afresh.
double LeftAfterRebuild(ChannelScratch& s, const ArCoefficients& a, int32_t f, int32_t l, int32_t from,
                        int32_t to, const double* unchanged) {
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

} // namespace

// Moves the end and then the start of the click over f .. l out by up to
// `out` samples in steps of ModelReachStep (within lo .. hi), or in by up to
// `in` in steps of ModelShrinkStep, to where the squared prediction error
// left around it after rebuilding, plus ModelGrowth times the error variance
// per sample rebuilt, is least: the damage that the detector's threshold
// missed at the click's edges (a bump's tail, the end of a step) is taken in,
// and music that needs no rebuilding is left as it is.
void Refine(ChannelScratch& s, const ArCoefficients& a, double variance, int32_t lo, int32_t hi, int32_t& f,
            int32_t& l, int32_t in, int32_t out) {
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

// Fits s.repair, the model the repair rebuilds the click over f .. l with:
// of order ArOrder, fitted to the ArContext samples on each side; its error
// variance (the mean square of its errors there) goes to variance. Returns
// its order, 0 where the samples around the click are too few.
int RepairModel(ChannelScratch& s, int32_t f, int32_t l, double& variance) {
    const int32_t n = static_cast<int32_t>(s.x.size()), context = ArContext(l - f + 1);
    const int32_t before = std::max(0, f - context), after = std::min(n - 1, l + context);
    const std::span<const double> sides[] = {{s.x.data() + before, static_cast<size_t>(f - before)},
                                             {s.x.data() + l + 1, static_cast<size_t>(after - l)}};
    const int p = std::min<int32_t>(ArOrder(l - f + 1), (f - before + after - l) / 2);
    if (p < 1) return 0;
    ArCoefficients& a = s.repair;
    BurgFit(sides, p, a, s.ar);
    double sum = 0;
    size_t count = 0;
    for (const std::span<const double> side : sides)
        for (size_t i = p; i < side.size(); ++i, ++count) {
            const double e = ErrorAt(side, static_cast<int32_t>(i), 0, a);
            sum += e * e;
        }
    if (count == 0) return 0;
    variance = std::max(sum / static_cast<double>(count), 0.25);
    return p;
}

// Moves the edges of the kept click over f .. l once more as Refine does,
// judged by the model its repair rebuilds it with (see RepairModel). So high an order carries the music
// across the gap far more closely than the block's model, and as closely holds it to the samples beside the
// gap: a step's fading tail left there, under the block model's notice, throws the rebuilt samples far off,
// where the repair's model sees it plainly; and every sample of music rebuilt with the damage is rebuilt less
// well than the music was. So the edges of a click of up to ModelRefined samples move out as in Refine, by up
// to ModelTailReach samples (the tail of a long step found by its onset alone outlasts ModelReach), those of
// a longer click by up to ModelLongReach (a burst found as one run has only its quiet edges left beyond it),
// and those of every click move in by up to `grow` samples, the margin added around its damage.
void ReachTails(ChannelScratch& s, int32_t grow, int32_t lo, int32_t hi, int32_t& f, int32_t& l) {
    double variance = 0;
    if (RepairModel(s, f, l, variance) == 0) return;
    const int32_t out = l - f + 1 <= ModelRefined ? ModelTailReach : ModelLongReach;
    Refine(s, s.repair, variance, lo, hi, f, l, grow, out);
}

} // namespace vornel::model
