#pragma once
// The waveform display drawn without a window system: the page turned into
// pixel columns, the decimated and cached read of the displayed samples, the
// vertical scale, the status text and the time scale. The window side (the
// widget, its labels and the two navigation dialogs) is a DisplayWindow.
#include <cstdint>
#include <string>
#include <vector>

#include "core/Peaks.h"

namespace vornel {

class Canvas;
class Editor;
class Stream;
class WaveFile;

// What the display needs from the window that shows it.
class DisplayWindow {
public:
    virtual ~DisplayWindow() = default;
    // Repaints the rectangle from column a - 1 to b + 1 over the full client height.
    virtual void InvalidateColumns(int32_t a, int32_t b) = 0;
    virtual void ShowPageSamples(const std::string& text) = 0;    // the status text, `pagesamples`
    virtual void ShowTimeUnderMouse(const std::string& text) = 0; // `timedisplay`
    virtual bool ProgressShowing() const = 0; // a long operation shows its progress (`cancelbtn`)
    // The View menu's history items after its fixed entries; item k (from 1) calls GoView(k).
    virtual void ShowViewHistory(const std::vector<std::string>& captions) = 0;
    // Moves the vertical scale and offset bars to these positions (their change events follow).
    virtual void SetVerticalAdjusters(int scale, int offset) = 0;
    // "Goto Time": the text and which mark to set (0 start, 1 end, 2 none); false on Cancel.
    virtual bool AskGotoTime(std::string& text, int& mark) = 0;
    // "Mark Region": the two texts and whether they are sample numbers; false on Cancel.
    virtual bool AskMarkRegion(std::string& start, std::string& end, bool& bySample) = 0;
};

enum class MouseButton { Left, Right, Other };

// One mouse position of a freehand stroke, in client pixels.
struct PaintPoint {
    int16_t x = 0, y = 0;
};
// Keys the display handles itself when no menu shortcut takes them. F1 .. F12,
// the macro keys, stand for those keys pressed without Ctrl or Alt (Shift allowed).
enum class DisplayKey { Enter, Escape, Space, KeypadPlus, F1, F12 = F1 + 11, Other };

// Function key n, 1 .. 12.
constexpr DisplayKey FunctionKey(int n) {
    return static_cast<DisplayKey>(static_cast<int>(DisplayKey::F1) + n - 1);
}

// The macro a function key runs, 1 .. 12, or 0 for any other key.
constexpr int MacroKeyNumber(DisplayKey key) {
    return key >= DisplayKey::F1 && key <= DisplayKey::F12
               ? static_cast<int>(key) - static_cast<int>(DisplayKey::F1) + 1
               : 0;
}

// The current click as the lanes colour it: none when Channel is -1.
struct ClickMark {
    int Channel = -1;
    int32_t Position = 0;
    int32_t HalfWidth = 0; // ClickWidth div 2
};

// Which edges of the overlay-block preview are drawn: those inside the page.
struct OverlayEdges {
    bool Start = true, End = true;
};

// The click list as the status text reports it: no list when Count is -1.
struct ClickStatus {
    int32_t Count = -1;
    int32_t Current = -1;
};

// A long operation shows its progress and lets window messages run: the
// selection and the page it works on must not move under it. The display's
// own long read is no such operation: what changes meanwhile is shown next.
bool Busy(const DisplayWindow* window, const WaveFile& wave);

// Works out ExpandX, PixelsPerSample and SamplesPerPixel for a page on `width` columns.
void HorizontalScale(WaveFile& wave, int32_t width);

// Column of sample s in the displayed window.
int32_t SampleToX(const WaveFile& wave, int32_t s);

// Reads of more samples than this show " Reading:" progress and let window messages run.
constexpr int32_t LongRead = 1'000'000;

// Whether the next paint must read the page anew (its key changed or Reread is
// set) and that read is a long one; lays the page out on `width` columns first.
bool PageNeedsLongRead(WaveFile& wave, int32_t width);

// The cache slots of one pair of point lists: the main lanes or the overlay-block preview.
struct PointCache {
    std::vector<int16_t>& Right;
    std::vector<int16_t>& Left;
    int32_t& Step;
    int32_t& Last;
    int32_t& First;
};

// Fills the point lists with every step-th stored sample of first..last
// (last limited to LastSample) and lays the overlays over the points, unless
// the key (first, last, step) is unchanged and Reread is clear. With `window`
// a long read shows " Reading:" progress and may be cancelled; `viewUpdate`
// marks the main lanes, whose read updates the peak and the view history.
// `source` reads from a given stream instead of the document's file.
void ReadDisplaySamples(WaveFile& wave, int32_t first, int32_t last, bool viewUpdate, Editor* window,
                        PointCache cache, int32_t step, Stream* source = nullptr);

// The lanes show each column's lowest and highest value: Show Peaks is on
// and a column holds more than one sample.
bool PeaksWanted(const WaveFile& wave);
// The column peaks are those of the page the point lists hold, or of the
// overlay block's preview.
bool PeaksShown(const WaveFile& wave);
bool OverlayPeaksShown(const WaveFile& wave);
// Columns of `step` samples need the summary (some may hold whole blocks);
// whether it has every sample up to `last`.
bool PeaksNeedSummary(int32_t step);
bool SummaryCovers(const WaveFile& wave, int32_t last);
// The column peaks of p.First .. p.Last at p.Step through the overlays: whole
// blocks from the summary (which must cover them), the rest from `stream`.
void ReadColumnPeaks(const WaveFile& wave, Stream& stream, ColumnPeaks& p);
// The largest absolute value of the column peaks over the lanes not ignored.
int16_t FindColumnPeak(const std::vector<PeakEntry>& columns, bool ignoreLeft, bool ignoreRight);

// The largest absolute point value over the lanes not ignored.
int16_t FindDisplayPeak(const std::vector<int16_t>& left, const std::vector<int16_t>& right, bool ignoreLeft,
                        bool ignoreRight);

// The vertical mapping of this paint: ExpandY, PixelsPerUnit, UnitsPerPixel,
// VertOffset. False when the display is too small to have one.
bool VerticalScale(WaveFile& wave, int32_t height, int offsetPosition);
// Row of value v in a lane whose axis is at y0.
int32_t ValueToY(const WaveFile& wave, int32_t y0, int32_t v);
// The value at row y of the lane it lies in (the right lane below the middle
// row), on a display of height rows from row top; held to 16 bits.
int16_t YToValue(const WaveFile& wave, int32_t top, int32_t height, int32_t y);

// The one-line status text.
// Said in the status line and in the hints of the buttons that play.
inline constexpr const char* NoPlaybackDevice = "No playback device";

std::string StatusText(const WaveFile& wave, const ClickStatus& clicks, bool playLeft, bool playRight,
                       bool playDevice = true);

// Labels of the cue points in list order: " T2.1 ", " i2.2 ", ...
std::vector<std::string> CueLabels(const WaveFile& wave);

} // namespace vornel
