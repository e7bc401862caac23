#pragma once
// The rebuilding of a damaged stretch of one channel inside an interleaved
// stereo buffer, by the repair curve the parameters choose: AR interpolation,
// the Bezier curve or the straight line.
#include <cstdint>
#include <vector>

#include "repair/ArModel.h"
#include "repair/Declick.h"

namespace vornel {

enum class RepairCurve { Line, Bezier, AR };
RepairCurve CurveOf(const DeclickParams& p);

// The order of the AR model that rebuilds a gap of n samples, ArOrderPerSample
// times the gap from ArRepairOrder up to ArHighestOrder, and the good samples
// it is fitted to on each side (three times the order and the gap twice, at
// least 512). Only a model whose memory reaches well beyond the gap carries
// the music's partials across it: a scratch burst of a hundred samples, or a
// step of thirty, is rebuilt far closer at six times its length than at twice.
constexpr int ArOrderPerSample = 6;
int ArOrder(int32_t n);
constexpr int ArHighestOrder = 600;
int32_t ArContext(int32_t n);
// An AR repair that swings beyond this many times the largest good sample
// around it is given up, first for a lower order, then for a straight line.
constexpr double ArLargestSwing = 1.25;

// The working storage of the AR repair: the stretch it rebuilds and the
// model's (ArWork). Made for buffers of up to a given number of samples, it
// lets repair after repair in them of gaps of up to RebuildReservedGap
// samples allocate nothing (a longer gap grows it).
constexpr int32_t RebuildReservedGap = 1024;
struct RebuildWork {
    std::vector<double> X;
    ArWork Ar;

    RebuildWork() = default;
    explicit RebuildWork(int32_t samples);
};

// Replaces samples from .. to of channel ch in buffer, which holds samples
// first .. last, from the samples around them in the buffer: the line and
// the Bezier curve run between from - 1 and to + 1 (the ends clipped to the
// buffer stay as they are); the AR model is fitted to up to ArContext good
// samples on each side (see ArLargestSwing), with work's storage or without
// it the thread's own. Returns false when nothing could be rebuilt.
bool RebuildInBuffer(int16_t* buffer, int32_t first, int32_t last, int ch, int32_t from, int32_t to,
                     RepairCurve curve, RebuildWork* work = nullptr);

} // namespace vornel
