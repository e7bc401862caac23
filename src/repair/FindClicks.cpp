#include "repair/FindClicks.h"

#include <algorithm>
#include <array>

#include "core/Files.h"
#include "core/Globals.h"
#include "core/Services.h"
#include "core/Wavefl.h"
#include "repair/Detect.h"

namespace vornel {

namespace {

// One search: the file, the scan buffer and the running count.
class ClickSearch {
public:
    ClickSearch(WaveFile& wave, const DeclickParams& p, Stream& file, GlitchList& clicks, bool includeUpdates,
                bool repairInPlace)
        : wave_(wave), p_(p), file_(file), clicks_(clicks), includeUpdates_(includeUpdates),
          repairInPlace_(repairInPlace) {}

    // Chunks overlap by the click width, so a click at a chunk edge is seen
    // whole and, in repair mode, the next chunk re-reads the repaired tail.
    // (The position ClickWidth before a chunk's end is tested by neither
    // chunk, and segments do not overlap at all: jumps in a segment's last
    // ClickWidth + 1 positions are not tested. Results depend on this
    // layout, so it is kept.)
    // In repair mode a failed write ends the search: Failed() turns true.
    int32_t ScanSegment(int32_t first, int32_t last) {
        int32_t count = 0;
        for (;;) {
            const int32_t c = std::min(first + ScanBufferSamples - 1, last);
            wave_.ReadRange(file_, includeUpdates_, first, c, buffer_.data());
            if (repairInPlace_) {
                read_ = buffer_;
                count += ScanBuffer(p_, buffer_.data(), first, c, nullptr, true);
                if (!WriteChanges(first, c)) return count;
            } else {
                count += ScanBuffer(p_, buffer_.data(), first, c, &clicks_, false);
            }
            if (c == last || !Prog.CancelFlag || failed_) return count;
            first = c - p_.ClickWidth + 1;
        }
    }

    bool Failed() const { return failed_; }

private:
    // Writes back the runs of samples the repairs changed, nothing else.
    bool WriteChanges(int32_t first, int32_t last) {
        const auto changed = [&](int32_t i) {
            const size_t k = 2 * static_cast<size_t>(i - first);
            return buffer_[k] != read_[k] || buffer_[k + 1] != read_[k + 1];
        };
        for (int32_t i = first; i <= last;) {
            if (!changed(i)) {
                ++i;
                continue;
            }
            int32_t end = i;
            while (end < last && changed(end + 1)) ++end;
            if (!wave_.WriteRange(file_, i, end, &buffer_[2 * static_cast<size_t>(i - first)])) {
                ReportWriteFailure(wave_.FileName);
                failed_ = true;
                return false;
            }
            i = end + 1;
        }
        return true;
    }

    WaveFile& wave_;
    const DeclickParams& p_;
    Stream& file_;
    GlitchList& clicks_;
    bool includeUpdates_, repairInPlace_;
    std::array<int16_t, 2 * ScanBufferSamples> buffer_{}, read_{};
    bool failed_ = false;
};

} // namespace

int32_t FindClicks(WaveFile& wave, const DeclickParams& p, std::unique_ptr<GlitchList>& clicks,
                   bool includeUpdates, bool repairInPlace,
                   const std::function<void(const std::string&)>& countText) {
    if (wave.SelStart < 0 || wave.SelStart >= wave.SelEnd) return 0;
    if (!ScanParamsUsable(p)) return 0;
    std::unique_ptr<FileStream> file;
    try {
        file = wave.OpenStream(repairInPlace ? OpenMode::ReadWrite : OpenMode::Read);
    } catch (const FileOpenError&) {
        UI().Beep();
        return 0;
    }
    clicks = std::make_unique<GlitchList>();
    auto show = [&](int32_t count) {
        if (countText) countText("#Clicks Found: " + std::to_string(count));
    };

    ClickSearch search(wave, p, *file, *clicks, includeUpdates, repairInPlace);
    const int32_t selEnd = wave.SelEnd;
    const int64_t a = std::max(Prog.SampleRate / 4, 1);
    const int64_t m = (static_cast<int64_t>(selEnd) - wave.SelStart + a) / a;
    int32_t count = 0;
    {
        Progress progress(" Searching:");
        for (int64_t j = 0;; ++j) {
            show(count);
            progress.Step(Progress::Percent(j + 1, m));
            const int64_t first = wave.SelStart + j * a;
            const int32_t last = static_cast<int32_t>(std::min<int64_t>(first + a - 1, selEnd));
            count += search.ScanSegment(static_cast<int32_t>(first), last);
            if (search.Failed()) return -1;
            if (last == selEnd || !Prog.CancelFlag) break;
        }
    }
    show(count);
    return count;
}

} // namespace vornel
