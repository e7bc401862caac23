#pragma once
// From one sample's band outputs to its output value, as every filter path of
// the equaliser takes it: the gain-weighted sum limited to full scale, scaled
// by 0.7 and rounded. The sum is defined in the widest floating type; the
// quick form in double gives the same value wherever it can tell.
#include <algorithm>
#include <cmath>
#include <cstdint>

#include "core/Rounding.h"
#include "effects/Equaliser.h"

namespace vornel::eq {

using Wide = long double; // the widest floating type there is

// The rounded value is whole, so it passes through double exactly; that way
// the conversion needs no change of the x87 rounding mode, which would stall
// the sums of the samples around it.
inline int16_t Output(Wide sum) {
    sum = std::clamp<Wide>(sum, -32767, 32767);
    return static_cast<int16_t>(static_cast<double>(RoundHalfEven(0.7L * sum)));
}

// The sum of one sample's band outputs, given as halves u = y / 2, each
// multiplied by its gain, in band order; out of line, as it is seldom needed.
[[gnu::noinline]] inline int16_t WideOutput(const double (&u)[EQBands], const EQValues& gains) {
    Wide sum = 0;
    for (int b = 0; b < EQBands; ++b) sum += static_cast<Wide>(gains[b]) * (2 * u[b]);
    return Output(sum);
}

// The limits and 0.7 times them, rounded.
constexpr double Limit = 32767;
constexpr int16_t Top = 22937, Bottom = -22937;
// The margin of a sum in double whose terms' magnitudes add up to a.
constexpr double MarginPerSize = 1e-12;

// The output of a sum s of ten terms taken in double, in any order, whose
// terms' magnitudes add up to a: the wide sum lies within far less than
// a / 10^12 of it, so when s is at least that far from the limits and 0.7 s
// from a half, both round alike. False when it is too close to tell.
inline bool QuickOutput(double s, double a, int16_t& out) {
    const double margin = MarginPerSize * a;
    if (s > Limit + margin) return out = Top, true;
    if (s < -Limit - margin) return out = Bottom, true;
    if (std::abs(s) >= Limit - margin) return false;
    const double v = 0.7 * s, r = RoundHalfEven(v);
    if (0.5 - std::abs(v - r) <= margin) return false;
    out = static_cast<int16_t>(r);
    return true;
}

} // namespace vornel::eq
