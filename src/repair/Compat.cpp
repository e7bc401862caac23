/*
 * Patches damage by searching the recording for a block that resembles the selection's ends, and
 * by copying samples over others as edit overlays. The search takes reference values from the
 * selection's two end samples, then steps through candidates with two block readers until one
 * fits. Both kinds of copy go through CopySamples, which lays the overlays, closes one undo group
 * and may then have the joins smoothed. The smoothing borrows the wave's selection and folds its
 * undo groups into the copy's, so it must run straight after that group is closed.
 */
#include "repair/Compat.h"

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <memory>
#include <vector>

#include "core/Globals.h"
#include "core/Services.h"
#include "core/Timefmt.h"
#include "core/Wavefl.h"
#include "repair/Repair.h"

namespace vornel {

namespace {

// Says when a long loop should show its state and let window messages run:
// a few dozen times a second, however many steps it takes, so that the
// status text costs no repaint per step.
class Pacer {
public:
    // The next time is counted from now, not from the time missed, so a slow step causes no burst
    // of updates afterwards.
    bool Due() {
        const auto now = std::chrono::steady_clock::now();
        if (now < next_) return false;
        next_ = now + std::chrono::milliseconds(40);
        return true;
    }

private:
    std::chrono::steady_clock::time_point next_{};
};

// Samples with the overlays laid over them, read a block at a time in the
// direction a search moves: a read per sample would cost a system call each.
class SampleBlocks {
public:
    SampleBlocks(const WaveFile& wave, Stream& file, bool forwards)
        : wave_(wave), file_(file), forwards_(forwards), buffer_(2 * BlockSamples) {}

    void At(int64_t i, int32_t& left, int32_t& right) {
        // A reload places the block so that i is its first sample when moving forwards and its
        // last when moving backwards, which keeps the following steps inside it for the longest
        // run. Going backwards, first_ can drop below 0 near the start of the file.
        if (!loaded_ || i < first_ || i > first_ + BlockSamples - 1) {
            loaded_ = true;
            first_ = forwards_ ? i : i - BlockSamples + 1;
            wave_.ReadRange(file_, true, static_cast<int32_t>(first_),
                            static_cast<int32_t>(first_ + BlockSamples - 1), buffer_.data());
        }
        left = buffer_[2 * (i - first_)];
        right = buffer_[2 * (i - first_) + 1];
    }

private:
    const WaveFile& wave_;
    Stream& file_;
    bool forwards_;
    bool loaded_ = false;
    int64_t first_ = 0;
    std::vector<int16_t> buffer_;
};

// Samples first..last, interleaved, with every overlay laid over them.
std::vector<int16_t> ReadSamples(const WaveFile& wave, Stream& file, int32_t first, int32_t last) {
    std::vector<int16_t> samples(2 * (static_cast<size_t>(int64_t{last} - first) + 1));
    for (int64_t from = first; from <= last; from += BlockSamples) {
        const int64_t to = std::min<int64_t>(from + BlockSamples - 1, last);
        wave.ReadRange(file, true, static_cast<int32_t>(from), static_cast<int32_t>(to),
                       samples.data() + 2 * (from - first));
    }
    return samples;
}

// v matches the reference r (never 0) when the step between them is within rel percent of r.
bool Matches(int32_t v, int32_t r, int32_t rel) {
    // The division drops the fraction and the comparison is strict: with r = 200 and rel = 50, v =
    // 299 gives 9900 / 200 = 49 and matches, while v = 300 gives 50 and does not.
    return std::abs((v - r) * 100 / r) < rel;
}

int32_t NonZero(int16_t v) {
    return v == 0 ? 1 : v;
}

// Which source channel each destination channel takes; -1 leaves it alone.
struct ChannelMap {
    int From[2];
};

// The copy both block copies and the channel copy are made of.
int32_t CopySamples(WaveFile& wave, int32_t start, int32_t end, int32_t dest, ChannelMap map, bool smooth) {
    if (start > end) return 0;
    std::vector<int16_t> source;
    try {
        auto file = wave.OpenStream();
        source = ReadSamples(wave, *file, start, end);
    } catch (const FileOpenError&) {
        UI().Beep();
        return 0;
    }
    int32_t n = 0;
    {
        Progress progress(" Copying:");
        Pacer pacer;
        int percent = 0;
        for (int64_t i = start; i <= end && Progress::Going(); ++i) {
            const int64_t k = i - start;
            const auto d = static_cast<int32_t>(dest + k);
            for (int ch = 0; ch < 2; ++ch) {
                if (map.From[ch] < 0) continue;
                const int16_t v = source[2 * k + map.From[ch]];
                // Copying 10..12 to 100 lays lines over 100-101, 101-102 and 102-103, so 103 takes
                // the value of sample 12.
                n += wave.Overlays.AddLine(d, d + 1, ch, v, v);
            }
            const int now = Progress::Percent(k, int64_t{end} - start);
            if (now != percent || pacer.Due()) progress.Step(percent = now);
        }
    }
    const bool grouped = wave.CloseUndoGroup(n);
    if (smooth)
        SmoothCopyEdges(wave, dest, static_cast<int32_t>(dest + (int64_t{end} - start)), map.From[0] >= 0,
                        map.From[1] >= 0, grouped);
    RefreshDisplay();
    return n;
}

} // namespace

// Lo and Hi keep the whole candidate, c to c + n, inside the file. First also stays clear of the
// selection, sharing at most one end sample with it. For a selection 1000..1500 with CompatOffset
// 0, d is 50: forwards starts at max(1050, 1500) = 1500, backwards at min(950, 500) = 500. First
// may lie outside Lo..Hi, and then no candidate is tested.
CompatSearch CompatSearchBounds(const WaveFile& w, const CompatParams& p, int32_t range) {
    const int64_t a = w.SelStart, z = w.SelEnd, n = z - a;
    CompatSearch s;
    s.Lo = std::max<int64_t>(a - range, 0);
    s.Hi = std::min<int64_t>(a + range, w.LastSample - n);
    const int64_t d = n / 10; // the search first moves away by a tenth of the block
    if (p.CompatForwards)
        s.First = std::max(a + w.CompatOffset + d, z);
    else
        s.First = std::min(a + w.CompatOffset - d, a - n);
    return s;
}

std::string SearchingText(int32_t selStart, int64_t c) {
    return c < selStart ? " Searching; offset now: -" + FormatTime(static_cast<int32_t>(selStart - c))
                        : " Searching; offset now: +" + FormatTime(static_cast<int32_t>(c - selStart));
}

bool FindNextCompatibleBlock(WaveFile& w, const CompatParams& p) {
    if (w.SelStart < 0 || w.SelStart >= w.SelEnd) {
        UI().Beep();
        return false;
    }
    // n is the distance between the two end samples, not a count, so c + n is the last sample of
    // candidate c.
    const int32_t a = w.SelStart, n = w.SelEnd - w.SelStart;
    const CompatSearch s = CompatSearchBounds(w, p, Prog.CompatSearchRange);
    std::unique_ptr<FileStream> file;
    int16_t l, r;
    int32_t aL, aR, zL, zR;
    try {
        file = w.OpenStream();
        w.ReadSample(file.get(), a, AllOverlays, l, r);
        aL = NonZero(l), aR = NonZero(r);
        w.ReadSample(file.get(), w.SelEnd, AllOverlays, l, r);
        zL = NonZero(l), zR = NonZero(r);
    } catch (const FileOpenError&) {
        UI().Beep();
        return false;
    }
    const int step = p.CompatForwards ? 1 : -1;
    const int64_t total = p.CompatForwards ? s.Hi - s.First : s.First - s.Lo;
    const int32_t rel = p.CompatRelSize;
    bool found = false;
    {
        Progress progress(SearchingText(a, s.First));
        Pacer pacer;
        // The two ends of a candidate can lie far apart, so each has its own reader; a shared one
        // could reload at every switch between them.
        SampleBlocks starts(w, *file, p.CompatForwards), ends(w, *file, p.CompatForwards);
        int64_t shown = s.First, c = s.First;
        // The increment also runs after a find, so once the loop ends the candidate tested last is
        // c - step, which the closing status text relies on.
        for (; s.Lo <= c && c <= s.Hi && !found && Progress::Going(); c += step) {
            if (pacer.Due()) {
                progress.Status(SearchingText(a, shown = c));
                progress.Step(Progress::Percent(std::abs(c - s.First), total));
            }
            int32_t cL, cR, eL, eR;
            starts.At(c, cL, cR);
            ends.At(c + n, eL, eR);
            const bool left = !Prog.EditLeft || (Matches(cL, aL, rel) && Matches(eL, zL, rel));
            const bool right = !Prog.EditRight || (Matches(cR, aR, rel) && Matches(eR, zR, rel));
            if (left && right) {
                w.CompatStart = static_cast<int32_t>(c);
                w.CompatEnd = static_cast<int32_t>(c + n);
                w.ReadCompatCache(file.get());
                found = true;
            }
        }
        // The text ends as an update at every candidate would leave it: at the last one tested.
        if (c - step != shown && c != s.First) progress.Status(SearchingText(a, c - step));
    }
    file.reset();
    if (!found) ShowMessageText("No compatible block found", MsgKind::Warning);
    RefreshDisplay();
    return found;
}

int32_t CopyEarlierBlock(WaveFile& wave, int32_t start, int32_t end, int32_t dest, bool left, bool right,
                         bool smooth) {
    return CopySamples(wave, start, end, dest, {{left ? 0 : -1, right ? 1 : -1}}, smooth);
}

int32_t CopyOtherChannel(WaveFile& wave, int32_t start, int32_t end, bool fromLeft, bool smooth) {
    const ChannelMap map = fromLeft ? ChannelMap{{-1, 0}} : ChannelMap{{1, -1}};
    return CopySamples(wave, start, end, start, map, smooth);
}

void SmoothCopyEdges(WaveFile& wave, int32_t first, int32_t last, bool left, bool right, bool merge) {
    if (first >= last) return;
    const int32_t selStart = wave.SelStart, selEnd = wave.SelEnd;
    for (const int32_t p : {first, last}) {
        // Interpolate works on the wave's selection, so each join is selected in turn and the
        // saved selection is put back after the loop.
        wave.SelStart = std::max(p - 5, 0);
        wave.SelEnd = std::min(p + 5, wave.LastSample);
        const bool grouped = Interpolate(wave, left, right, true) > 0;
        // Folding adds the newest group's Count to the one below and drops the newest. A copy of
        // 200 overlays and a join of 18 become one group of 218, which is again on top when the
        // second join is folded.
        if (merge && grouped && wave.UndoList.size() >= 2) {
            wave.UndoList[wave.UndoList.size() - 2].Count += wave.UndoList.back().Count;
            wave.UndoList.pop_back();
        }
    }
    wave.SelStart = selStart;
    wave.SelEnd = selEnd;
}

} // namespace vornel
