/*
 * Rebuilds a damaged stretch of one channel in place, reading and writing the interleaved buffer
 * directly. The gap is first clipped to the buffer. On the AR path its length sets the model
 * order, which in turn sets how much context is copied into the work storage, and the buffer is
 * written only once a result is accepted. When no AR attempt is accepted, control falls through to
 * the straight line, which needs only the end samples.
 */
#include "repair/Rebuild.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "repair/ArModel.h"
#include "repair/Bridge.h"

namespace vornel {

RepairCurve CurveOf(const DeclickParams& p) {
    if (p.UseAR) return RepairCurve::AR;
    return p.UseBezier ? RepairCurve::Bezier : RepairCurve::Line;
}

int ArOrder(int32_t n) {
    return static_cast<int>(std::clamp<int32_t>(ArOrderPerSample * n, ArRepairOrder, ArHighestOrder));
}

// A gap of 100 samples gives order 600 and so 3 * 600 + 2 * 100 = 2000 samples a side.
int32_t ArContext(int32_t n) {
    return std::max<int32_t>(512, 3 * ArOrder(n) + 2 * n);
}

RebuildWork::RebuildWork(int32_t samples) {
    X.reserve(samples);
    Ar.Reserve(samples, ArHighestOrder, std::min(samples, RebuildReservedGap));
}

namespace {

// The storage of the AR repairs given none, the thread's own.
RebuildWork& ThreadWork() {
    // One per thread, so that repairs running side by side without a work argument share no
    // storage.
    thread_local RebuildWork own;
    return own;
}

} // namespace

bool RebuildInBuffer(int16_t* buffer, int32_t first, int32_t last, int ch, int32_t from, int32_t to,
                     RepairCurve curve, RebuildWork* work) {
    from = std::max(from, first);
    to = std::min(to, last);
    if (from > to) return false;
    auto at = [&](int32_t k) -> int16_t& { return buffer[2 * static_cast<size_t>(k - first) + ch]; };
    auto store = [&](int32_t k, int16_t value) { at(k) = value; };
    if (curve == RepairCurve::AR) {
        const int32_t context = ArContext(to - from + 1);
        const int32_t s = std::max(first, from - context), e = std::min(last, to + context);
        RebuildWork& w = work ? *work : ThreadWork();
        std::vector<double>& x = w.X;
        double peak = 0; // of the good samples around the gap
        for (int32_t k = s; k <= e; ++k)
            if (k < from || k > to) peak = std::max(peak, std::abs(static_cast<double>(at(k))));
        // A model whose resonances the gap is too long for may swing far
        // beyond the music around it: then a lower order, then a straight line.
        for (const int order : {ArOrder(to - from + 1), ArRepairOrder}) {
            // Refilled for each order, since a rejected attempt has left its own values in the
            // gap.
            x.resize(e - s + 1);
            for (int32_t k = s; k <= e; ++k) x[k - s] = at(k);
            if (!ArRestore(x, from - s, to - s, order, w.Ar)) continue;
            double swing = 0;
            for (int32_t k = from; k <= to; ++k) swing = std::max(swing, std::abs(x[k - s]));
            // With a peak of 1000 the limit is 1251; the added 1 leaves room for rounding-sized
            // values where the surroundings are silent.
            if (swing > ArLargestSwing * peak + 1) continue;
            for (int32_t k = from; k <= to; ++k)
                store(k, static_cast<int16_t>(std::clamp(std::nearbyint(x[k - s]), -32768.0, 32767.0)));
            return true;
        }
        curve = RepairCurve::Line;
    }
    const int32_t s = std::max(from - 1, first), e = std::min(to + 1, last);
    // No sample lies strictly between the ends, as when the gap covers a buffer of two samples.
    if (e - s < 2) return false;
    if (curve == RepairCurve::Line) {
        LinearBridge(s, e, at(s), at(e), store);
    } else {
        const int32_t vb = s > first ? at(s - 1) : at(s);
        const int32_t va = e < last ? at(e + 1) : at(e);
        BezierBridge(s, e, vb, at(s), at(e), va, store);
    }
    return true;
}

} // namespace vornel
