// The blip scan: a blip is a narrow excursion between two turning points of
// the waveform, narrow compared with the window's mean turning-point gap.
#include <cstdlib>

#include "repair/BufferScan.h"

namespace vornel {

namespace {
constexpr int32_t None = -1;
} // namespace

// Both passes walk j from ws + 2 to we - 1; sample j - 1 is a turning point
// when the signal changes direction at j. Equal neighbours never turn.
void BufferScan::TurningPointGaps(int32_t ws, int32_t we) {
    for (int ch = 0; ch < 2; ++ch) {
        int32_t prev = v(ws + 1, ch);
        bool rising = prev > v(ws, ch);
        int32_t lastTurn = None, sum = 0, count = 0;
        for (int32_t j = ws + 2; j <= we - 1; ++j) {
            const int32_t x = v(j, ch);
            if (x != prev && (x > prev) != rising) {
                if (lastTurn != None && j - lastTurn > 3) { // gaps of 1 or 2 samples are not counted
                    sum += (j - 1) - lastTurn;
                    ++count;
                }
                lastTurn = j - 1;
                rising = !rising;
            }
            prev = x;
        }
        MeanGap[ch] = count > 0 ? sum / count : p_.WindowSize;
    }
}

void BufferScan::FindBlips(int32_t ws, int32_t we) {
    struct Track {
        int32_t prev, lastTurn = None, lastValue = 0, block = -1;
        bool rising;
    } track[2];
    for (int ch = 0; ch < 2; ++ch) {
        track[ch].prev = v(ws + 1, ch);
        track[ch].rising = track[ch].prev > v(ws, ch);
    }
    for (int32_t j = ws + 2; j <= we - 1; ++j) {
        for (int ch = 0; ch < 2; ++ch) {
            if (!Followed(ch)) continue;
            Track& t = track[ch];
            const int32_t x = v(j, ch);
            if (x != t.prev && (x > t.prev) != t.rising) {
                if (j > t.block && t.lastTurn != None) {
                    const int32_t gap = (j - 1) - t.lastTurn;
                    const int32_t amp = std::abs(x - t.lastValue);
                    if (gap * 100 / MeanGap[ch] < p_.ClickWidth && amp * 100 >= overJump_[ch]) {
                        Found(t.lastTurn + (j - t.lastTurn) / 2, t.rising ? 1 : 0, ch);
                        t.block = j + p_.ClickWidth;
                    }
                }
                t.lastTurn = j - 1;
                t.lastValue = v(j, ch); // after a repair, the repaired value
                t.rising = !t.rising;
            }
            t.prev = v(j, ch);
        }
    }
}

} // namespace vornel
