// The display's geometry: the layout of the client area, the page spread over
// the columns, and the vertical mapping of sample values to rows.
#include <algorithm>

#include "core/Globals.h"
#include "core/Services.h"
#include "core/Settings.h"
#include "core/Wavefl.h"
#include "shell/Display.h"
#include "shell/Editor.h"

namespace vornel {

namespace {
constexpr int16_t ButtonBarHeight = 50;   // Panel1
constexpr int16_t StatusPanelHeight = 22; // Panel3
constexpr int16_t TimeScaleHeight = 22;   // ScaleDivider
constexpr int16_t ScrollBarSize = 16;     // filesegbar height, vscalebar width
} // namespace

int16_t Editor::DisplayTop() const {
    return static_cast<int16_t>((HasDocument() ? StatusPanelHeight : 0) +
                                (Config.showbuttonbar ? ButtonBarHeight : 0));
}

// With a document, the button bar and the scroller shown, a client area 600 high leaves 600 - 72 -
// 22 - 16 = 490 rows.
int16_t Editor::DisplayHeight() const {
    const bool fileseg = Config.timescroller && HasDocument();
    return static_cast<int16_t>(ClientHeight - DisplayTop() - TimeScaleHeight -
                                (fileseg ? ScrollBarSize : 0));
}

int16_t Editor::DisplayWidth() const {
    return static_cast<int16_t>(Config.vscaleadjusters ? ClientWidth - ScrollBarSize - 5 : ClientWidth);
}

// DisplayWidth reads ClientWidth, so the new size is stored before it is asked, and both come
// before the repaint.
void Editor::FormResize(int32_t clientWidth, int32_t clientHeight) {
    ClientWidth = clientWidth;
    ClientHeight = clientHeight;
    Prog.DisplayWidth = DisplayWidth();
    RefreshDisplay();
}

void HorizontalScale(WaveFile& wave, int32_t width) {
    const int32_t length = wave.PageLength;
    if (width <= 0 || length <= 0) return;
    wave.ExpandX = length < width;
    if (wave.ExpandX) {
        wave.PixelsPerSample = width / length;
        wave.SamplesPerPixel = 1;
    } else {
        // Rounded up so that the page fits: 1000 samples over 640 columns give 2 per pixel and
        // fill 500 columns, where 1 per pixel would run past the right edge.
        wave.SamplesPerPixel = static_cast<int32_t>((int64_t{width} + length - 1) / width);
        wave.PixelsPerSample = 1;
    }
}

int32_t SampleToX(const WaveFile& wave, int32_t s) {
    const int64_t offset = int64_t{s} - wave.CacheFirst;
    // Columns count from the first cached sample. The clamp keeps far-off samples within 32 bits,
    // with room for small additions such as the x + 3 in PaintTimescale.
    const int64_t x =
        wave.ExpandX ? offset * wave.PixelsPerSample : offset / std::max(wave.SamplesPerPixel, 1);
    return static_cast<int32_t>(std::clamp<int64_t>(x, -(int64_t{1} << 30), int64_t{1} << 30));
}

bool VerticalScale(WaveFile& wave, int32_t height, int offsetPosition) {
    if (wave.MaxAmplitude) {
        // The two channels share the height, so a quarter of it reaches from a channel's middle
        // row to its edge.
        const int32_t q = height / 4;
        if (q <= 0) return false;
        wave.ExpandY = q > wave.PeakLevel;
        if (wave.ExpandY) {
            // A quarter of 100 rows and a peak of 40 give 2 pixels per unit. A peak of 0 would
            // divide by zero, so it takes 1.
            wave.PixelsPerUnit = wave.PeakLevel == 0 ? 1 : q / wave.PeakLevel;
        } else {
            wave.UnitsPerPixel = wave.PeakLevel / q;
            if (q < wave.PeakLevel * wave.UnitsPerPixel) ++wave.UnitsPerPixel;
        }
        wave.VertOffset = 0;
        return true;
    }
    wave.VertOffset = offsetPosition * 65536 / 200;
    // At height 400 and VertScale 100 this is 200 rows, so one pixel stands for 65536 / 200 = 327
    // units.
    const int64_t u = int64_t{height} * wave.VertScale / 200; // rows the full 16-bit range spans
    if (u <= 0) return false;
    wave.ExpandY = u > 65536;
    if (wave.ExpandY)
        wave.PixelsPerUnit = static_cast<int32_t>(u / 65536);
    else
        wave.UnitsPerPixel = static_cast<int32_t>(65536 / u);
    return true;
}

int32_t ValueToY(const WaveFile& wave, int32_t y0, int32_t v) {
    const int32_t shifted = v + wave.VertOffset;
    return wave.ExpandY ? y0 + shifted * wave.PixelsPerUnit : y0 + shifted / std::max(wave.UnitsPerPixel, 1);
}

// Turns a row back into a value, the reverse of ValueToY. Rows down to mid belong to the upper
// channel and the rest to the lower, each with its zero line a quarter of the height down. With
// top 0, height 400 and 327 units per pixel, row 250 gives (50 - 100) * 327 = -16350 before the
// offset is taken off.
int16_t YToValue(const WaveFile& wave, int32_t top, int32_t height, int32_t y) {
    const int32_t mid = top + height / 2, quarter = height / 4;
    const int64_t dy = y > mid ? y - mid : y - top;
    int64_t v;
    if (wave.ExpandY) {
        const int32_t ppu = std::max(wave.PixelsPerUnit, 1);
        v = dy / ppu - quarter / ppu - wave.VertOffset;
    } else {
        v = (dy - quarter) * wave.UnitsPerPixel - wave.VertOffset;
    }
    return static_cast<int16_t>(std::clamp<int64_t>(v, INT16_MIN, INT16_MAX));
}

} // namespace vornel
