// The display's sample read: one stored sample per drawn point, on the grid
// of the sample step, with the overlays laid over the points afterwards, and
// no file access at all while the cache key stays the same.
#include <algorithm>
#include <cstdlib>
#include <memory>

#include "core/Globals.h"
#include "core/Services.h"
#include "core/Wavefl.h"
#include "shell/Display.h"
#include "shell/Editor.h"

namespace vornel {

namespace {

// Lays each overlay, oldest first, over the points that sit on its range.
void ApplyOverlays(const WaveFile& wave, int32_t first, int32_t last, int32_t step, PointCache& cache) {
    for (const auto& item : wave.Overlays.Items()) {
        const Interpolation& o = *item;
        if (!o.Overlaps(first, last)) continue;
        std::vector<int16_t>& points = o.Channel == 0 ? cache.Left : cache.Right;
        const int64_t from = std::max(o.First, first);
        // The offset is rounded up to a whole step because points exist only on the grid counted
        // from first. With first 1000, step 10 and an overlay from 1023, (23 + 9) / 10 * 10 gives
        // 30, so the walk starts at sample 1030, which is point 3.
        int64_t i = first + (from - first + step - 1) / step * step; // first grid sample in range
        for (; i <= std::min(o.Last, last); i += step) {
            const size_t k = static_cast<size_t>((i - first) / step);
            if (k < points.size()) points[k] = o.ValueAt(static_cast<int32_t>(i));
        }
    }
}

} // namespace

// Repeats the cache-key test of ReadDisplaySamples without reading anything. The scale is worked
// out first because SamplesPerPixel is part of the key, so a call also changes the wave's
// horizontal scale.
bool PageNeedsLongRead(WaveFile& wave, int32_t width) {
    HorizontalScale(wave, width);
    const int32_t first = wave.PageStart;
    const int32_t last =
        static_cast<int32_t>(std::min<int64_t>(int64_t{first} + wave.PageLength, wave.LastSample));
    const bool stale = wave.Reread || first != wave.CacheFirst || last != wave.CacheLast ||
                       std::max(wave.SamplesPerPixel, 1) != wave.CacheStep;
    return stale && last - first > LongRead;
}

int16_t FindDisplayPeak(const std::vector<int16_t>& left, const std::vector<int16_t>& right, bool ignoreLeft,
                        bool ignoreRight) {
    int32_t peak = 0;
    if (!ignoreLeft)
        for (int16_t v : left) peak = std::max(peak, std::abs(int32_t{v}));
    if (!ignoreRight)
        for (int16_t v : right) peak = std::max(peak, std::abs(int32_t{v}));
    return static_cast<int16_t>(std::min(peak, 32767)); // -32768 counts as the largest value
}

void ReadDisplaySamples(WaveFile& wave, int32_t first, int32_t last, bool viewUpdate, Editor* window,
                        PointCache cache, int32_t step, Stream* source) {
    last = std::min(last, wave.LastSample);
    step = std::max(step, 1);
    // last has already been cut to the end of the file, so the key compares the range really read.
    // Reread forces a new read even when the key is equal.
    const bool keyChanged = first != cache.First || last != cache.Last || step != cache.Step;
    if (!keyChanged && !wave.Reread) return;
    if (window) UI().SetCursor(CursorKind::Hourglass);

    // Holds a stream only when the caller gave none. source then points into it, so it must live
    // until the loop has ended.
    std::unique_ptr<FileStream> own;
    if (!source) {
        try {
            own = wave.OpenStream();
        } catch (const FileOpenError&) {
            // The old points stay with their old key, so the next paint tries again.
            UI().Beep();
            if (window) RestoreCursor();
            return;
        }
        source = own.get();
    }
    cache.First = first;
    cache.Last = last;
    cache.Step = step;
    if (wave.CompatStart != -1) wave.ReadCompatCache(source);
    cache.Left.clear();
    cache.Right.clear();

    std::unique_ptr<Progress> progress;
    if (window && last - first > LongRead) progress = std::make_unique<Progress>(" Reading:");
    const int32_t onePercent = std::max((last - first) / 100, 1);
    int lastPercent = 0;
    // The flag is true while reading may go on, and the loop stops once it turns false. Setting it
    // here keeps an earlier stop from ending this read at once.
    Prog.CancelFlag = true;
    for (int64_t s = first; s <= last && Prog.CancelFlag; s += step) {
        int16_t left = 0, right = 0;
        wave.ReadSample(source, static_cast<int32_t>(s), FileOnly, left, right);
        cache.Left.push_back(left);
        cache.Right.push_back(right);
        if (progress) {
            // At 50,000 samples into a span of 1,000,000, onePercent is 10,000 and this gives 5.
            const int percent = static_cast<int>((s - first) / onePercent);
            if (percent != lastPercent && percent % 5 == 0) {
                lastPercent = percent;
                progress->Step(percent);
            }
        }
    }
    const bool complete = Prog.CancelFlag;
    own.reset();
    if (complete) ApplyOverlays(wave, first, last, step, cache);

    if (viewUpdate) {
        // The peak is taken after the overlays are laid, and only for a new key, so rereading the
        // same page after an edit leaves the vertical scale alone.
        if (keyChanged) {
            if (window)
                window->FindDisplayPeak();
            else
                wave.PeakLevel = FindDisplayPeak(cache.Left, cache.Right, false, false);
        }
        // Cleared only by a view update; a read without one leaves the request standing.
        wave.Reread = false;
        wave.PushView(first, last);
        if (window) window->RebuildViewMenu();
    }
    progress.reset();
    if (window) RestoreCursor();
}

} // namespace vornel
