// The page of the document: its length, position, overlap, the selection set
// from columns and time texts, and the view history.
#include <algorithm>
#include <cmath>

#include "core/Globals.h"
#include "core/Services.h"
#include "core/Settings.h"
#include "core/Timefmt.h"
#include "core/Wavefl.h"

namespace vornel {

void WaveFile::SetPageLength(int32_t n) {
    const int32_t w = Prog.DisplayWidth;
    // Rounds the page so that a sample takes a whole number of columns, or a column a whole number
    // of samples. With w = 1000, n = 300 gives 1000 / 3 = 333, and n = 2500 is rounded up to 3000.
    if (Config.pagedisplay == 1 && w > 0 && n > 0) {
        if (n < w)
            n = w / (w / n);
        else
            n = static_cast<int32_t>(static_cast<int64_t>(w) * ((static_cast<int64_t>(n) + w - 1) / w));
    }
    PageLength = n;
    // The limits come after the rounding and may undo it. The minimum of 6 is applied last, so it
    // holds even for a shorter file.
    if (PageLength > NumSamples) {
        UI().Beep();
        PageLength = NumSamples;
    }
    if (PageLength < 6) {
        UI().Beep();
        PageLength = 6;
    }
    // Doubles the scale until the scaled page length fits 16 signed bits: a page of 100000 samples
    // gives 4, since 100000 / 2 is still too large.
    Prog.ScrollScale = 1;
    while (PageLength / Prog.ScrollScale > 32767) Prog.ScrollScale *= 2;
}

void WaveFile::UpdateOverlap() {
    OverlapSamples = static_cast<int32_t>(std::nearbyint(PageLength * Config.pageoverlap / 100.0));
}

void WaveFile::SetPageLengthCentred(int32_t n) {
    // Taken first, because SetPageLength replaces PageLength and may settle on a length other than
    // n.
    const int32_t centre = PageStart + PageLength / 2;
    SetPageLength(n);
    PageStart = centre - PageLength / 2;
    if (PageStart + PageLength > LastSample) PageStart = LastSample - PageLength;
    // Must follow the test against the end, which makes PageStart negative when the page is longer
    // than the file.
    PageStart = std::max(PageStart, 0);
    UpdateOverlap();
}

void WaveFile::MovePage(int32_t delta) {
    const int32_t before = PageStart;
    // Added in 64 bits and clamped, so a huge delta stops at the file's edge instead of
    // overflowing.
    PageStart = static_cast<int32_t>(std::clamp<int64_t>(int64_t{PageStart} + delta, INT32_MIN, INT32_MAX));
    if (PageStart + int64_t{PageLength} > LastSample) PageStart = LastSample - PageLength;
    if (PageStart < 0) PageStart = 0;
    // A delta of 0 only brings PageStart back into range, without a beep; GotoTime relies on this.
    if (delta != 0 && PageStart == before) UI().Beep();
}

void WaveFile::ShowSelection() {
    if (SelStart < 0 || SelStart >= SelEnd) return;
    PageStart = SelStart;
    // The page can reach beyond the selection, through the rounding or the minimum length.
    SetPageLength(SelEnd - SelStart);
    UpdateOverlap();
}

void WaveFile::SelectDisplayed() {
    SelStart = PageStart;
    SelEnd = std::min(PageStart + PageLength, LastSample);
    // CompatOffset is measured from SelStart, so the block is dropped whenever the selection is
    // set here or in the methods below.
    ClearCompatBlock();
}

void WaveFile::ShowEntireFile() {
    PageStart = 0;
    SetPageLength(LastSample);
    UpdateOverlap();
}

int32_t WaveFile::XToSample(int32_t x) const {
    int64_t s;
    // With CacheFirst = 100, x = 10 is sample 102 at 4 pixels per sample, or 180 at 8 samples per
    // pixel. The result is capped at the page's end but may be negative, which SetSelStartX
    // corrects.
    if (ExpandX)
        s = (PixelsPerSample > 0 ? x / PixelsPerSample : x) + int64_t{CacheFirst};
    else
        s = int64_t{x} * std::max(SamplesPerPixel, 1) + CacheFirst;
    return static_cast<int32_t>(std::clamp<int64_t>(s, INT32_MIN, int64_t{PageStart} + PageLength));
}

void WaveFile::SetSelStartX(int32_t x) {
    SelStartX = static_cast<int16_t>(x);
    SelStart = std::max(XToSample(x), 0);
    ClearCompatBlock();
}

void WaveFile::SetSelEndX(int32_t x) {
    SelEndX = static_cast<int16_t>(x);
    SelEnd = std::min(XToSample(x), LastSample);
    ClearCompatBlock();
}

void WaveFile::GotoTime(const std::string& text, bool setStart, bool setEnd) {
    // A time past the end means LastSample. The inner max keeps the upper bound from falling below
    // the lower one, which std::clamp requires.
    const int32_t p = std::clamp(ParseTime(text), 0, std::max(LastSample, 0));
    if (setStart) {
        SelStart = p;
        ClearCompatBlock();
    }
    if (setEnd) {
        SelEnd = p;
        ClearCompatBlock();
    }
    if (p < PageStart || p >= PageStart + int64_t{PageLength}) {
        // Puts p a quarter of the way into the page: with a page of 1000, p = 5000 starts it at
        // 4750. MovePage then keeps it inside the file.
        PageStart = p - PageLength / 4;
        MovePage(0);
    }
}

void WaveFile::PushView(int32_t first, int32_t last) {
    // A page already in the history becomes the current entry instead of being stored twice.
    for (int i = ViewCount; i >= 1; --i) {
        if (ViewHistory[i].First == first && ViewHistory[i].Last == last) {
            ViewPos = static_cast<int16_t>(i);
            return;
        }
    }
    // New entries go to the end until there are ten, wherever ViewPos stands. After that the entry
    // following the current one is overwritten, with 10 followed by 1.
    if (ViewCount < 10)
        ViewPos = ++ViewCount;
    else
        ViewPos = static_cast<int16_t>(ViewPos % 10 + 1);
    ViewHistory[ViewPos] = {first, last};
}

// Needs a ViewPos of at least 1, as entry 0 is unused; the callers here return early on an empty
// history.
void WaveFile::ShowView() {
    const ViewEntry& v = ViewHistory[ViewPos];
    PageStart = v.First;
    SetPageLength(v.Last - v.First);
    UpdateOverlap();
}

void WaveFile::PrevView() {
    if (ViewCount == 0) return;
    ViewPos = static_cast<int16_t>(ViewPos > 1 ? ViewPos - 1 : ViewCount);
    ShowView();
}

void WaveFile::NextView() {
    if (ViewCount == 0) return;
    ViewPos = static_cast<int16_t>(ViewPos < ViewCount ? ViewPos + 1 : 1);
    ShowView();
}

void WaveFile::GoView(int n) {
    if (ViewCount == 0) return;
    // Counts back n entries with the same wrap as ViewMenuCaptions, so caption k matches
    // GoView(k). With five entries and ViewPos = 2, n = 3 gives -1 and then 4. It wraps only once;
    // an n that still lands outside is ignored.
    int pos = ViewPos - n;
    if (pos <= 0) pos += ViewCount;
    if (pos < 1 || pos > ViewCount) return;
    ViewPos = static_cast<int16_t>(pos);
    ShowView();
}

std::vector<std::string> WaveFile::ViewMenuCaptions() const {
    std::vector<std::string> captions;
    if (ViewCount < 2) return captions;
    // Stops before ViewCount, which leaves out the current entry.
    for (int k = 1; k < ViewCount; ++k) {
        int entry = ViewPos - k;
        if (entry <= 0) entry += ViewCount;
        const ViewEntry& v = ViewHistory[entry];
        captions.push_back("&" + std::to_string(k) + ": " + FormatTime(v.First) + " - " + FormatTime(v.Last));
    }
    return captions;
}

} // namespace vornel
