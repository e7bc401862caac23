/*
 * Fills the samples strictly between two end samples, by a straight line or a cubic curve, writing
 * the first at out and each later one stride elements further on.
 */
#include "repair/Bridge.h"

#include <algorithm>
#include <cmath>

namespace vornel {

void LinearBridge(int32_t s, int32_t e, int32_t vs, int32_t ve, int16_t* out, ptrdiff_t stride) {
    const int32_t n = e - s;
    // The division truncates toward zero: from 0 to 10 over n = 4 gives 2, 5, 7.
    for (int32_t k = s + 1; k < e; ++k, out += stride)
        *out = static_cast<int16_t>(vs + ((ve - vs) * (k - s)) / n);
}

void BezierBridge(int32_t s, int32_t e, int32_t vb, int32_t vs, int32_t ve, int32_t va, int16_t* out,
                  ptrdiff_t stride) {
    const int32_t n = e - s;
    if (n < 2) return;
    // Each end slope is extrapolated over half the range and halved.
    const int32_t c1 = vs + ((vs - vb) * (n / 2)) / 2;
    // With n = 10, ve = 100 and va = 90, c2 is 100 + (10 * 5) / 2 = 125.
    const int32_t c2 = ve + ((ve - va) * (n - n / 2)) / 2;
    const double dt = 1.0 / n;
    double t = dt; // accumulated, not recomputed from k
    for (int32_t k = s + 1; k < e; ++k, out += stride) {
        const double u = 1.0 - t;
        const double v = u * u * u * vs + 3.0 * t * u * u * c1 + 3.0 * t * t * u * c2 + t * t * t * ve;
        *out = static_cast<int16_t>(std::clamp(std::nearbyint(v), -32768.0, 32767.0));
        t += dt;
    }
}

} // namespace vornel
