#pragma once
// The two formulas that rebuild the samples strictly between two end samples
// s and e: a straight line, and a cubic Bezier curve that carries the slopes
// outside the gap into it.
#include <cstddef>
#include <cstdint>

namespace vornel {

// Both write the e - s - 1 values of samples s+1 .. e-1 to out[0],
// out[stride], out[2*stride], ... and write nothing when e - s < 2.
void LinearBridge(int32_t s, int32_t e, int32_t vs, int32_t ve, int16_t* out, ptrdiff_t stride = 1);
// vb is the sample before s, va the sample after e. Values beyond the 16-bit
// range (steep end slopes) saturate to -32768 or 32767.
void BezierBridge(int32_t s, int32_t e, int32_t vb, int32_t vs, int32_t ve, int32_t va, int16_t* out,
                  ptrdiff_t stride = 1);

} // namespace vornel
