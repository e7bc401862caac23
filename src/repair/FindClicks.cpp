#include "repair/FindClicks.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <condition_variable>
#include <exception>
#include <mutex>
#include <thread>
#include <vector>

#include "core/Files.h"
#include "core/Globals.h"
#include "core/Services.h"
#include "core/Wavefl.h"
#include "repair/Detect.h"
#include "repair/ModelSearch.h"

namespace vornel {

namespace {

// The quarter-second segments of a selection.
struct Segments {
    int64_t Start, End, Size, Count;
    int32_t First(int64_t j) const { return static_cast<int32_t>(Start + j * Size); }
    int32_t Last(int64_t j) const { return static_cast<int32_t>(std::min(Start + j * Size + Size - 1, End)); }
};

// The chunks of one segment: each of the scan buffer's size, overlapping the
// last by the click width, so a click at a chunk edge is seen whole and, in
// repair mode, the next chunk re-reads the repaired tail. (The position
// ClickWidth before a chunk's end is tested by neither chunk, and segments
// do not overlap at all: jumps in a segment's last ClickWidth + 1 positions
// are not tested. Results depend on this layout, so it is kept.)
// scan(first, last) scans one chunk; false stops the segment.
template <typename Scan> void ForEachChunk(const DeclickParams& p, int32_t first, int32_t last, Scan scan) {
    for (;;) {
        const int32_t c = std::min(first + ScanBufferSamples - 1, last);
        if (!scan(first, c) || c == last) return;
        first = c - p.ClickWidth + 1;
    }
}

// The search on one thread, chunk by chunk, as repairing in place needs. In
// repair mode a failed write ends the search: Failed() turns true.
class ClickSearch {
public:
    ClickSearch(WaveFile& wave, const DeclickParams& p, Stream& file, GlitchList& clicks, bool includeUpdates,
                bool repairInPlace)
        : wave_(wave), p_(p), file_(file), clicks_(clicks), includeUpdates_(includeUpdates),
          repairInPlace_(repairInPlace) {}

    int32_t ScanSegment(int32_t first, int32_t last) {
        int32_t count = 0;
        ForEachChunk(p_, first, last, [&](int32_t a, int32_t c) {
            wave_.ReadRange(file_, includeUpdates_, a, c, buffer_.data());
            if (repairInPlace_) {
                read_ = buffer_;
                count += ScanBuffer(p_, buffer_.data(), a, c, nullptr, true);
                if (!WriteChanges(a, c)) return false;
            } else {
                count += ScanBuffer(p_, buffer_.data(), a, c, &clicks_, false);
            }
            return Prog.CancelFlag;
        });
        return count;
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

// The search on a pool of threads. Each thread takes the next segment not yet
// taken, reads it whole and scans its chunks into the segment's own list; the
// calling thread lists the segments' clicks in order through the one list's
// Add, which drops the repeats a single search would have dropped. Every
// segment before the next one to be taken is finished by its thread, so the
// caller, taking them in order, never waits for one that nobody does.
class ParallelSearch {
public:
    ParallelSearch(const WaveFile& wave, const DeclickParams& p, const Segments& s, bool includeUpdates)
        : wave_(wave), p_(p), s_(s), includeUpdates_(includeUpdates), found_(static_cast<size_t>(s.Count)),
          ready_(static_cast<size_t>(s.Count)) {}

    ~ParallelSearch() {
        stop_ = true;
        for (std::thread& t : threads_) t.join();
    }

    // Opens a stream per thread (FileOpenError when one cannot be) and starts them.
    void Start(int threads) {
        for (int t = 0; t < threads; ++t) streams_.push_back(wave_.OpenStream());
        for (auto& stream : streams_) threads_.emplace_back([this, file = stream.get()] { Run(*file); });
    }

    // Waits for segment j, letting window messages run meanwhile, and lists
    // its clicks; the number listed. An error of the segment's read is
    // thrown here.
    int32_t Take(int64_t j, GlitchList& clicks) {
        const size_t k = static_cast<size_t>(j);
        {
            std::unique_lock lock(mutex_);
            while (!ready_[k])
                if (done_.wait_for(lock, std::chrono::milliseconds(50)) == std::cv_status::timeout) {
                    lock.unlock();
                    UI().ProcessMessages();
                    lock.lock();
                }
            if (error_ && failed_ == j) std::rethrow_exception(error_);
        }
        int32_t count = 0;
        for (const Glitch& g : found_[k].Items) count += clicks.Add(g.Position, g.Upward, g.Channel);
        found_[k] = GlitchList();
        return count;
    }

private:
    void Run(Stream& file) {
        std::vector<int16_t> buffer;
        for (int64_t j = next_++; j < s_.Count && !stop_; j = next_++) {
            const int32_t first = s_.First(j), last = s_.Last(j);
            const size_t k = static_cast<size_t>(j);
            std::exception_ptr error;
            try {
                buffer.resize(2 * static_cast<size_t>(last - first + 1));
                wave_.ReadRange(file, includeUpdates_, first, last, buffer.data());
                ForEachChunk(p_, first, last, [&](int32_t a, int32_t c) {
                    ScanBuffer(p_, buffer.data() + 2 * static_cast<size_t>(a - first), a, c, &found_[k],
                               false, false);
                    return true;
                });
            } catch (...) {
                error = std::current_exception();
            }
            std::lock_guard lock(mutex_);
            if (error && !error_) {
                error_ = error;
                failed_ = j;
                stop_ = true;
            }
            ready_[k] = true;
            done_.notify_all();
        }
    }

    const WaveFile& wave_;
    const DeclickParams& p_;
    const Segments s_;
    const bool includeUpdates_;
    std::vector<GlitchList> found_; // per segment, written by the thread that took it
    std::vector<char> ready_;       // per segment, under mutex_
    std::atomic<int64_t> next_{0};
    std::atomic<bool> stop_{false};
    std::mutex mutex_;
    std::condition_variable done_;
    std::exception_ptr error_; // the first failed read and its segment, under mutex_
    int64_t failed_ = -1;
    std::vector<std::unique_ptr<FileStream>> streams_;
    std::vector<std::thread> threads_;
};

int Threads(int asked, int64_t segments) {
    const int machine = static_cast<int>(std::max(std::thread::hardware_concurrency(), 1u));
    return static_cast<int>(std::min<int64_t>(asked > 0 ? asked : machine, segments));
}

} // namespace

int32_t FindClicks(WaveFile& wave, const DeclickParams& p, std::unique_ptr<GlitchList>& clicks,
                   bool includeUpdates, bool repairInPlace,
                   const std::function<void(const std::string&)>& countText, int threads) {
    if (wave.SelStart < 0 || wave.SelStart >= wave.SelEnd) return 0;
    if (!ScanParamsUsable(p)) return 0;
    const int64_t a = std::max(Prog.SampleRate / 4, 1);
    const Segments s{wave.SelStart, wave.SelEnd, a,
                     (static_cast<int64_t>(wave.SelEnd) - wave.SelStart + a) / a};
    // The model search spreads its own segments over the cores.
    const int pool = repairInPlace || p.Shape == csModel ? 1 : Threads(threads, s.Count);
    std::unique_ptr<FileStream> file;
    std::unique_ptr<ParallelSearch> parallel;
    try {
        file = wave.OpenStream(repairInPlace ? OpenMode::ReadWrite : OpenMode::Read);
        if (pool > 1) {
            parallel = std::make_unique<ParallelSearch>(wave, p, s, includeUpdates);
            parallel->Start(pool);
        }
    } catch (const FileOpenError&) {
        UI().Beep();
        if (!repairInPlace) return 0;
        ShowWriteOpenFailure(wave.FileName);
        return -1;
    }
    clicks = std::make_unique<GlitchList>();
    auto show = [&](int32_t count) {
        if (countText) countText("#Clicks Found: " + std::to_string(count));
    };

    if (p.Shape == csModel) {
        const int32_t found = SearchWithModel(wave, p, *file, *clicks, includeUpdates, repairInPlace, show);
        if (found >= 0) show(found);
        return found;
    }
    ClickSearch search(wave, p, *file, *clicks, includeUpdates, repairInPlace);
    int32_t count = 0;
    {
        Progress progress(" Searching:");
        for (int64_t j = 0;; ++j) {
            show(count);
            progress.Step(Progress::Percent(j + 1, s.Count));
            if (!Prog.CancelFlag) break;
            count += parallel ? parallel->Take(j, *clicks) : search.ScanSegment(s.First(j), s.Last(j));
            if (search.Failed()) return -1;
            if (s.Last(j) == s.End || !Prog.CancelFlag) break;
        }
    }
    show(count);
    return count;
}

} // namespace vornel
