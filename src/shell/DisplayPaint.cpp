// PaintWave: the two lanes with their axes, divider and end-of-data line, then
// the time scale, cue labels, selection, markers, insertion marks, the
// compatible block, the overlay-block preview and a stroke being drawn, in
// that order.
#include <algorithm>
#include <tuple>

#include "core/Globals.h"
#include "core/Settings.h"
#include "core/Timefmt.h"
#include "core/Wavefl.h"
#include "shell/Canvas.h"
#include "shell/Display.h"
#include "shell/Editor.h"

namespace vornel {

namespace {

constexpr int32_t ClickTick = 8; // rows of the mark of a found click

uint32_t Colour(ColourIndex index) {
    return Config.colours[index];
}

Rect Intersect(const Rect& a, const Rect& b) {
    return {std::max(a.Left, b.Left), std::max(a.Top, b.Top), std::min(a.Right, b.Right),
            std::min(a.Bottom, b.Bottom)};
}

// Everything one paint works with: the document, the surface and the geometry.
struct Painter {
    WaveFile& wave;
    Canvas& canvas;
    int32_t top, height;
    int32_t d;    // columns between two drawn points
    int32_t endX; // the end-of-data column, n * d
    int32_t yLeft, yRight;

    void FullHeightLine(int32_t x) {
        canvas.MoveTo(x, top);
        canvas.LineTo(x, top + height);
    }
    bool InWindow(int32_t s) const { return wave.CacheFirst <= s && s <= wave.CacheLast; }

    // A vertical line per column from the lowest to the highest value of one
    // channel, from column x0 while `keep` passes it; `colour` may recolour a column.
    template <class Keep, class Recolour>
    void Peaks(const std::vector<PeakEntry>& columns, int channel, int32_t y0, int32_t x0, Keep keep,
               Recolour colour) {
        const uint32_t pen = canvas.PenColour();
        for (size_t k = 0; k < columns.size(); ++k) {
            const auto x = static_cast<int32_t>(k) + x0;
            if (!keep(x)) break;
            const PeakRange& r = columns[k].Channel[channel];
            if (r.Empty()) continue;
            const uint32_t c = colour(k);
            if (c != pen) canvas.SetPen(c);
            canvas.MoveTo(x, ValueToY(wave, y0, r.Low));
            canvas.LineTo(x, ValueToY(wave, y0, r.High) + 1);
            if (c != pen) canvas.SetPen(pen);
        }
    }

    // The points of one list about axis y0 from column x0; a segment is drawn
    // only while its end column passes `keep`, and `colour` may recolour it.
    template <class Keep, class Recolour>
    void Points(const std::vector<int16_t>& points, int32_t y0, int32_t x0, Keep keep, Recolour colour) {
        if (points.size() < 2) return;
        canvas.MoveTo(x0, ValueToY(wave, y0, points[0]));
        const uint32_t pen = canvas.PenColour();
        for (size_t k = 1; k < points.size(); ++k) {
            const int32_t x = static_cast<int32_t>(k) * d + x0;
            if (!keep(x)) break;
            const uint32_t c = colour(k);
            if (c != pen) canvas.SetPen(c);
            if (d > 1) canvas.LineTo(x, ValueToY(wave, y0, points[k - 1]));
            canvas.LineTo(x, ValueToY(wave, y0, points[k]));
            if (c != pen) canvas.SetPen(pen);
        }
    }
};

OverlayEdges ReadOverlayPreview(WaveFile& w, Editor& editor, Stream* source) {
    OverlayEdges edges;
    const int64_t S = w.OverlaySource, N = w.OverlayLength, D = w.OverlayPos, P = w.PageStart,
                  L = w.PageLength;
    int64_t first, last;
    if (D >= P && D + N <= P + L) {
        first = S, last = S + N;
    } else if (D < P && P <= D + N) {
        edges.Start = false;
        first = S + P - D;
        if (P + L < D + N) {
            last = S + P + L - D;
            edges.End = false;
        } else {
            last = S + N;
        }
    } else if (P <= D && D + N > P + L) {
        first = S, last = S + P + L - D;
        edges.End = false;
    } else {
        return edges;
    }
    const bool stale = w.Reread;
    ReadDisplaySamples(w, static_cast<int32_t>(first), static_cast<int32_t>(last), false, &editor,
                       {w.OverlayCacheRight, w.OverlayCacheLeft, w.OverlayCacheStep, w.OverlayCacheLast,
                        w.OverlayCacheFirst},
                       w.SamplesPerPixel, source);
    editor.ReadOverlayPeaks(stale, source);
    return edges;
}

} // namespace

void Editor::FormPaint(Canvas& canvas, Stream* source) {
    if (!CurrentWave) return;
    PaintWave(canvas, source);
    if (auto undo = ItemIndex("Undo1")) Items[*undo].Enabled = !CurrentWave->UndoList.empty();
    // A newly opened document starts maximised whatever the last one showed.
    if (Checked("MaximiseVerticalScale1") != CurrentWave->MaxAmplitude)
        SetChecked("MaximiseVerticalScale1", CurrentWave->MaxAmplitude);
}

namespace {

// Marks the document as painting for the life of the object, unless a paint
// is already running: a request that arrives while a paint lets messages run.
class PaintingGuard {
public:
    explicit PaintingGuard(WaveFile& wave) : flag_(wave.Painting), owner_(!wave.Painting) { flag_ = true; }
    ~PaintingGuard() {
        if (owner_) flag_ = false;
    }
    bool Owner() const { return owner_; }

private:
    bool& flag_;
    bool owner_;
};

} // namespace

bool Editor::DisplayReady() const {
    return CurrentWave && CurrentWave->PageLength > 0 && DisplayWidth() > 0 && DisplayHeight() > 0;
}

OverlayEdges Editor::ReadPage(Stream* source) {
    WaveFile& w = *CurrentWave;
    Prog.DisplayWidth = DisplayWidth();
    HorizontalScale(w, Prog.DisplayWidth);
    OverlayEdges edges;
    if (w.OverlayActive) edges = ReadOverlayPreview(w, *this, source);
    const bool stale = w.Reread;
    ReadDisplaySamples(w, w.PageStart, w.PageStart + w.PageLength, true, this,
                       {w.CacheRight, w.CacheLeft, w.CacheStep, w.CacheLast, w.CacheFirst}, w.SamplesPerPixel,
                       source);
    ReadPeaks(stale, source);
    return edges;
}

namespace {

// What a read of the page leaves behind: a read changes the key or clears Reread.
auto ReadState(const WaveFile& w) {
    return std::tuple(w.CacheFirst, w.CacheLast, w.CacheStep, w.Reread, w.OverlayCacheFirst,
                      w.OverlayCacheLast, w.OverlayCacheStep);
}

} // namespace

// A long read lets messages run, and a key or a scroll bar may move the page
// meanwhile; reading until a pass reads nothing leaves the paint no reading,
// so nothing runs while the window paints. True when anything was read: a
// file that cannot be opened reads nothing.
bool Editor::ReadDisplay(Stream* source) {
    if (!DisplayReady()) return false;
    WaveFile& w = *CurrentWave;
    const PaintingGuard guard(w);
    if (!guard.Owner()) return false;
    bool read = false;
    for (auto before = ReadState(w);; before = ReadState(w)) {
        ReadPage(source);
        if (ReadState(w) == before || !DisplayReady()) break;
        read = true;
    }
    return read;
}

void Editor::PaintWave(Canvas& canvas, Stream* source) {
    if (!DisplayReady()) return; // no page, or a window too small to hold the lanes
    WaveFile& w = *CurrentWave;
    const PaintingGuard guard(w);
    if (!guard.Owner()) return;
    const int32_t W = DisplayWidth(), T = DisplayTop(), H = DisplayHeight();
    const OverlayEdges edges = ReadPage(source);

    const ClickMark click = w.CompatStart == -1 ? CurrentClickMark() : ClickMark{};
    if (Window && !Window->ProgressShowing())
        Window->ShowPageSamples(
            StatusText(w, CurrentClickStatus(), Checked("PlayLeft"), Checked("PlayRight"), HavePlayDevice) +
            (StatusNote.empty() ? "" : "      " + StatusNote));
    if (!VerticalScale(w, H, VOffsetPosition)) return; // too few rows for a vertical scale

    const int32_t d = w.ExpandX ? w.PixelsPerSample : 1;
    const int32_t n = static_cast<int32_t>(w.CacheLeft.size());
    Painter p{w, canvas, T, H, d, n * d, T + H / 4, T + (3 * H) / 4};
    const int32_t mid = T + H / 2;

    canvas.SetPen(Colour(ColAxes));
    canvas.MoveTo(0, mid);
    canvas.LineTo(W, mid);
    p.FullHeightLine(p.endX);

    std::vector<Deletion> deletions; // the marks that reach into the window
    for (const Deletion& del : w.Deletions)
        if (del.End >= w.CacheFirst && del.Start <= w.CacheLast) deletions.push_back(del);
    // The colour of samples a..e of a lane: that of a deletion or the current click they reach into.
    auto colourOf = [&](int channel, int64_t a, int64_t e) {
        for (const Deletion& del : deletions)
            if (del.Start <= e && a <= del.End) return Colour(ColDeletion);
        if (click.Channel == channel && click.Position - click.HalfWidth <= e &&
            a <= click.Position + click.HalfWidth)
            return Colour(ColClick);
        return Colour(ColNormal);
    };
    // A segment takes the colour of the sample it starts at, a peak column that of all its samples.
    auto laneColour = [&](int channel) {
        return [&, channel](size_t k) {
            const int64_t s = w.CacheFirst + static_cast<int64_t>(k - 1) * w.CacheStep;
            return colourOf(channel, s, s);
        };
    };
    auto columnColour = [&](int channel) {
        return [&, channel](size_t k) {
            const int64_t a = w.CacheFirst + static_cast<int64_t>(k) * w.CacheStep;
            return colourOf(channel, a, a + w.CacheStep - 1);
        };
    };
    const bool peaks = PeaksShown(w);
    auto always = [](int32_t) { return true; };
    const Rect update = canvas.UpdateRect();
    const int32_t axes[2] = {p.yLeft, p.yRight};
    const Rect lanes[2] = {Intersect(update, {update.Left, update.Top, update.Right, mid}),
                           Intersect(update, {update.Left, mid, update.Right, update.Bottom})};
    const std::vector<int16_t>* points[2] = {&w.CacheLeft, &w.CacheRight};
    for (int lane = 0; lane < 2; ++lane) {
        canvas.ClipTo(lanes[lane]);
        canvas.SetPen(Colour(ColAxes), PenStyle::Dotted);
        canvas.MoveTo(0, axes[lane]);
        canvas.LineTo(W, axes[lane]);
        canvas.SetPen(Colour(ColNormal));
        if (peaks)
            p.Peaks(
                w.PeakColumns.Columns, lane, axes[lane], 0, [n](int32_t x) { return x < n; },
                columnColour(lane));
        else
            p.Points(*points[lane], axes[lane], 0, always, laneColour(lane));
    }
    canvas.NoClip();
    if (Config.showpeaks && Clicks) { // each found click a short tick at the top of its lane
        canvas.SetPen(Colour(ColClick));
        const int32_t tick = std::min(ClickTick, H / 2 - 1);
        for (const Glitch& g : Clicks->Items) {
            if (g.Channel > 1 || !p.InWindow(g.Position)) continue;
            const int32_t x = SampleToX(w, g.Position), top = g.Channel == 0 ? T : mid + 1;
            canvas.MoveTo(x, top);
            canvas.LineTo(x, top + tick);
        }
    }
    canvas.SetPen(Colour(ColNormal));
    PaintTimescale(canvas, w.CacheFirst, w.CacheLast);

    const Font font = canvas.CurrentFont();
    canvas.SetFont({"Arial", 12, Colour(ColCue)});
    canvas.SetPen(Colour(ColCue));
    const std::vector<std::string> labels = CueLabels(w);
    for (size_t i = 0; i < w.Cues.size(); ++i) {
        if (!p.InWindow(w.Cues[i].Position)) continue;
        const int32_t x = SampleToX(w, w.Cues[i].Position);
        p.FullHeightLine(x);
        canvas.TextOut(x + 2, T + 2, labels[i]);
    }

    const int32_t xs = SampleToX(w, w.SelStart);
    const int32_t x1 = std::clamp(xs, 0, p.endX);
    int32_t x2 = SampleToX(w, w.SelEnd + 1);
    if (x2 > p.endX) x2 = p.endX;
    if (x2 < 0) x2 = -1;
    if (w.SelStart >= 0 && w.SelStart < w.SelEnd) {
        if (x2 == x1 && x2 != p.endX) ++x2;
        canvas.InvertRect({x1, T, x2, T + H});
    } else {
        if (w.SelStart >= 0 && x1 >= 0 && x1 <= W) {
            canvas.SetPen(Colour(ColStartSel));
            p.FullHeightLine(x1);
        }
        if (w.SelEnd >= 0 && x2 >= 0 && x2 <= W) {
            canvas.SetPen(Colour(ColEndSel));
            p.FullHeightLine(x2);
        }
    }

    canvas.SetPen(Colour(ColMarker));
    for (int32_t m : Markers)
        if (p.InWindow(m)) p.FullHeightLine(SampleToX(w, m));

    canvas.SetFont({"Arial", 12, Colour(ColInsertion)});
    canvas.SetPen(Colour(ColInsertion));
    for (const Insertion& ins : w.Insertions) {
        if (!p.InWindow(ins.Position)) continue;
        const int32_t x = SampleToX(w, ins.Position);
        p.FullHeightLine(x);
        canvas.TextOut(x + 2, T + 2, " " + FormatTime(ins.Length));
    }
    canvas.SetFont(font);

    const uint32_t compat = Colour(ColCompat);
    auto plain = [compat](size_t) { return compat; };
    canvas.SetPen(compat);
    if (!w.CompatCacheLeft.empty()) {
        auto inside = [x2](int32_t x) { return x <= x2; };
        p.Points(w.CompatCacheLeft, p.yLeft, xs, inside, plain);
        if (!w.CompatCacheRight.empty()) p.Points(w.CompatCacheRight, p.yRight, xs, inside, plain);
    }

    w.OverlayFirstX = 0;
    w.OverlayLastX = -1;
    const int64_t D = w.OverlayPos, N = w.OverlayLength;
    if (w.OverlayActive && D < w.CacheLast && w.CacheFirst < D + N) {
        const int64_t offset = std::max<int64_t>(0, D - w.CacheFirst);
        const int32_t x0 =
            static_cast<int32_t>(w.ExpandX ? offset * w.PixelsPerSample : offset / w.SamplesPerPixel);
        w.OverlayFirstX = x0;
        const uint32_t overlay = Colour(ColOverlay);
        if (edges.Start) {
            canvas.SetPen(overlay, PenStyle::Dotted);
            p.FullHeightLine(x0);
        }
        canvas.SetPen(overlay);
        int32_t lastX = x0;
        auto track = [&](int32_t x) {
            if (x > p.endX) return false;
            lastX = x;
            return true;
        };
        auto same = [overlay](size_t) { return overlay; };
        if (OverlayPeaksShown(w)) { // the columns that lie before the end of the data
            auto column = [&](int32_t x) { return x < p.endX && track(x); };
            p.Peaks(w.OverlayPeakColumns.Columns, 0, p.yLeft, x0, column, same);
            w.OverlayLastX = lastX;
            lastX = x0;
            p.Peaks(w.OverlayPeakColumns.Columns, 1, p.yRight, x0, column, same);
        } else {
            p.Points(w.OverlayCacheLeft, p.yLeft, x0, track, same);
            w.OverlayLastX = lastX;
            lastX = x0;
            p.Points(w.OverlayCacheRight, p.yRight, x0, track, same);
        }
        w.OverlayLastX = std::max(w.OverlayLastX, lastX);
        if (edges.End) {
            canvas.SetPen(overlay, PenStyle::Dotted);
            p.FullHeightLine(lastX);
        }
    }
    PaintStroke(canvas);
}

} // namespace vornel
