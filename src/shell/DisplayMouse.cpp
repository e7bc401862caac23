// The mouse and keys over the display: clicks set the selection ends, a drag
// beyond five pixels selects a range and repaints only the columns it swept,
// Ctrl+click drops a marker, the overlay-block preview is dragged by whole
// samples, Redraw Wave Mode collects a freehand stroke, a few keys page
// through the file and F1 .. F12 are kept for the macros.
#include <algorithm>
#include <cstdlib>

#include "core/Globals.h"
#include "core/Services.h"
#include "core/Timefmt.h"
#include "core/Wavefl.h"
#include "shell/Editor.h"

namespace vornel {

namespace {
constexpr int DragThreshold = 5; // pixels a drag must exceed to select a range
} // namespace

bool Busy(const DisplayWindow* window, const WaveFile& wave) {
    return window && window->ProgressShowing() && !wave.Painting;
}

void Editor::FormMouseDown(MouseButton button, bool ctrl, int32_t x, int32_t y) {
    if (!CurrentWave || x >= DisplayWidth()) return;
    if (Busy(Window, *CurrentWave)) {
        UI().Beep();
        return;
    }
    WaveFile& w = *CurrentWave;
    if (Prog.RedrawMode) {
        Drawing = true;
        StrokePoints.assign(1, {static_cast<int16_t>(x), static_cast<int16_t>(y)});
        return;
    }
    if (w.OverlayActive && w.OverlayFirstX <= x && x <= w.OverlayLastX) {
        OverlayDragging = true;
        AnchorColumn = static_cast<int16_t>(x);
        return;
    }
    if (button == MouseButton::Left) {
        if (ctrl) {
            Markers.push_back(w.XToSample(x));
            SortMarkers();
        } else {
            w.SetSelStartX(x);
        }
    } else if (button == MouseButton::Right) {
        w.SetSelEndX(x);
    }
    SelectionDragStarted = false;
    AnchorColumn = LastColumn = static_cast<int16_t>(x);
}

void Editor::FormMouseMove(bool leftHeld, bool rightHeld, int32_t x, int32_t y) {
    if (!CurrentWave) return;
    WaveFile& w = *CurrentWave;
    if (!Playing) ShowTimeDisplay(FormatTime(w.XToSample(x)));
    if (Drawing) {
        const PaintPoint last = StrokePoints.back();
        StrokePoints.push_back({static_cast<int16_t>(x), static_cast<int16_t>(y)});
        InvalidateColumns(std::min<int32_t>(last.x, x), std::max<int32_t>(last.x, x));
        return;
    }
    if (OverlayDragging) {
        // The anchor is the column already accounted for, so movements too
        // small for a whole sample add up.
        const int32_t d = x - AnchorColumn;
        const int64_t samples =
            w.ExpandX ? d / std::max(w.PixelsPerSample, 1) : int64_t{d} * w.SamplesPerPixel;
        if (samples == 0) return;
        AnchorColumn = static_cast<int16_t>(w.ExpandX ? AnchorColumn + samples * w.PixelsPerSample : x);
        MoveOverlay(static_cast<int32_t>(samples));
        return;
    }
    if ((!leftHeld && !rightHeld) || Busy(Window, w)) return;
    if (std::abs(x - AnchorColumn) <= DragThreshold) return;
    if (!SelectionDragStarted) {
        RefreshDisplay();
        SelectionDragStarted = true;
    }
    if (x > AnchorColumn) {
        w.SetSelStartX(AnchorColumn);
        w.SetSelEndX(x);
    } else {
        w.SetSelStartX(x);
        w.SetSelEndX(AnchorColumn);
    }
    const int32_t lo = std::min<int32_t>(LastColumn, x), hi = std::max<int32_t>(LastColumn, x);
    LastColumn = static_cast<int16_t>(x);
    InvalidateColumns(lo - w.PixelsPerSample, hi + w.PixelsPerSample);
}

// Ctrl held at the release discards the stroke.
void Editor::FormMouseUp(MouseButton button, bool ctrl, int32_t x, int32_t y) {
    if (Drawing) {
        Drawing = false;
        if (!ctrl) ConvertStroke();
        StrokePoints.clear();
    }
    SelectionDragStarted = false;
    OverlayDragging = false;
    if (CurrentWave && x < DisplayWidth()) RefreshDisplay();
}

bool Editor::FormKeyDown(DisplayKey key) {
    if (Playing) return PlayingKeyDown(key);
    if (key == DisplayKey::Other) return false;
    if (CurrentWave && Busy(Window, *CurrentWave)) {
        UI().Beep();
        return true;
    }
    // F1 .. F12 are the macro keys, taken here whether or not their slot holds a macro.
    if (const int n = MacroKeyNumber(key)) {
        if (!Recording) RunMacro(n);
        return true;
    }
    const char* item = key == DisplayKey::Enter        ? "NextPage1"
                       : key == DisplayKey::Escape     ? "PreviousFragment1"
                       : key == DisplayKey::Space      ? "NextFragment1"
                       : key == DisplayKey::KeypadPlus ? "PreviousPage1"
                                                       : nullptr;
    if (!item) return false;
    if (auto index = ItemIndex(item)) RunCommand(*index);
    return true;
}

} // namespace vornel
