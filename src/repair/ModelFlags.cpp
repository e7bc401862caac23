// Flagging the samples of each channel by its blocks' models, alone and with the
// other channel.
#include "repair/ModelChannel.h"

namespace vornel::model {

namespace {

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

uint8_t Flag(double error, double threshold, double lower) {
    const double m = std::abs(error);
    return m > threshold ? 2 : m > lower ? 1 : 0;
}

} // namespace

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

} // namespace vornel::model
