#include "repair/Detect.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>

#include "core/Globals.h"
#include "repair/Bridge.h"
#include "repair/BufferScan.h"
#include "repair/ModelDetect.h"
#include "repair/Rebuild.h"

namespace vornel {

int32_t ScanBuffer(const DeclickParams& p, int16_t* buffer, int32_t first, int32_t last, GlitchList* store,
                   bool repair, bool cancellable, RebuildWork* rebuild) {
    if (p.Shape == csModel)
        return ModelScanBuffer(p, buffer, first, last, first, last, store, repair, nullptr, rebuild);
    return BufferScan(p, buffer, first, last, store, repair, cancellable, rebuild).ScanBuffer();
}

// Consecutive windows overlap by the click width plus two samples, so a click
// near the end of one window is seen whole by the next.
int32_t BufferScan::ScanBuffer() {
    int32_t ws = first_;
    int32_t we;
    do {
        we = std::min(ws + p_.WindowSize - 1, last_);
        ScanWindow(ws, we);
        ws = we - (p_.ClickWidth + 2);
    } while (we != last_);
    return count_;
}

void BufferScan::WindowStatistics(int32_t ws, int32_t we) {
    const int32_t n = we - ws;
    int32_t steps[2] = {}, sums[2] = {}, largest[2] = {};
    const int16_t* b = buffer_ + 2 * (ws - first_);
    for (int32_t k = 0; k < 2 * n; k += 2) {
        const int32_t left = std::abs(b[k] - b[k + 2]), right = std::abs(b[k + 1] - b[k + 3]);
        steps[0] += left;
        steps[1] += right;
        largest[0] = std::max(largest[0], left);
        largest[1] = std::max(largest[1], right);
        sums[0] += b[k];
        sums[1] += b[k + 1];
    }
    for (int ch = 0; ch < 2; ++ch) {
        const int32_t sum = sums[ch];
        MeanStep[ch] = std::max(steps[ch] / n, 1);
        MeanLevel[ch] = std::max(std::abs(sum / n), 1);
        minJump_[ch] = int64_t{p_.RelAmplitude} * MeanStep[ch];
        minJumpOffset_[ch] = int64_t{p_.RelOffset} * MeanLevel[ch];
        overJump_[ch] = (int64_t{p_.RelAmplitude} + 1) * MeanStep[ch];
        overJumpOffset_[ch] = (int64_t{p_.RelOffset} + 1) * MeanLevel[ch];
        const int64_t least = std::max({minJump_[ch], minJumpOffset_[ch], int64_t{0}});
        minStep_[ch] = static_cast<int32_t>((least + 99) / 100);
        largestStep_[ch] = largest[ch];
    }
}

void BufferScan::ScanWindow(int32_t ws, int32_t we) {
    if (ws >= we) return;
    WindowStatistics(ws, we);
    if (p_.Shape == csBlip) {
        TurningPointGaps(ws, we);
        FindBlips(ws, we);
        return;
    }
    int32_t block[2] = {-1, -1}; // a channel is not tested again for ClickWidth positions after a find
    const bool followed[2] = {Followed(0), Followed(1)};
    // Every shape but Hill starts with a jump: positions where no followed
    // channel jumps by at least its least passing step are passed over
    // quickly (Cancel can only be pressed between segments, so it cannot
    // change while they are).
    const bool jumpFirst = p_.Shape != csHill;
    const int32_t least[2] = {followed[0] ? minStep_[0] : INT32_MAX, followed[1] ? minStep_[1] : INT32_MAX};
    const int32_t lastPosition = we - p_.ClickWidth - 1;
    if (jumpFirst && largestStep_[0] < least[0] && largestStep_[1] < least[1])
        return; // a window without a jump
    for (int32_t i = ws; i <= lastPosition && (!cancellable_ || Prog.CancelFlag); ++i) {
        if (jumpFirst) {
            const int16_t* s = buffer_ + 2 * (i - first_);
            while (i <= lastPosition && std::abs(s[0] - s[2]) < least[0] &&
                   std::abs(s[1] - s[3]) < least[1]) {
                ++i;
                s += 2;
            }
            if (i > lastPosition) break;
        }
        for (int ch = 0; ch < 2; ++ch) {
            if (!followed[ch] || i <= block[ch]) continue;
            uint8_t upward = 0;
            const int32_t r = TestPosition(i, ch, upward);
            if (r > 0) {
                Found(i + r - 2, upward, ch);
                block[ch] = i + p_.ClickWidth;
            }
        }
    }
}

int32_t BufferScan::TestPosition(int32_t i, int ch, uint8_t& upward) const {
    if (p_.Shape == csHill) return HillTest(i, ch, upward);
    const int32_t d = std::abs(v(i, ch) - v(i + 1, ch));
    if (d * 100 < minJump_[ch] || d * 100 < minJumpOffset_[ch])
        return 0; // d * 100 div MeanStep < RelAmplitude, ...
    return ShapeTest(i, ch, upward);
}

// The result r places the click at i + r - 2.
int32_t BufferScan::ShapeTest(int32_t i, int ch, uint8_t& upward) const {
    const int32_t a = v(i, ch), b = v(i + 1, ch);
    upward = a < b ? 1 : 0;
    switch (p_.Shape) {
    case csInstantRise: {
        const int32_t c = v(i + 2, ch);
        if (upward ? b > c : b < c) return 3; // the jump turns back at once
        if (i == first_) return 0;
        const int32_t before = v(i - 1, ch);
        return (upward ? a < before : a > before) ? 3 : 0; // it was moving the other way
    }
    case csSpike:
        for (int32_t k = 1; k <= p_.ClickWidth; ++k) {
            const int32_t e = upward ? v(i + k, ch) - a : a - v(i + k, ch);
            if (e < MeanStep[ch]) return k; // back near the level before the jump
        }
        return 0;
    default: // csStep
        return 3;
    }
}

int32_t BufferScan::HillTest(int32_t i, int ch, uint8_t& upward) const {
    int32_t max = v(i + 1, ch), min = max;
    int32_t maxAt = 0, minAt = 0; // 0: none
    for (int32_t k = 2; k <= p_.ClickWidth; ++k) {
        const int32_t x = v(i + k, ch);
        if (x > max) max = x, maxAt = k;
        if (x < min) min = x, minAt = k;
    }
    if (maxAt == 0 || minAt == 0) return 0;
    int32_t a, at;
    if (maxAt > minAt) { // the low point comes first
        upward = 0;
        a = std::abs(v(i, ch) - min);
        at = minAt;
    } else {
        upward = 1;
        a = std::abs(max - v(i, ch));
        at = maxAt;
    }
    const int32_t b = max - min;
    const int32_t step = MeanStep[ch], level = MeanLevel[ch];
    if (a * 100 / step > p_.RelAmplitude && b * 100 / step > p_.RelAmplitude &&
        a * 100 / level > p_.RelOffset && b * 100 / level > p_.RelOffset)
        return at + 2;
    return 0;
}

void BufferScan::Found(int32_t position, uint8_t upward, int ch) {
    ++count_;
    if (store_ && !store_->Add(position, upward, static_cast<uint8_t>(ch))) --count_;
    if (repair_) RepairInBuffer(position, ch);
}

// Later positions of the same scan read the repaired values.
void BufferScan::RepairInBuffer(int32_t position, int ch) {
    const int32_t h = p_.RepairWidth / 2;
    const int32_t s = std::max(position - h, first_);
    const int32_t e = std::min(position + h, last_);
    if (e - s < 2) return; // no sample between the ends
    if (p_.UseAR) {
        RebuildInBuffer(buffer_, first_, last_, ch, s + 1, e - 1, RepairCurve::AR, rebuild_);
        return;
    }
    const int32_t vs = v(s, ch), ve = v(e, ch);
    auto store = [this, ch](int32_t k, int16_t value) { buffer_[2 * (k - first_) + ch] = value; };
    if (p_.UseBezier) {
        const int32_t vb = s > first_ ? v(s - 1, ch) : vs;
        const int32_t va = e < last_ ? v(e + 1, ch) : ve;
        BezierBridge(s, e, vb, vs, ve, va, store);
    } else {
        LinearBridge(s, e, vs, ve, store);
    }
}

} // namespace vornel
