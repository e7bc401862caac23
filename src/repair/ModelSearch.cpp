#include "repair/ModelSearch.h"

#include <algorithm>
#include <atomic>
#include <thread>
#include <vector>

#include "core/Files.h"
#include "core/Globals.h"
#include "core/Services.h"
#include "core/Wavefl.h"
#include "repair/ModelDetect.h"
#include "repair/ModelRepeat.h"
#include "repair/Rebuild.h"

namespace vornel {

namespace {

constexpr int32_t SegmentSamples = 1 << 16; // the samples whose clicks one segment reports
constexpr int32_t SegmentMargin = 4096;     // read on each side for the models and the repairs
// Segments read at once. The same whatever the number of cores: repairing in
// place, a batch's segments read their margins before the batch's repairs are
// written and the next batch reads them after, so the batches' bounds decide
// what each segment sees and must not move with the machine.
constexpr int64_t SegmentsPerBatch = 64;

// One segment: what was read, what it found and what its repairs made of it.
struct Segment {
    int32_t From = 0, To = 0;    // the samples it reports
    int32_t First = 0, Last = 0; // the samples it holds
    std::vector<int16_t> Samples, Read;
    std::vector<Glitch> Found;

    void Search(const DeclickParams& p, bool repair, const MusicAround& music, ModelScratch& scratch,
                RebuildWork& rebuild) {
        Found.clear();
        FindModelClicks(p, Samples.data(), First, Last, From, To, Found, &scratch, &music);
        if (!repair) return;
        Read = Samples;
        for (const Glitch& g : Found)
            RebuildInBuffer(Samples.data(), First, Last, g.Channel, g.First, g.Last, CurveOf(p), &rebuild);
    }

    // Writes back the runs of samples the repairs changed, nothing else.
    bool WriteChanges(const WaveFile& wave, Stream& file) const {
        const auto changed = [&](int32_t i) {
            const size_t k = 2 * static_cast<size_t>(i - First);
            return Samples[k] != Read[k] || Samples[k + 1] != Read[k + 1];
        };
        for (int32_t i = First; i <= Last;) {
            if (!changed(i)) {
                ++i;
                continue;
            }
            int32_t end = i;
            while (end < Last && changed(end + 1)) ++end;
            if (!wave.WriteRange(file, i, end, &Samples[2 * static_cast<size_t>(i - First)])) return false;
            i = end + 1;
        }
        return true;
    }
};

// The storage one core searches with, kept from batch to batch: a batch's
// threads end with it, and storage of their own would be made afresh each time.
struct WorkerStorage {
    ModelScratch Model;
    RebuildWork Rebuild;
};

} // namespace

int32_t SearchWithModel(WaveFile& wave, const DeclickParams& p, Stream& file, GlitchList& clicks,
                        bool includeUpdates, bool repairInPlace, const std::function<void(int32_t)>& shown) {
    const int32_t selStart = wave.SelStart, selEnd = wave.SelEnd;
    const int64_t total = int64_t{selEnd} - selStart + 1;
    const int64_t segments = (total + SegmentSamples - 1) / SegmentSamples;
    const int cores = static_cast<int>(std::clamp(std::thread::hardware_concurrency(), 1u, 64u));
    // The cores take a batch's segments one by one, so that one slow segment
    // does not hold the others up.
    std::vector<Segment> batch(static_cast<size_t>(std::min(SegmentsPerBatch, segments)));
    std::vector<WorkerStorage> storage(std::min<size_t>(cores, batch.size()));
    // The batch's samples and the music within ModelRepeatReach of them, read
    // once: the segments take theirs from it, and their clicks are compared
    // with the music around them (read, as the margins are, before the
    // batch's repairs are written).
    std::vector<int16_t> around;
    int32_t count = 0;
    Progress progress(" Searching:");
    for (int64_t next = 0; next < segments && Prog.CancelFlag;) {
        shown(count);
        progress.Step(Progress::Percent(next, segments));
        const size_t n = static_cast<size_t>(std::min<int64_t>(batch.size(), segments - next));
        const int64_t batchFrom = selStart + next * SegmentSamples;
        const int64_t batchTo = std::min<int64_t>(batchFrom + int64_t{SegmentSamples} * n - 1, selEnd);
        MusicAround music;
        music.First = static_cast<int32_t>(std::max<int64_t>(selStart, batchFrom - ModelRepeatReach));
        music.Last = static_cast<int32_t>(std::min<int64_t>(selEnd, batchTo + ModelRepeatReach));
        around.resize(2 * static_cast<size_t>(music.Last - music.First + 1));
        wave.ReadRange(file, includeUpdates, music.First, music.Last, around.data());
        music.Samples = around.data();
        for (size_t k = 0; k < n; ++k) {
            Segment& s = batch[k];
            const int64_t from = selStart + (next + k) * SegmentSamples;
            s.From = static_cast<int32_t>(from);
            s.To = static_cast<int32_t>(std::min<int64_t>(from + SegmentSamples - 1, selEnd));
            s.First = std::max(selStart, s.From - SegmentMargin);
            s.Last = static_cast<int32_t>(std::min<int64_t>(int64_t{s.To} + SegmentMargin, selEnd));
            const auto start = around.begin() + 2 * static_cast<ptrdiff_t>(s.First - music.First);
            s.Samples.assign(start, start + 2 * static_cast<ptrdiff_t>(s.Last - s.First + 1));
        }
        {
            std::atomic<size_t> taken{0};
            const auto work = [&](WorkerStorage& own) {
                for (size_t k; (k = taken++) < n;)
                    batch[k].Search(p, repairInPlace, music, own.Model, own.Rebuild);
            };
            std::vector<std::jthread> workers;
            for (size_t w = 1; w < std::min(storage.size(), n); ++w)
                workers.emplace_back(work, std::ref(storage[w]));
            work(storage[0]);
        }
        for (size_t k = 0; k < n; ++k) {
            const Segment& s = batch[k];
            if (repairInPlace) {
                count += static_cast<int32_t>(s.Found.size());
                if (!s.WriteChanges(wave, file)) {
                    ReportWriteFailure(wave.FileName);
                    return -1;
                }
            } else {
                for (const Glitch& g : s.Found) count += clicks.Add(g);
            }
        }
        next += static_cast<int64_t>(n);
    }
    return count;
}

} // namespace vornel
