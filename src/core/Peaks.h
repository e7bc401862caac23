#pragma once
// The peak summary of a document: per block of 256 samples and channel the
// lowest and highest value, with coarser levels above it that each fold 16
// entries of the one below. It is built from the file on a thread of its own
// and kept, through the overlays, up to date for the ranges that change.
#include <algorithm>
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace vornel {

class Stream;
class WaveFile;

// The lowest and highest of a set of sample values; empty while Low > High.
struct PeakRange {
    int16_t Low = 32767;
    int16_t High = -32768;

    bool Empty() const { return Low > High; }
    void Add(int16_t v) {
        if (v < Low) Low = v;
        if (v > High) High = v;
    }
    void Add(const PeakRange& r) {
        if (r.Low < Low) Low = r.Low;
        if (r.High > High) High = r.High;
    }
    bool operator==(const PeakRange&) const = default;
};

// One entry of a level: the range of each channel over its samples.
struct PeakEntry {
    PeakRange Channel[2];

    void Add(const PeakEntry& e) {
        Channel[0].Add(e.Channel[0]);
        Channel[1].Add(e.Channel[1]);
    }
};

// The ranges of `count` interleaved stereo frames.
PeakEntry ScanFrames(const int16_t* frames, int32_t count);

class PeakSummary {
public:
    static constexpr int BlockShift = 8; // 256 samples per block
    static constexpr int32_t Block = 1 << BlockShift;
    static constexpr int FoldShift = 4; // a level folds 16 entries of the one below

    PeakSummary(uint32_t dataOffset, int32_t numSamples);
    ~PeakSummary(); // stops the build and waits for its thread
    PeakSummary(const PeakSummary&) = delete;
    PeakSummary& operator=(const PeakSummary&) = delete;

    // Builds from the stored samples of `file` on a thread of its own, at low
    // priority; `progressed` is called on that thread as blocks become ready.
    void Start(std::unique_ptr<Stream> file, std::function<void()> progressed);
    // The same build on the calling thread.
    void Build(Stream& file, const std::function<void()>& progressed = {});
    void Stop(); // stops the build at once and waits for it
    bool Started() const { return started_; }
    // Whether it summarises a file of this layout.
    bool Fits(uint32_t dataOffset, int32_t numSamples) const {
        return dataOffset == dataOffset_ && std::max(numSamples, 0) == samples_;
    }

    // Samples 0 .. Ready() - 1 are summarised; the whole file once Done().
    int32_t Ready() const { return ready_.load(std::memory_order_acquire); }
    bool Done() const { return Ready() >= samples_; }
    int64_t Blocks() const { return static_cast<int64_t>(levels_[0].size()); }

    // Samples first..last changed: an overlay came or went, or the file was written.
    void NoteChanged(int32_t first, int32_t last);
    // Works the noted changes into the summarised part, reading the samples
    // through the overlays; changes the build has not reached yet wait for it.
    void Refresh(const WaveFile& wave, Stream& stream);

    // The ranges of both channels over whole blocks b0 .. b1 - 1, all ready.
    PeakEntry Range(int64_t b0, int64_t b1) const;
    size_t MemoryBytes() const;

private:
    int64_t Complete(size_t level, int32_t ready) const; // entries of a level whose samples are all ready
    void Fold(size_t level, int64_t from, int64_t to);   // entries from..to - 1 of a level from the one below

    const uint32_t dataOffset_;
    const int32_t samples_;
    std::vector<std::vector<PeakEntry>> levels_;
    std::atomic<int32_t> ready_{0};
    std::atomic<bool> stop_{false};
    std::mutex write_; // taken by every writer of the levels
    std::thread thread_;
    bool started_ = false;
    std::vector<std::pair<int32_t, int32_t>> changed_; // noted changes not yet worked in
};

// The lowest and highest value of each display column and channel, with the
// page they were worked out for.
struct ColumnPeaks {
    int32_t First = -1, Last = -1, Step = -1;
    bool Valid = false;
    std::vector<PeakEntry> Columns;

    bool Of(int32_t first, int32_t last, int32_t step) const { // valid, for that window
        return Valid && First == first && Last == last && Step == step;
    }
};

} // namespace vornel
