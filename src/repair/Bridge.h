#pragma once
// The two formulas that rebuild the samples strictly between two end samples
// s and e: a straight line, and a cubic Bezier curve that carries the slopes
// outside the gap into it.
#include <algorithm>
#include <cmath>
#include <cstdint>

namespace vornel {

// Both hand each sample k = s+1 .. e-1 with its value to out(k, value), in
// rising order, and hand nothing when e - s < 2.
template <class Out> void LinearBridge(int32_t s, int32_t e, int32_t vs, int32_t ve, Out&& out) {
    const int32_t n = e - s;
    for (int32_t k = s + 1; k < e; ++k) out(k, static_cast<int16_t>(vs + ((ve - vs) * (k - s)) / n));
}

// vb is the sample before s, va the sample after e. Values beyond the 16-bit
// range (steep end slopes) saturate to -32768 or 32767.
template <class Out>
void BezierBridge(int32_t s, int32_t e, int32_t vb, int32_t vs, int32_t ve, int32_t va, Out&& out) {
    const int32_t n = e - s;
    if (n < 2) return;
    // Each end slope is extrapolated over half the range and halved. The
    // control points are worked out in 64 bits: over a long selection a
    // 32-bit product would wrap round and throw the curve anywhere.
    const int64_t c1 = vs + (int64_t{vs - vb} * (n / 2)) / 2;
    const int64_t c2 = ve + (int64_t{ve - va} * (n - n / 2)) / 2;
    const double dt = 1.0 / n;
    double t = dt; // accumulated, not recomputed from k
    for (int32_t k = s + 1; k < e; ++k) {
        const double u = 1.0 - t;
        const double v = u * u * u * vs + 3.0 * t * u * u * static_cast<double>(c1) +
                         3.0 * t * t * u * static_cast<double>(c2) + t * t * t * ve;
        out(k, static_cast<int16_t>(std::clamp(std::nearbyint(v), -32768.0, 32767.0))); // halves to even
        t += dt;
    }
}

} // namespace vornel
