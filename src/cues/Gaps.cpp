#include "cues/Gaps.h"

#include <algorithm>
#include <cmath>

#include "core/Globals.h"
#include "core/Services.h"
#include "cues/Cuepoints.h"

namespace vornel {

namespace {

// Walks the windows of a range and collects the pauses between stretches of sound.
class PauseFinder {
public:
    PauseFinder(int32_t window, int64_t shortest, double level)
        : window_(window), shortest_(shortest), limit_(level * level * window) {}

    // One window of n samples starting at sample start, interleaved left and right.
    void Take(int32_t start, const int16_t* s, int32_t n) {
        int64_t left = 0, right = 0; // whole numbers, which the compiler sums in vectors
        for (int32_t k = 0; k < n; ++k) {
            left += int32_t{s[2 * k]} * s[2 * k];
            right += int32_t{s[2 * k + 1]} * s[2 * k + 1];
        }
        const double limit = limit_ * n / window_;
        if (double(left) <= limit && double(right) <= limit) {
            if (quietFirst_ < 0) {
                quietFirst_ = start;
                afterSound_ = soundSeen_;
            }
            quietEnd_ = start + n;
            loud_ = 0;
        } else if (++loud_ > GapBridgeWindows) {
            if (quietFirst_ >= 0 && afterSound_ && quietEnd_ - quietFirst_ >= shortest_)
                Pauses.push_back({quietFirst_, quietEnd_});
            quietFirst_ = -1;
            soundSeen_ = true;
        }
    }

    std::vector<Pause> Pauses; // a stretch still quiet at the end of the range is the run-out

private:
    int32_t window_;
    int64_t shortest_;
    double limit_; // the sum of squares of a window at the level
    int32_t quietFirst_ = -1, quietEnd_ = 0;
    int loud_ = 0;
    bool soundSeen_ = false, afterSound_ = false;
};

} // namespace

std::optional<std::vector<Pause>> FindPauses(const WaveFile& wave, int32_t first, int32_t last,
                                             const GapParams& params) {
    const int32_t window = std::max(1, Prog.SampleRate / GapWindowsPerSecond);
    const int32_t perBlock = BlockSamples / window * window;
    PauseFinder finder(window, std::llround(params.PauseSeconds * Prog.SampleRate),
                       32768.0 * std::pow(10.0, params.LevelDb / 20));
    std::unique_ptr<FileStream> in = wave.OpenStream();
    std::vector<int16_t> block(2 * static_cast<size_t>(perBlock));
    Progress progress(" Finding Track Gaps:");
    for (int64_t c = first; c <= last; c += perBlock) {
        const int32_t from = static_cast<int32_t>(c);
        const int32_t n = static_cast<int32_t>(std::min<int64_t>(perBlock, int64_t{last} - c + 1));
        wave.ReadRange(*in, true, from, from + n - 1, block.data());
        for (int32_t k = 0; k < n; k += window)
            finder.Take(from + k, &block[2 * static_cast<size_t>(k)], std::min(window, n - k));
        progress.Step(Progress::Percent(c + n - first, int64_t{last} - first + 1));
        if (!Progress::Going()) return std::nullopt;
    }
    return std::move(finder.Pauses);
}

int32_t GapCuePosition(const Pause& pause, int32_t marginMs, int32_t f) {
    return std::max(pause.First, RoundUpToFrame(pause.End, f) - MarginSamples(marginMs, f));
}

// A frame is taken when any cue lies within it.
GapCues AddGapCues(std::vector<Cue>& cues, const std::vector<Pause>& pauses, int32_t marginMs, int32_t f) {
    GapCues counts;
    for (const Pause& pause : pauses) {
        const int32_t p = GapCuePosition(pause, marginMs, f);
        const auto at = std::lower_bound(cues.begin(), cues.end(), p - p % f,
                                         [](const Cue& cue, int32_t q) { return cue.Position < q; });
        if (at != cues.end() && at->Position / f == p / f)
            ++counts.Skipped;
        else if (InsertCue(cues, p, CueKind::TrackIndex1))
            ++counts.Added;
    }
    return counts;
}

} // namespace vornel
