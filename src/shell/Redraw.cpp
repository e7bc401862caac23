// Redraw Wave Mode: the switch with its cursor and background, the freehand
// stroke drawn over the display while the button is held, and the stroke
// turned into a chain of straight-line overlays when it is released.
#include <algorithm>
#include <cstdint>
#include <memory>

#include "core/Globals.h"
#include "core/Services.h"
#include "core/Settings.h"
#include "core/Wavefl.h"
#include "shell/Canvas.h"
#include "shell/Display.h"
#include "shell/Editor.h"

namespace vornel {

// The background follows the mode at the next paint; a stroke in progress ends unconverted.
void Editor::RedrawWaveModeClick() {
    SetChecked("RedrawWaveMode", !Checked("RedrawWaveMode"));
    Prog.RedrawMode = Checked("RedrawWaveMode");
    Drawing = false;
    StrokePoints.clear();
    RestoreCursor();
    RefreshDisplay();
}

void Editor::PaintStroke(Canvas& canvas) const {
    if (!Drawing || StrokePoints.size() < 2) return;
    canvas.SetPen(Config.colours[ColRedraw]);
    canvas.MoveTo(StrokePoints[0].x, StrokePoints[0].y);
    for (size_t k = 1; k < StrokePoints.size(); ++k) canvas.LineTo(StrokePoints[k].x, StrokePoints[k].y);
}

// The stroke goes on the lane of its first point. A point outside that lane
// takes the lane's extreme value on the side of the other lane, and so do
// both ends of a segment that starts outside it. A stroke drawn leftwards is
// taken in the order of its columns, so it makes the same overlays as drawn
// rightwards; the last segment runs to the sample after its end point, where
// the curve rejoins the waveform.
void Editor::ConvertStroke() {
    if (!CurrentWave || StrokePoints.size() < 2) return;
    WaveFile& w = *CurrentWave;
    const int32_t T = DisplayTop(), H = DisplayHeight(), mid = T + H / 2;
    const int ch = StrokePoints[0].y > mid ? 1 : 0;
    std::vector<PaintPoint> points = StrokePoints;
    if (points.back().x < points.front().x) std::reverse(points.begin(), points.end());
    std::unique_ptr<FileStream> file;
    try {
        file = w.OpenStream();
    } catch (const FileOpenError&) {
        UI().Beep();
        return;
    }
    const int16_t e = YToValue(w, T, H, T + 1);
    const int16_t extreme = ch == 1 ? e : static_cast<int16_t>(std::min(-int32_t{e}, int32_t{INT16_MAX}));
    auto inLane = [&](const PaintPoint& p) { return ch == 1 ? p.y > mid : p.y <= mid; };
    auto value = [&](const PaintPoint& p) { return inLane(p) ? YToValue(w, T, H, p.y) : extreme; };
    int32_t count = 0;
    const size_t n = points.size();
    for (size_t j = 1; j < n; ++j) {
        const PaintPoint p = points[j - 1], q = points[j];
        const int32_t sp = w.XToSample(p.x), sq = w.XToSample(q.x);
        const int16_t vp = value(p), vq = inLane(p) ? value(q) : extreme;
        if (j == n - 1) {
            int16_t left, right;
            w.ReadSample(file.get(), sq + 1, AllOverlays, left, right);
            count += w.Overlays.AddLine(sp, sq + 1, ch, vp, ch == 1 ? right : left);
        } else if (sp != sq) {
            count += w.Overlays.AddLine(sp, sq, ch, vp, vq);
        }
    }
    file.reset();
    w.CloseUndoGroup(count);
}

} // namespace vornel
