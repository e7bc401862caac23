// The page of the document: its length, position, overlap and view history.
#include <cmath>

#include "core/Globals.h"
#include "core/Services.h"
#include "core/Settings.h"
#include "core/Wavefl.h"

namespace vornel {

void WaveFile::SetPageLength(int32_t n) {
    const int32_t w = Prog.DisplayWidth;
    if (Config.pagedisplay == 1 && w > 0 && n > 0) {
        if (n < w)
            n = w / (w / n);
        else
            n = static_cast<int32_t>(static_cast<int64_t>(w) * ((static_cast<int64_t>(n) + w - 1) / w));
    }
    PageLength = n;
    if (PageLength > NumSamples) {
        UI().Beep();
        PageLength = NumSamples;
    }
    if (PageLength < 6) {
        UI().Beep();
        PageLength = 6;
    }
    Prog.ScrollScale = 1;
    while (PageLength / Prog.ScrollScale > 32767) Prog.ScrollScale *= 2;
}

void WaveFile::UpdateOverlap() {
    OverlapSamples = static_cast<int32_t>(std::nearbyint(PageLength * Config.pageoverlap / 100.0));
}

} // namespace vornel
