#include "repair/ModelRepeat.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "repair/Selection.h"

namespace vornel {

namespace {

// A median size of errors times this is their standard deviation, were they
// normally distributed.
constexpr double MedianToDeviation = 1.4826;

// The samples a stretch of the music is whitened in at a time.
constexpr int32_t WhitenedStretch = 4096;

// Eight floats handled as one, in a register where the processor has one that wide.
using Lanes = float __attribute__((vector_size(32)));
constexpr int LaneCount = sizeof(Lanes) / sizeof(float);

// out[i] = c[0] in[i] + c[1] in[i - 1] + ... + c[p] in[i - p] for i in 0 .. count - 1,
// summed in that order. Runs of 32 outputs are summed in four vectors of 8
// held in registers, so that each output is written once.
[[gnu::always_inline]] inline void FilterBody(const float* in, const float* c, int p, int32_t count,
                                              float* out) {
    constexpr int width = LaneCount, vectors = 4, run = width * vectors;
    int32_t i = 0;
    for (; i + run <= count; i += run) {
        Lanes sum[vectors] = {};
        for (int k = 0; k <= p; ++k) {
            const float* from = in + i - k;
            for (int v = 0; v < vectors; ++v) {
                Lanes x;
                std::memcpy(&x, from + v * width, sizeof x);
                sum[v] += c[k] * x;
            }
        }
        std::memcpy(out + i, sum, sizeof sum);
    }
    for (; i < count; ++i) {
        float sum = 0;
        for (int k = 0; k <= p; ++k) sum += c[k] * in[i - k];
        out[i] = sum;
    }
}

// Built a second time for AVX2, which the processor runs where it has it.
#if defined(__x86_64__) || defined(__i386__)
[[gnu::target("avx2")]] void FilterWide(const float* in, const float* c, int p, int32_t count, float* out) {
    FilterBody(in, c, p, count, out);
}
#endif

void Filter(const float* in, const float* c, int p, int32_t count, float* out) {
#if defined(__x86_64__) || defined(__i386__)
    static const bool wide = __builtin_cpu_supports("avx2");
    if (wide) return FilterWide(in, c, p, count, out);
#endif
    FilterBody(in, c, p, count, out);
}

// The prediction errors under the model in s.a of the samples from .. to - 1
// of one channel from samples (interleaved; from at least the model's
// order), into out. In single precision, a stretch at a time: they
// are only compared.
void Whiten(const int16_t* samples, int32_t from, int32_t to, RepeatScratch& s, float* out) {
    constexpr int32_t stretch = WhitenedStretch;
    const int p = static_cast<int>(s.a.size()) - 1;
    s.x.resize(stretch + p);
    for (int32_t start = from; start < to; start += stretch) {
        const int32_t count = std::min(stretch, to - start);
        for (int32_t i = 0; i < count + p; ++i) s.x[i] = samples[2 * static_cast<size_t>(start - p + i)];
        Filter(s.x.data() + p, s.a.data(), p, count, out + (start - from));
    }
}

// The errors passed over at a time in the search for those like a click's.
constexpr int32_t Run = 32;

// Whether any of the Run errors from e, times flip, reaches least (both in
// every lane).
bool AnyReaches(const float* e, const Lanes& flip, const Lanes& least) {
    using Mask = int32_t __attribute__((vector_size(32)));
    Mask any = {};
    for (int v = 0; v < Run / LaneCount; ++v) {
        Lanes x;
        std::memcpy(&x, e + v * LaneCount, sizeof x);
        any |= flip * x >= least;
    }
    for (int j = 0; j < LaneCount; ++j)
        if (any[j]) return true;
    return false;
}

// Four doubles handled as one.
using Doubles = double __attribute__((vector_size(32)));

// The sums of x[i] y[i] and of y[i]^2 for i in 0 .. count - 1, in double
// (each product exact), taken in eight interleaved sums rather than one: the
// same terms in another order, so off the single sums by at most count
// roundings of the largest partial sum.
[[gnu::always_inline]] inline void QuickSumsBody(const float* x, const float* y, int32_t count, double& xy,
                                                 double& yy) {
    using Quad = float __attribute__((vector_size(16)));
    Doubles sxy[2] = {}, syy[2] = {};
    int32_t i = 0;
    for (; i + 8 <= count; i += 8)
        for (int v = 0; v < 2; ++v) {
            Quad a, b;
            std::memcpy(&a, x + i + 4 * v, sizeof a);
            std::memcpy(&b, y + i + 4 * v, sizeof b);
            const Doubles da = __builtin_convertvector(a, Doubles), db = __builtin_convertvector(b, Doubles);
            sxy[v] += da * db;
            syy[v] += db * db;
        }
    xy = 0, yy = 0;
    for (int j = 0; j < 4; ++j) xy += sxy[0][j] + sxy[1][j], yy += syy[0][j] + syy[1][j];
    for (; i < count; ++i) xy += double{x[i]} * y[i], yy += double{y[i]} * y[i];
}

#if defined(__x86_64__) || defined(__i386__)
[[gnu::target("avx2")]] void QuickSumsWide(const float* x, const float* y, int32_t count, double& xy,
                                           double& yy) {
    QuickSumsBody(x, y, count, xy, yy);
}
#endif

void QuickSums(const float* x, const float* y, int32_t count, double& xy, double& yy) {
#if defined(__x86_64__) || defined(__i386__)
    static const bool wide = __builtin_cpu_supports("avx2");
    if (wide) return QuickSumsWide(x, y, count, xy, yy);
#endif
    QuickSumsBody(x, y, count, xy, yy);
}

// Whether x and y over count samples may correlate by at least share, where
// own is the sum of x[i]^2: false only where the sums of QuickSums fall short
// of share by far more than the roundings of any order of summing them can
// account for (by Cauchy-Schwarz, the sum of |x[i] y[i]| is at most the
// root of own times the sum of y[i]^2), so that the sums taken one term
// after another in order fall short too.
bool MayCorrelate(const float* x, const float* y, int32_t count, double own, double share) {
    double xy, yy;
    QuickSums(x, y, count, xy, yy);
    return yy > 0 && xy >= share * (1 - 1e-9) * std::sqrt(own * yy);
}

// A test on the largest errors of a click alone that a stretch of errors
// cannot correlate with the whole click by a share: with S those errors, A
// the sum of x[i] y[i] over S, Y that of y[i]^2 over S, B the sum of x[i]^2
// off S and c the share times the root of own, Cauchy-Schwarz over the rest
// bounds the whole sum of x[i] y[i] by A + sqrt(B (yy - Y)) for every sum
// yy of y[i]^2, and that less c sqrt(yy) by A - sqrt(Y (c^2 - B)) where c^2
// exceeds B. A stretch whose errors over S fall short of that bound by more
// than the roundings can explain is no match, whatever its other errors.
class PeakBound {
public:
    // The click's errors x[0 .. count - 1], own the sum of their squares.
    PeakBound(const float* x, int32_t count, double own, double share) {
        for (int32_t i = 0; i < count; ++i) {
            // kept in order of size, largest first
            int j = std::min(size_, Peaks - 1);
            if (j == Peaks - 1 && std::abs(x[i]) <= std::abs(x_[j])) continue;
            for (; j > 0 && std::abs(x_[j - 1]) < std::abs(x[i]); --j) at_[j] = at_[j - 1], x_[j] = x_[j - 1];
            at_[j] = i, x_[j] = x[i];
            size_ = std::min(size_ + 1, Peaks);
        }
        double peaks = 0;
        for (int j = 0; j < size_; ++j) peaks += x_[j] * x_[j];
        // the share lowered a little for the roundings of the sums taken in order
        const double c = share * (1 - 1e-9);
        room_ = c * c * own - (own - peaks);
        if (room_ < 0.01 * own) size_ = 0; // too little of the click in its peaks to tell
    }

    // Whether the stretch of errors from y may correlate with the click by the share.
    bool MayCorrelate(const float* y) const {
        if (size_ == 0) return true;
        double a[4] = {}, yy[4] = {}; // four sums in turn, for speed
        for (int j = 0; j < size_; ++j) {
            const double v = y[at_[j]];
            a[j % 4] += x_[j] * v, yy[j % 4] += v * v;
        }
        const double sum = (a[0] + a[1]) + (a[2] + a[3]), squares = (yy[0] + yy[1]) + (yy[2] + yy[3]);
        return sum >= 0 && sum * sum >= (1 - 1e-9) * squares * room_;
    }

private:
    static constexpr int Peaks = 16;
    int32_t at_[Peaks] = {};
    double x_[Peaks] = {};
    int size_ = 0;
    double room_ = 0;
};

} // namespace

void RepeatScratch::Reserve(int order) {
    // The click and its context, and a stretch with the errors around it.
    const int32_t span = 3 * ModelRepeatContext + order;
    x.reserve(WhitenedStretch + order);
    own.reserve(span);
    beside.reserve(3 * span + 2 * ModelRepeatBeside);
    e.reserve(WhitenedStretch + span + 1);
    a.reserve(order + 1);
    sizes.reserve(2 * ModelRepeatContext);
    matched.reserve(64);
    fit.reserve(span);
    model.reserve(order + 1);
    ar.Reserve(2 * ModelRepeatContext + order, order, 0);
}

bool RepeatedInMusic(const MusicAround& music, int ch, int order, int32_t first, int32_t last,
                     double threshold, RepeatScratch& s) {
    const int p = order;
    const int64_t from = std::max<int64_t>(music.First, int64_t{first} - ModelRepeatReach);
    const int64_t to = std::min<int64_t>(music.Last, int64_t{last} + ModelRepeatReach);
    // As indexes from `from`: the click f .. l, and its context, the
    // ModelRepeatContext samples before it and as many after the p samples
    // whose errors the click still enters.
    const int32_t f = static_cast<int32_t>(first - from), l = static_cast<int32_t>(last - from);
    const int32_t w0 = f - ModelRepeatContext, after = l + p + 1, w1 = after + ModelRepeatContext - 1;
    const int32_t n = static_cast<int32_t>(to - from + 1);
    if (p < 1 || w0 < p || w1 >= n) return false;
    // The model of the music around the click, not of the click.
    const int16_t* samples = music.Samples + 2 * (from - music.First) + ch;
    s.fit.resize(w1 - w0 + 1);
    for (int32_t i = w0; i <= w1; ++i) s.fit[i - w0] = samples[2 * static_cast<size_t>(i)];
    const std::span<const double> sides[] = {{s.fit.data(), static_cast<size_t>(f - w0)},
                                             {s.fit.data() + (l + 1 - w0), static_cast<size_t>(w1 - l)}};
    BurgFit(sides, p, s.model, s.ar);
    s.a.assign(s.model.begin(), s.model.end());
    // The errors of the click and its context, and those of the music
    // compared with them, whitened a stretch at a time into a window that
    // slides over the music: s.e holds those of base .. filled - 1.
    const int32_t span = w1 - w0 + 1;
    s.own.resize(span);
    Whiten(samples, w0, w1 + 1, s, s.own.data());
    int32_t base = 0, filled = 0;
    const auto mine = [&](int32_t i) { return s.own[i - w0]; };
    const auto far = [&](int32_t i) { return s.e[i - base]; };
    const auto energy = [&](auto e, int32_t i, int32_t j) {
        double sum = 0;
        for (int32_t k = i; k <= j; ++k) sum += double{e(k)} * e(k);
        return sum;
    };
    const auto dot = [&](int32_t i, int32_t j, int32_t shift) {
        double sum = 0;
        for (int32_t k = i; k <= j; ++k) sum += double{mine(k)} * far(k + shift);
        return sum;
    };
    const auto around = [&](int32_t shift) { return dot(w0, f - 1, shift) + dot(after, w1, shift); };
    const auto aroundEnergy = [&](auto e, int32_t shift) {
        return energy(e, w0 + shift, f - 1 + shift) + energy(e, after + shift, w1 + shift);
    };
    int32_t k = f; // the click's largest error
    for (int32_t i = f; i <= l; ++i)
        if (std::abs(mine(i)) > std::abs(mine(k))) k = i;
    const double peak = std::abs(mine(k)), sign = mine(k) > 0 ? 1 : -1;
    if (peak == 0) return false;
    const double own = energy(mine, f, l), context = aroundEnergy(mine, 0);
    const PeakBound peaks(&s.own[f - w0], l - f + 1, own, ModelRepeatShape);
    if (context <= 0) return false; // silence: no music to compare
    s.sizes.clear();
    for (int32_t i = w0; i < f; ++i) s.sizes.push_back(std::abs(mine(i)));
    for (int32_t i = after; i <= w1; ++i) s.sizes.push_back(std::abs(mine(i)));
    const double most = threshold * MedianToDeviation * std::max(NthSize(s.sizes, s.sizes.size() / 2), 0.5);
    // Whether the stretch `shift` samples away is the same sound over the
    // same music: its errors over the click match the click's, those around
    // it the music's around the click, and taken away from the click at the
    // gain that matches it best, what is left stays within that music.
    const auto same = [&](int32_t shift) {
        // Most stretches are far from it: those are passed over on sums
        // taken the quick way.
        if (!peaks.MayCorrelate(&s.e[f + shift - base]) ||
            !MayCorrelate(&s.own[f - w0], &s.e[f + shift - base], l - f + 1, own, ModelRepeatShape))
            return false;
        const double xy = dot(f, l, shift), copy = energy(far, f + shift, l + shift);
        if (copy <= 0 || xy < ModelRepeatShape * std::sqrt(own * copy)) return false;
        const double other = aroundEnergy(far, shift);
        if (other <= 0 || around(shift) < ModelRepeatMatch * std::sqrt(context * other)) return false;
        const double gain = xy / copy;
        for (int32_t i = f; i <= l; ++i)
            if (std::abs(mine(i) - gain * far(i + shift)) > most) return false;
        return true;
    };
    // Whether the music around the click matches that around the stretch
    // `shift` samples away alone, not also that around the stretches up to
    // ModelRepeatBeside samples beside it (and clear of it and of the click:
    // at least span samples from both): a steady tone matches itself a
    // period on, so that two like clicks on it would seem to repeat each
    // other, while music played again matches only where it is played again.
    const auto alone = [&](int32_t shift) {
        const int32_t reach = span + ModelRepeatBeside;
        const int32_t lo = std::max(p, w0 + shift - reach), hi = std::min(n - 1, w1 + shift + reach);
        s.beside.resize(hi - lo + 1);
        Whiten(samples, lo, hi + 1, s, s.beside.data());
        const auto at = [&](int32_t i) { return s.beside[i - lo]; };
        const double match = around(shift) / std::sqrt(context * aroundEnergy(far, shift));
        const double most = ModelRepeatBesideShare * match;
        for (int32_t t = shift - reach; t <= shift + reach; ++t) {
            if (std::abs(t - shift) < span || std::abs(t) < span || w0 + t < lo || w1 + t > hi) continue;
            double xy = 0, yy = 0;
            for (const auto& [i, j] : {std::pair{w0, f - 1}, std::pair{after, w1}})
                for (int32_t m = i; m <= j; ++m) {
                    const double y = at(m + t);
                    xy += mine(m) * y, yy += y * y;
                }
            if (yy > 0 && xy >= most * std::sqrt(context * yy)) return false;
        }
        return true;
    };
    // Whether the stretch `shift` samples away and one found before (the
    // same sound over music as like itself beside them) lie in a rhythm:
    // whole multiples of one beat, of up to ModelRhythmBeats beats each, to
    // within ModelRhythmSlack samples a beat. Two like clicks on a steady
    // sound may seem to repeat each other, but a sound struck again beat
    // after beat is the music's.
    s.matched.clear();
    const auto inRhythm = [&](int32_t shift) {
        for (const int32_t other : s.matched)
            for (int a = 1; a <= ModelRhythmBeats; ++a)
                for (int b = -ModelRhythmBeats; b <= ModelRhythmBeats; ++b)
                    if (b != 0 && a != b &&
                        std::abs(int64_t{a} * other - int64_t{b} * shift) <=
                            ModelRhythmSlack * (a + std::abs(b)))
                        return true;
        s.matched.push_back(shift);
        return false;
    };
    // The stretches looked at: those whose largest error lies at q, where
    // the click's does at most a sample off (q - k - 1 .. q - k + 1 samples
    // away), clear of the click and its context. Runs of errors none of
    // which reaches the least such error (the smallest float at least peak /
    // ModelRepeatGain) are passed over whole.
    const int32_t lead = k - w0 + 1, trail = w1 - k + 1; // the errors of q's stretches before and after it
    float least = static_cast<float>(peak / ModelRepeatGain);
    if (least < peak / ModelRepeatGain) least = std::nextafter(least, INFINITY);
    Lanes flips, leasts;
    for (int j = 0; j < LaneCount; ++j) flips[j] = static_cast<float>(sign), leasts[j] = least;
    s.e.resize(WhitenedStretch + lead + trail);
    for (int32_t start = p + lead, end = n - trail; start < end; start += WhitenedStretch) {
        const int32_t stop = std::min(end, start + WhitenedStretch);
        // The window slides on to hold the errors of start - lead .. stop + trail - 1.
        const int32_t keep = std::max(0, filled - (start - lead));
        std::copy(s.e.begin() + (filled - keep - base), s.e.begin() + (filled - base), s.e.begin());
        base = start - lead;
        Whiten(samples, base + keep, stop + trail, s, s.e.data() + keep);
        filled = stop + trail;
        for (int32_t q = start; q < stop;) {
            const int32_t next = std::min(stop, q + Run);
            bool any = next - q < Run;
            if (!any) any = AnyReaches(&s.e[q - base], flips, leasts);
            for (; any && q < next; ++q) {
                const double v = sign * far(q);
                if (v < peak / ModelRepeatGain || v > peak * ModelRepeatGain) continue;
                if (std::abs(far(q - 1)) > v || std::abs(far(q + 1)) > v) continue;
                for (int32_t shift = q - k - 1; shift <= q - k + 1; ++shift)
                    if (std::abs(shift) >= span && same(shift) && (inRhythm(shift) || alone(shift)))
                        return true;
            }
            q = next;
        }
    }
    return false;
}

} // namespace vornel
