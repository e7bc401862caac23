#pragma once
// The declick preview's logic: the five coupled value bars that write
// straight into the declick parameters, a preset chosen in the preview, and
// the repair of one playback buffer as it is heard.
#include <array>
#include <cstdint>
#include <functional>
#include <vector>

#include "repair/Declick.h"
#include "repair/ModelDetect.h"
#include "repair/Rebuild.h"
#include "repair/Setclick.h"

namespace vornel {

enum class PreviewBar { WindowSize, ClickWidth, RepairWidth, RelAmplitude, RelOffset };
constexpr std::array<PreviewBar, 5> PreviewBarOrder = {PreviewBar::WindowSize, PreviewBar::ClickWidth,
                                                       PreviewBar::RepairWidth, PreviewBar::RelAmplitude,
                                                       PreviewBar::RelOffset};

// A bar's range and its large and small changes.
struct PreviewBarRange {
    int16_t Min, Max, Large, Small;
};
PreviewBarRange RangeOf(PreviewBar bar);

// The value bars of the declick preview over the parameters they change; the
// parameters are the bars' positions. Every move, by the user or by the
// program, runs the bar's rule: the window stays at least three click widths
// and the repair at least one click width, so a move may move another bar,
// whose rule runs in turn. Each position stored is then shown.
class PreviewBars {
public:
    using Shown = std::function<void(PreviewBar bar, int16_t position)>;
    explicit PreviewBars(DeclickParams& p, Shown shown = {}) : p_(p), shown_(std::move(shown)) {}

    // Sets every bar from its parameter in the order of the bars, each rule
    // running, so values that break the coupling are corrected at once (the
    // earlier bar wins); then shows all five.
    void Init();
    // Moves a bar to position, clamped to its range; a bar that stands there already does nothing.
    void Set(PreviewBar bar, int position);
    int16_t Position(PreviewBar bar) const;
    // A preset: the window, click and repair widths in that order, each with
    // its rule, then the display width, the two relative values and the shape.
    void ChoosePreset(const ClickPreset& preset);

private:
    void Move(PreviewBar bar, int position, bool always);
    int16_t& Field(PreviewBar bar);

    DeclickParams& p_;
    Shown shown_;
};

// The working storage of the declick preview's repairs of playback buffers
// of up to a given number of samples, made when the preview opens: the
// buffer's copy before its repair, the model detector's arrays and the AR
// repair's.
struct PreviewWork {
    explicit PreviewWork(int32_t samples);

    std::vector<int16_t> Unrepaired;
    ModelScratch Model;
    RebuildWork Rebuild;
};

// Repairs a playback buffer of the stereo samples first..last in place as
// the declick preview plays it: with the model detector the buffer whole,
// with the shape rules in sub-blocks of at most 3000 samples that overlap by
// the click width, each scanned with the clicks repaired and not stored.
// With p.DiffOnly the buffer then holds only what the repair took out, the
// unrepaired sound less the repaired, saturated to 16 bits. Without
// p.DeclickOn, or with values a scan cannot run with, nothing is repaired.
// Returns the clicks repaired. Allocates nothing when the buffer is no longer
// than work was made for.
int32_t PreviewDeclickBuffer(const DeclickParams& p, int16_t* block, int32_t first, int32_t last,
                             PreviewWork& work);

} // namespace vornel
