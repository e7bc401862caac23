// The peak overview: each column's lowest and highest value, from the peak
// summary where whole blocks lie in the column and from the samples
// themselves at its ragged ends, so the picture is exact at every zoom. The
// summary is built in the background; until it has the page, the sampled
// picture stands in.
#include <algorithm>
#include <cstdlib>

#include "core/Globals.h"
#include "core/Services.h"
#include "core/Settings.h"
#include "core/Wavefl.h"
#include "shell/Display.h"
#include "shell/Editor.h"

namespace vornel {

namespace {

// Reads spans of samples through the overlays, a window of whole blocks at a
// time, so the ragged ends of neighbouring columns share one read.
class SpanReader {
public:
    SpanReader(const WaveFile& wave, Stream& stream, bool wide) : wave_(wave), stream_(stream), wide_(wide) {}

    void Add(int64_t x, int64_t y, PeakEntry& into) {
        while (x <= y) {
            if (x < first_ || x > last_) Fetch(x, y);
            const int64_t to = std::min(y, last_);
            into.Add(ScanFrames(buffer_ + 2 * (x - first_), static_cast<int32_t>(to - x + 1)));
            x = to + 1;
        }
    }

private:
    static constexpr int64_t Window = BlockSamples / PeakSummary::Block * PeakSummary::Block;

    void Fetch(int64_t x, int64_t y) {
        first_ = x / PeakSummary::Block * PeakSummary::Block;
        const int64_t wanted =
            wide_ ? Window : (y - first_) / PeakSummary::Block * PeakSummary::Block + PeakSummary::Block;
        last_ = std::min<int64_t>(first_ + std::min(wanted, Window) - 1, wave_.LastSample);
        wave_.ReadRange(stream_, true, static_cast<int32_t>(first_), static_cast<int32_t>(last_), buffer_);
    }

    const WaveFile& wave_;
    Stream& stream_;
    const bool wide_; // every sample of the page is read: windows as large as they come
    int64_t first_ = 0, last_ = -1;
    int16_t buffer_[2 * Window];
};

} // namespace

bool PeaksWanted(const WaveFile& wave) {
    return Config.showpeaks && !wave.ExpandX && wave.SamplesPerPixel > 1;
}

bool PeaksShown(const WaveFile& wave) {
    return PeaksWanted(wave) && wave.PeakColumns.Of(wave.CacheFirst, wave.CacheLast, wave.CacheStep);
}

bool OverlayPeaksShown(const WaveFile& wave) {
    return PeaksWanted(wave) &&
           wave.OverlayPeakColumns.Of(wave.OverlayCacheFirst, wave.OverlayCacheLast, wave.OverlayCacheStep);
}

bool PeaksNeedSummary(int32_t step) {
    return step >= PeakSummary::Block;
}

bool SummaryCovers(const WaveFile& wave, int32_t last) {
    return wave.Summary && (wave.Summary->Done() || wave.Summary->Ready() > last);
}

void ReadColumnPeaks(const WaveFile& wave, Stream& stream, ColumnPeaks& p) {
    const int64_t first = p.First, last = std::min(p.Last, wave.LastSample), step = std::max(p.Step, 1);
    const PeakSummary* summary = PeaksNeedSummary(p.Step) ? wave.Summary.get() : nullptr;
    p.Columns.assign(static_cast<size_t>(last >= first ? (last - first) / step + 1 : 0), PeakEntry{});
    SpanReader reader(wave, stream, !summary);
    for (size_t k = 0; k < p.Columns.size(); ++k) {
        PeakEntry& column = p.Columns[k];
        const int64_t a = first + static_cast<int64_t>(k) * step, e = std::min(a + step - 1, last);
        const int64_t b0 = (a + PeakSummary::Block - 1) / PeakSummary::Block,
                      b1 = (e + 1) / PeakSummary::Block;
        if (summary && b0 < b1) {
            column = summary->Range(b0, b1);
            reader.Add(a, b0 * PeakSummary::Block - 1, column);
            reader.Add(b1 * PeakSummary::Block, e, column);
        } else {
            reader.Add(a, e, column);
        }
    }
    p.Valid = true;
}

bool Editor::UpdateColumnPeaks(ColumnPeaks& p, int32_t first, int32_t last, int32_t step, bool stale,
                               Stream* source) {
    if (!stale && p.Of(first, last, step)) return true;
    WaveFile& w = *CurrentWave;
    p.Valid = false;
    p.First = first, p.Last = last, p.Step = step; // worked out now, or waited for
    if (PeaksNeedSummary(step)) {
        StartPeakSummary();
        if (!SummaryCovers(w, last)) return false;
    }
    std::unique_ptr<FileStream> own;
    if (!source) {
        own = FileStream::Open(w.FileName, OpenMode::Read);
        if (!own) return false; // the sampled picture stays; the next paint tries again
        source = own.get();
    }
    if (w.Summary) w.Summary->Refresh(w, *source);
    ReadColumnPeaks(w, *source, p);
    return true;
}

void Editor::ReadPeaks(bool stale, Stream* source) {
    WaveFile& w = *CurrentWave;
    if (!PeaksWanted(w)) {
        w.PeakColumns.Valid = false; // edits meanwhile are not followed
        return;
    }
    const bool wasShown = PeaksShown(w);
    // The scale follows the true peak of a new page, not an edit on the same one.
    if (UpdateColumnPeaks(w.PeakColumns, w.CacheFirst, w.CacheLast, w.CacheStep, stale, source) && !wasShown)
        FindDisplayPeak();
}

void Editor::ReadOverlayPeaks(bool stale, Stream* source) {
    WaveFile& w = *CurrentWave;
    if (!PeaksWanted(w)) {
        w.OverlayPeakColumns.Valid = false;
        return;
    }
    UpdateColumnPeaks(w.OverlayPeakColumns, w.OverlayCacheFirst, w.OverlayCacheLast, w.OverlayCacheStep,
                      stale, source);
}

// A summary made for another layout of the file (its header was read anew) is dropped.
void Editor::StartPeakSummary() {
    WaveFile& w = *CurrentWave;
    if (w.Summary && w.Summary->Fits(w.DataOffset, w.NumSamples)) return;
    w.Summary.reset();
    auto file = FileStream::Open(w.FileName, OpenMode::Read);
    if (!file) return; // the next paint that needs it tries again
    w.Summary = std::make_unique<PeakSummary>(w.DataOffset, w.NumSamples);
    for (const auto& o : w.Overlays.Items()) w.Summary->NoteChanged(o->First, o->Last); // laid before
    w.Summary->Start(std::move(file), PeaksProgressed);
}

namespace {

// Columns that wait for a part of the summary it now has.
bool Arrived(const WaveFile& wave, const ColumnPeaks& p) {
    return !p.Valid && PeaksNeedSummary(p.Step) && SummaryCovers(wave, p.Last);
}

} // namespace

void Editor::PeaksArrived() {
    if (!CurrentWave) return;
    const WaveFile& w = *CurrentWave;
    if (PeaksWanted(w) &&
        (Arrived(w, w.PeakColumns) || (w.OverlayActive && Arrived(w, w.OverlayPeakColumns))))
        RefreshDisplay();
}

int16_t FindColumnPeak(const std::vector<PeakEntry>& columns, bool ignoreLeft, bool ignoreRight) {
    int32_t peak = 0;
    for (const PeakEntry& column : columns)
        for (int c = 0; c < 2; ++c)
            if (!(c == 0 ? ignoreLeft : ignoreRight) && !column.Channel[c].Empty())
                peak = std::max({peak, std::abs(int32_t{column.Channel[c].Low}),
                                 std::abs(int32_t{column.Channel[c].High})});
    return static_cast<int16_t>(std::min(peak, 32767));
}

void Editor::ShowPeaks1Click() {
    Config.showpeaks = !Config.showpeaks;
    if (CurrentWave) CurrentWave->PeakColumns.Valid = CurrentWave->OverlayPeakColumns.Valid = false;
    SetChecked("ShowPeaks1", Config.showpeaks);
    IniFile ini = OpenSettings();
    ini.WriteBool("Options", "showpeaks", Config.showpeaks);
    SaveSettings(ini);
    if (CurrentWave) FindDisplayPeak();
    RefreshDisplay();
}

} // namespace vornel
