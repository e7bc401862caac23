// Whether a click stands out of the music's error level right around it.
#include "repair/ModelChannel.h"

namespace vornel::model {

namespace {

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

} // namespace

Levels LevelsAround(const ChannelScratch& c, int32_t f, int32_t l, std::vector<double>& sizes) {
    const double before = LocalLevel(c.e, f - ModelLocalSpan, f - 1, sizes);
    return {before, LocalLevel(c.back, l + 1, l + ModelLocalSpan, sizes)};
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

} // namespace vornel::model
