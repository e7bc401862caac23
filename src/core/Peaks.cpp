// The peak summary: its levels, the background build and the updates for
// the ranges that changed.
#include "core/Peaks.h"

#include <algorithm>
#include <bit>
#include <chrono>
#include <cstring>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

#include "core/Stream.h"
#include "core/Wavefl.h"

namespace vornel {

namespace {

// Condenses the samples into levels of minimum and maximum entries, so the peaks of a long range
// come from few of them. A background thread, run by Start, fills level 0 from the file chunk by
// chunk, folds the higher levels from it and publishes its progress in ready_. Edits reach the
// summary in two steps: NoteChanged collects ranges, and Refresh scans them again through the
// wave. Both writers change the levels under write_, while Range takes no lock, so its blocks must
// lie below the published count.
constexpr int32_t ChunkSamples = 1 << 18; // 1 MB of sample data a read
constexpr auto NotifyEvery = std::chrono::milliseconds(200);

// Eight values side by side, as the vector units take them.
using Lanes = int16_t __attribute__((vector_size(16)));

// A vector comparison gives all one bits in each lane where it holds and zero elsewhere, so the
// masks pick a value per lane.
Lanes Min(Lanes a, Lanes b) {
    const Lanes less = a < b;
    return (a & less) | (b & ~less);
}
Lanes Max(Lanes a, Lanes b) {
    const Lanes more = a > b;
    return (a & more) | (b & ~more);
}

} // namespace

// Running minima and maxima of eight values, even lanes left and odd ones
// right, keep the loop free of branches.
PeakEntry ScanFrames(const int16_t* frames, int32_t count) {
    constexpr int N = 8;
    Lanes low, high;
    for (int j = 0; j < N; ++j) low[j] = 32767, high[j] = -32768;
    const int32_t values = 2 * count, whole = values / N * N;
    for (int32_t i = 0; i < whole; i += N) {
        Lanes v;
        std::memcpy(&v, frames + i, sizeof v);
        low = Min(v, low);
        high = Max(v, high);
    }
    PeakEntry e;
    // Below four frames no full group of eight exists, and the starting 32767 and -32768 would
    // otherwise enter the entry as samples.
    if (whole > 0) // every lane has taken values
        for (int j = 0; j < N; ++j) {
            e.Channel[j % 2].Add(low[j]);
            e.Channel[j % 2].Add(high[j]);
        }
    for (int32_t i = whole; i < values; ++i) e.Channel[i % 2].Add(frames[i]);
    return e;
}

namespace {

// Entries for the blocks of `count` frames, the last one perhaps short.
void ScanBlocks(const int16_t* frames, int32_t count, PeakEntry* out) {
    for (int32_t at = 0; at < count; at += PeakSummary::Block)
        *out++ = ScanFrames(frames + 2 * at, std::min(PeakSummary::Block, count - at));
}

// The build gives way to the editor: the lowest CPU and I/O priority for its thread.
void LowerPriority() {
    const auto tid = static_cast<id_t>(syscall(SYS_gettid));
    // On Linux a thread id here changes this thread alone. Neither result is looked at: a refusal
    // leaves the build at its usual priority.
    setpriority(PRIO_PROCESS, tid, 19);
    constexpr int WhoProcess = 1, BestEffort = 2, Lowest = 7;
    syscall(SYS_ioprio_set, WhoProcess, 0, BestEffort << 13 | Lowest);
}

} // namespace

PeakSummary::PeakSummary(uint32_t dataOffset, int32_t numSamples)
    : dataOffset_(dataOffset), samples_(std::max(numSamples, 0)) {
    int64_t n = (int64_t{samples_} + Block - 1) >> BlockShift;
    levels_.emplace_back(static_cast<size_t>(n));
    // Each level has a sixteenth of the entries below it, rounded up: 1000 blocks give 63, then 4,
    // then 1.
    while (n > 1) {
        n = (n + 15) >> FoldShift;
        levels_.emplace_back(static_cast<size_t>(n));
    }
}

PeakSummary::~PeakSummary() {
    Stop();
}

// Works once per object, even after Stop. progressed runs on the build thread, so it must not call
// Stop, which would make the thread join itself.
void PeakSummary::Start(std::unique_ptr<Stream> file, std::function<void()> progressed) {
    if (started_) return;
    started_ = true;
    thread_ = std::thread([this, file = std::move(file), progressed = std::move(progressed)] {
        LowerPriority();
        Build(*file, progressed);
    });
}

void PeakSummary::Stop() {
    // Build looks at this only between chunks, so the join may wait for one chunk to be finished.
    stop_ = true;
    if (thread_.joinable()) thread_.join();
}

// The shift reaches 32 at the top levels of a long file: it is taken in 64 bits.
int64_t PeakSummary::Complete(size_t level, int32_t ready) const {
    const auto size = static_cast<int64_t>(levels_[level].size());
    // A short last entry never fills up, so it counts as complete once all samples are in; before
    // that, only entries whose whole span is ready count.
    if (ready >= samples_) return size;
    return std::min(int64_t{ready} >> (BlockShift + FoldShift * static_cast<int>(level)), size);
}

void PeakSummary::Fold(size_t level, int64_t from, int64_t to) {
    const std::vector<PeakEntry>& below = levels_[level - 1];
    for (int64_t j = from; j < to; ++j) {
        // Starts from an empty entry, because adding can only widen one and an edit may have
        // lowered a peak. The level below must be up to date first, so callers go upwards.
        PeakEntry e;
        const int64_t end = std::min<int64_t>((j + 1) << FoldShift, static_cast<int64_t>(below.size()));
        for (int64_t i = j << FoldShift; i < end; ++i) e.Add(below[static_cast<size_t>(i)]);
        levels_[level][static_cast<size_t>(j)] = e;
    }
}

// Samples the file does not hold read as silence, as they do everywhere else.
void PeakSummary::Build(Stream& file, const std::function<void()>& progressed) {
    std::vector<int16_t> frames(2 * static_cast<size_t>(ChunkSamples));
    std::vector<PeakEntry> entries(ChunkSamples / Block);
    auto notified = std::chrono::steady_clock::now();
    for (int32_t start = Ready(); start < samples_ && !stop_;) {
        const int32_t n = std::min(ChunkSamples, samples_ - start);
        const size_t bytes = 4 * static_cast<size_t>(n);
        file.Seek(dataOffset_ + 4 * static_cast<uint64_t>(start));
        const size_t got = file.Read(frames.data(), bytes);
        std::memset(reinterpret_cast<uint8_t*>(frames.data()) + got, 0, bytes - std::min(got, bytes));
        if constexpr (std::endian::native == std::endian::big)
            for (size_t i = 0; i < 2 * static_cast<size_t>(n); ++i) {
                const auto v = static_cast<uint16_t>(frames[i]);
                frames[i] = static_cast<int16_t>(v >> 8 | v << 8);
            }
        ScanBlocks(frames.data(), n, entries.data());
        const int32_t ready = start + n;
        {
            const std::lock_guard lock(write_);
            std::copy_n(entries.begin(), (n + Block - 1) / Block, levels_[0].begin() + (start >> BlockShift));
            // Folds just the entries this chunk completes; one whose sixteen are only partly ready
            // waits for a later chunk.
            for (size_t level = 1; level < levels_.size(); ++level)
                Fold(level, Complete(level, start), Complete(level, ready));
            // Stored last and with release order, so a reader that loads the new count with
            // acquire order also sees the entries it covers.
            ready_.store(ready, std::memory_order_release);
        }
        start = ready;
        const auto now = std::chrono::steady_clock::now();
        if (progressed && (ready == samples_ || now - notified >= NotifyEvery)) {
            notified = now;
            progressed();
        }
    }
}

void PeakSummary::NoteChanged(int32_t first, int32_t last) {
    first = std::max(first, 0);
    last = std::min(last, samples_ - 1);
    if (first <= last) changed_.emplace_back(first, last);
}

void PeakSummary::Refresh(const WaveFile& wave, Stream& stream) {
    if (changed_.empty()) return;
    std::sort(changed_.begin(), changed_.end());
    std::vector<std::pair<int64_t, int64_t>> blocks; // merged, as blocks b0 .. b1 - 1
    for (const auto& [first, last] : changed_) {
        const int64_t b0 = first >> BlockShift, b1 = (last >> BlockShift) + 1;
        // Ranges that touch also merge: blocks 2..3 and 4..5, held as 2, 4 and 4, 6, become 2, 6.
        if (!blocks.empty() && b0 <= blocks.back().second)
            blocks.back().second = std::max(blocks.back().second, b1);
        else
            blocks.emplace_back(b0, b1);
    }
    changed_.clear();

    constexpr int32_t ReadBlocks = 256; // whole blocks in one read
    std::vector<int16_t> frames(2 * static_cast<size_t>(ReadBlocks * Block));
    std::vector<PeakEntry> entries(ReadBlocks);
    const int64_t complete = Complete(0, Ready());
    for (const auto& [b0, b1] : blocks) {
        const int64_t upto = std::min(b1, complete);
        for (int64_t b = b0; b < upto; b += ReadBlocks) {
            const int64_t n = std::min<int64_t>(ReadBlocks, upto - b);
            const auto first = static_cast<int32_t>(b << BlockShift);
            const auto last =
                static_cast<int32_t>(std::min<int64_t>(((b + n) << BlockShift) - 1, samples_ - 1));
            // Read and scanned before the lock is taken, so the build waits only for the copy.
            wave.ReadRange(stream, true, first, last, frames.data());
            ScanBlocks(frames.data(), last - first + 1, entries.data());
            const std::lock_guard lock(write_);
            std::copy_n(entries.begin(), n, levels_[0].begin() + b);
        }
        if (b0 < upto) {
            const std::lock_guard lock(write_);
            // Read again under the lock: the build may meanwhile have completed higher entries
            // from blocks not yet refreshed, and those must be folded anew too.
            const int32_t ready = Ready();
            for (size_t level = 1; level < levels_.size(); ++level) {
                const int shift = FoldShift * static_cast<int>(level);
                Fold(level, b0 >> shift, std::min(((upto - 1) >> shift) + 1, Complete(level, ready)));
            }
        }
        // Blocks the build had not reached are noted again, since it fills them straight from the
        // file; a later Refresh brings in the edits.
        if (upto < b1)
            changed_.emplace_back(
                static_cast<int32_t>(std::max(b0, upto) << BlockShift),
                static_cast<int32_t>(std::min<int64_t>((b1 << BlockShift) - 1, samples_ - 1)));
    }
}

// Climbs a level wherever sixteen aligned entries lie whole inside the range.
PeakEntry PeakSummary::Range(int64_t b0, int64_t b1) const {
    PeakEntry e;
    auto take = [&](size_t level, int64_t i) { e.Add(levels_[level][static_cast<size_t>(i)]); };
    size_t level = 0;
    while (b0 < b1) {
        // For blocks 5 up to but not including 40, level 0 gives 5..15 and 32..39, and entry 1 of
        // level 1 stands for 16..31: 20 entries instead of 35.
        if (level + 1 < levels_.size() && b1 - b0 >= 16) {
            for (; b0 % 16 != 0 && b0 < b1; ++b0) take(level, b0);
            for (; b1 % 16 != 0 && b1 > b0; --b1) take(level, b1 - 1);
            b0 >>= FoldShift;
            b1 >>= FoldShift;
            ++level;
        } else {
            for (; b0 < b1; ++b0) take(level, b0);
        }
    }
    return e;
}

size_t PeakSummary::MemoryBytes() const {
    size_t bytes = 0;
    for (const auto& level : levels_) bytes += level.size() * sizeof(PeakEntry);
    return bytes;
}

} // namespace vornel
