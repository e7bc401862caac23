/*
 * Decides whether a scan can run with the given declick parameters, either silently or with a
 * message naming the first problem found.
 */
#include "repair/Declick.h"

#include <string>
#include <utility>

#include "core/Services.h"

namespace vornel {

std::string OutOfRange(const DeclickParams& p) {
    const std::pair<ValueRange, int16_t> values[] = {
        {WindowSizeRange, p.WindowSize},     {ClickWidthRange, p.ClickWidth},
        {RepairWidthRange, p.RepairWidth},   {DisplayWidthRange, p.ClickDisplayWidth},
        {RelAmplitudeRange, p.RelAmplitude}, {RelOffsetRange, p.RelOffset},
    };
    for (const auto& [range, v] : values)
        if (v < range.Min || v > range.Max)
            return std::string(range.Caption) + " " + std::to_string(v) + " is outside " +
                   std::to_string(range.Min) + " to " + std::to_string(range.Max);
    if (p.Shape < csInstantRise || p.Shape > csModel)
        return "Unknown Click Shape (" + std::to_string(p.Shape) + ")";
    return {};
}

namespace {
// A scan window starts WindowSize - ClickWidth - 3 samples after the one before it, so this keeps
// that step at 1 or more. A window of 43 with a click width of 40 is refused although each value
// is within its own range.
bool WindowFits(const DeclickParams& p) {
    return p.ClickWidth >= 1 && p.WindowSize > p.ClickWidth + 3;
}
} // namespace

bool ScanParamsFit(const DeclickParams& p) {
    return WindowFits(p) && OutOfRange(p).empty();
}

// Makes the same two tests as ScanParamsFit, but apart, so that each failure gets its own message;
// a window too short is reported first.
bool ScanParamsUsable(const DeclickParams& p) {
    if (!WindowFits(p)) {
        ShowMessageText("Search Window Size (" + std::to_string(p.WindowSize) +
                            ") must be more than Max/Rel Click Width (" + std::to_string(p.ClickWidth) +
                            ") plus 3",
                        MsgKind::Error);
        return false;
    }
    if (const std::string wrong = OutOfRange(p); !wrong.empty()) {
        ShowMessageText(wrong, MsgKind::Error);
        return false;
    }
    return true;
}

} // namespace vornel
