/*
 * Keeps the preview's value bars consistent with each other and repairs playback buffers in place.
 * A bar move is clamped, stored in the declick parameters and followed by its coupling rule, which
 * may move further bars through the same path. PreviewDeclickBuffer reads those parameters afresh
 * on each call and works in storage the caller keeps between buffers.
 */
#include "repair/Dclkprvw.h"

#include <algorithm>
#include <cstring>

#include "repair/Detect.h"
#include "repair/ModelDetect.h"

namespace vornel {

PreviewBarRange RangeOf(PreviewBar bar) {
    switch (bar) {
    case PreviewBar::WindowSize:
        return {10, 250, 10, 1};
    case PreviewBar::ClickWidth:
        return {1, 40, 5, 1};
    case PreviewBar::RepairWidth:
        return {4, 120, 5, 1};
    case PreviewBar::RelAmplitude:
        return {50, 2500, 100, 10};
    case PreviewBar::RelOffset:
        break;
    }
    return {0, 1000, 50, 5};
}

namespace {

// The parameter each bar stands for, in the order of the bars.
constexpr int16_t DeclickParams::*BarField[] = {&DeclickParams::WindowSize, &DeclickParams::ClickWidth,
                                                &DeclickParams::RepairWidth, &DeclickParams::RelAmplitude,
                                                &DeclickParams::RelOffset};

} // namespace

// The bar's enum value is the index into BarField, so the table and the enum must keep the same
// order.
int16_t& PreviewBars::Field(PreviewBar bar) {
    return p_.*BarField[static_cast<int>(bar)];
}

int16_t PreviewBars::Position(PreviewBar bar) const {
    return p_.*BarField[static_cast<int>(bar)];
}

void PreviewBars::Set(PreviewBar bar, int position) {
    Move(bar, position, false);
}

// The value is stored before the rule runs, so the nested moves see it and the chain ends once the
// rules hold. With window 50, click 6 and repair 12, moving click to 20 raises the window to 60
// and the repair to 20. Nested moves are shown before the bar that caused them.
void PreviewBars::Move(PreviewBar bar, int position, bool always) {
    const PreviewBarRange range = RangeOf(bar);
    const auto at = static_cast<int16_t>(std::clamp<int>(position, range.Min, range.Max));
    if (at == Field(bar) && !always) return;
    Field(bar) = at;
    switch (bar) {
    case PreviewBar::WindowSize:
        if (p_.WindowSize < 3 * p_.ClickWidth) Set(PreviewBar::ClickWidth, p_.WindowSize / 3);
        break;
    case PreviewBar::ClickWidth:
        if (p_.WindowSize < 3 * p_.ClickWidth) Set(PreviewBar::WindowSize, 3 * p_.ClickWidth);
        if (p_.RepairWidth < p_.ClickWidth) Set(PreviewBar::RepairWidth, p_.ClickWidth);
        break;
    case PreviewBar::RepairWidth:
        if (p_.RepairWidth < p_.ClickWidth) Set(PreviewBar::ClickWidth, p_.RepairWidth);
        break;
    default:
        break;
    }
    if (shown_) shown_(bar, Field(bar));
}

void PreviewBars::Init() {
    for (PreviewBar bar : PreviewBarOrder) Move(bar, Field(bar), true);
}

// Where a preset breaks the coupling, the later width wins: window 30 with click 12 ends with the
// window at 36. The display width and the shape have no bar, so they are stored unclamped and not
// shown.
void PreviewBars::ChoosePreset(const ClickPreset& preset) {
    Set(PreviewBar::WindowSize, preset.WindowSize);
    Set(PreviewBar::ClickWidth, preset.ClickWidth);
    Set(PreviewBar::RepairWidth, preset.RepairWidth);
    p_.ClickDisplayWidth = preset.ClickDisplayWidth;
    Set(PreviewBar::RelAmplitude, preset.RelAmplitude);
    Set(PreviewBar::RelOffset, preset.RelOffset);
    p_.Shape = preset.Shape;
}

PreviewWork::PreviewWork(int32_t samples)
    : Unrepaired(2 * static_cast<size_t>(samples)), Model(samples), Rebuild(samples) {}

int32_t PreviewDeclickBuffer(const DeclickParams& p, int16_t* block, int32_t first, int32_t last,
                             PreviewWork& work) {
    const size_t values = 2 * static_cast<size_t>(last - first + 1);
    std::vector<int16_t>& unrepaired = work.Unrepaired;
    if (p.DiffOnly) {
        unrepaired.resize(std::max(unrepaired.size(), values));
        std::memcpy(unrepaired.data(), block, values * sizeof(int16_t));
    }
    int32_t clicks = 0;
    if (p.DeclickOn && ScanParamsFit(p) && p.Shape == csModel) {
        clicks =
            ModelScanBuffer(p, block, first, last, first, last, nullptr, true, &work.Model, &work.Rebuild);
    } else if (p.DeclickOn && ScanParamsFit(p)) {
        // With first = 0 and a click width of 6 the sub-blocks are 0..2999, 2994..5993 and so on.
        // Each one reads the repairs the one before it made in the shared samples.
        for (int32_t c = first;;) {
            const int32_t e = std::min(c + ScanBufferSamples - 1, last);
            clicks += ScanBuffer(p, block + 2 * (c - first), c, e, nullptr, true, true, &work.Rebuild);
            if (e == last) break;
            c = std::max(c + 1, e - p.ClickWidth + 1); // sub-blocks overlap by the click width
        }
    }
    // The difference of two 16-bit values can need 17 bits: 20000 less -20000 is 40000 and is
    // stored as 32767. A buffer left unrepaired comes out as silence.
    if (p.DiffOnly)
        for (size_t k = 0; k < values; ++k)
            block[k] = static_cast<int16_t>(std::clamp<int32_t>(unrepaired[k] - block[k], -32768, 32767));
    return clicks;
}

} // namespace vornel
