#pragma once
// One scan of one buffer: the window statistics, the shape tests, the blip
// scan and the repair of a found click inside the buffer.
#include <cstdint>

#include "repair/Declick.h"
#include "repair/Glitch.h"

namespace vornel {

struct RebuildWork;

class BufferScan {
public:
    BufferScan(const DeclickParams& p, int16_t* buffer, int32_t first, int32_t last, GlitchList* store,
               bool repair, bool cancellable, RebuildWork* rebuild)
        : p_(p), buffer_(buffer), first_(first), last_(last), store_(store), repair_(repair),
          cancellable_(cancellable), rebuild_(rebuild) {}

    int32_t ScanBuffer();

private:
    void ScanWindow(int32_t ws, int32_t we);
    void WindowStatistics(int32_t ws, int32_t we);
    int32_t TestPosition(int32_t i, int ch, uint8_t& upward) const;
    int32_t ShapeTest(int32_t i, int ch, uint8_t& upward) const;
    int32_t HillTest(int32_t i, int ch, uint8_t& upward) const;
    void TurningPointGaps(int32_t ws, int32_t we);
    void FindBlips(int32_t ws, int32_t we);
    void Found(int32_t position, uint8_t upward, int ch);
    void RepairInBuffer(int32_t position, int ch);

    int32_t v(int32_t k, int ch) const { return buffer_[2 * (k - first_) + ch]; }
    bool Followed(int ch) const { return ch == 0 ? p_.ProcessLeft : p_.ProcessRight; }

    const DeclickParams& p_;
    int16_t* buffer_;
    int32_t first_, last_;
    GlitchList* store_;
    bool repair_;
    bool cancellable_;
    RebuildWork* rebuild_; // the AR repair's storage, or none: the thread's own
    int32_t count_ = 0;
    // The window statistics of each channel (MeanGap only in blip windows).
    int32_t MeanStep[2] = {1, 1};
    int32_t MeanLevel[2] = {1, 1};
    int32_t MeanGap[2] = {1, 1};
    // The thresholds as products with the window statistics: for m > 0,
    // x * 100 div m < R exactly when x * 100 < R * m, so no position divides.
    int64_t minJump_[2] = {}, minJumpOffset_[2] = {};   // a jump passes at or above these
    int64_t overJump_[2] = {}, overJumpOffset_[2] = {}; // a hill or blip passes at or above these
    int32_t minStep_[2] = {};                           // the smallest jump |v(i) - v(i+1)| that may pass
    int32_t largestStep_[2] = {};                       // the largest jump in the window
};

} // namespace vornel
