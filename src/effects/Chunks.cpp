#include "effects/Chunks.h"

#include <algorithm>
#include <memory>
#include <thread>
#include <vector>

#include "core/Files.h"
#include "core/Globals.h"
#include "core/SampleOverlays.h"
#include "core/Services.h"
#include "core/Wavefl.h"

namespace vornel {

namespace {
constexpr int32_t Advance = BlockSamples - 1;
constexpr int32_t RunChunks = 512; // chunks read and processed together
} // namespace

bool ForEachChunk(int32_t a, int32_t z, Progress& progress,
                  const std::function<bool(int32_t first, int32_t last)>& step) {
    const int64_t gaugeChunks = (static_cast<int64_t>(z) - a) / BlockSamples + 1;
    for (int64_t k = 0;; ++k) {
        const int32_t f = static_cast<int32_t>(a + Advance * k);
        const int32_t h = std::min(f + Advance, z);
        progress.Step(static_cast<int>((k + 1) * 100 / gaugeChunks));
        if (!step(f, h == z ? z : h - 1)) return false;
        if (h == z || !Progress::Going()) return Progress::Going();
    }
}

// The chunks are read and passed through the effect a run of them at a time;
// the overlays a chunk gets never reach into the next, so every chunk reads
// what it would have read on its own. While one run's chunks are laid down,
// the next run, read already, passes through the effect on another thread.
int32_t ApplyEffect(WaveFile& wave, bool direct, Progress& progress, const ChunkProcess& process) {
    std::unique_ptr<FileStream> file = wave.OpenOrBeep(direct ? OpenMode::ReadWrite : OpenMode::Read);
    if (!file) return 0;
    const int32_t z = wave.SelEnd;
    struct Run {
        std::vector<int16_t> Samples = std::vector<int16_t>(2 * static_cast<size_t>(RunChunks * Advance + 1));
        int32_t First = 0, Last = -1;
    } runs[2];
    Run* run = &runs[0];
    Run* next = &runs[1];
    std::jthread processing;
    auto read = [&](Run& r, int32_t f) {
        const int64_t end = static_cast<int64_t>(f) + RunChunks * Advance;
        r.First = f;
        r.Last = end >= z ? z : static_cast<int32_t>(end - 1);
        wave.ReadRange(*file, true, r.First, r.Last, r.Samples.data());
    };
    int32_t n = 0;
    bool written = true;
    ForEachChunk(wave.SelStart, z, progress, [&](int32_t f, int32_t last) {
        if (!Progress::Going()) return true;
        if (f > run->Last) {
            if (processing.joinable()) {
                processing.join();
                std::swap(run, next);
            } else {
                read(*run, f);
                process(run->Samples.data(), run->Last - run->First + 1);
            }
            if (run->Last < z) {
                read(*next, run->Last + 1);
                processing = std::jthread(
                    [&process, next] { process(next->Samples.data(), next->Last - next->First + 1); });
            }
        }
        const int16_t* values = run->Samples.data() + 2 * static_cast<size_t>(f - run->First);
        const int32_t count = last - f + 1;
        if (!direct)
            n += AddSampleOverlays(wave.Overlays, f, values, count);
        else
            written = wave.WriteRange(*file, f, last, values);
        return written;
    });
    if (processing.joinable()) processing.join();
    if (direct) {
        if (!written || !file->Sync()) ReportWriteFailure(wave.FileName);
        wave.Reread = true;
    }
    file.reset();
    wave.CloseUndoGroup(n);
    return n;
}

} // namespace vornel
