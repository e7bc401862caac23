#include "effects/Chunks.h"

#include <algorithm>
#include <memory>

#include "core/Files.h"
#include "core/SampleOverlays.h"
#include "core/Services.h"
#include "core/Wavefl.h"
#include "effects/ChunkRuns.h"

namespace vornel {

static_assert(ChunkAdvance == BlockSamples - 1);

bool ForEachChunk(int32_t a, int32_t z, Progress& progress,
                  const std::function<bool(int32_t first, int32_t last)>& step) {
    const int64_t gaugeChunks = (static_cast<int64_t>(z) - a) / BlockSamples + 1;
    for (int64_t k = 0;; ++k) {
        const int32_t f = static_cast<int32_t>(a + ChunkAdvance * k);
        const int32_t last = ChunkLast(f, z);
        progress.Step(static_cast<int>((k + 1) * 100 / gaugeChunks));
        if (!step(f, last)) return false;
        if (last == z || !Progress::Going()) return Progress::Going();
    }
}

void MapSamples(int16_t* samples, int32_t count, const std::vector<int16_t>& table, const bool store[2]) {
    for (int ch = 0; ch < 2; ++ch)
        if (store[ch])
            for (int32_t i = 0; i < count; ++i) samples[2 * i + ch] = table[samples[2 * i + ch] + 32768];
}

// The chunks are read, passed through the effect and, with undo, made into
// overlays on worker threads, a run of them at a time; the overlays a chunk
// gets never reach into the next, so every chunk reads what it would have
// read on its own. Only the laying down, chunk by chunk, is done here.
int32_t ApplyEffect(WaveFile& wave, bool direct, Progress& progress, const ChunkProcess& process, Runs runs) {
    std::unique_ptr<FileStream> file;
    if (direct && !(file = wave.OpenOrBeep(OpenMode::ReadWrite))) return 0;
    const int32_t z = wave.SelEnd;
    RunWork work;
    work.InOrder = runs == Runs::InOrder;
    work.Process = [&process](ChunkRun& run) { process(run.Samples.data(), run.Last - run.First + 1); };
    if (!direct)
        work.Finish = [z](ChunkRun& run) {
            for (int32_t f = run.First; f <= run.Last; f += ChunkAdvance)
                run.Made.push_back(MakeSampleOverlays(
                    f, run.Samples.data() + 2 * static_cast<size_t>(f - run.First), ChunkLast(f, z) - f + 1));
        };
    int32_t n = 0;
    bool written = true;
    {
        ChunkRuns chunks(wave, wave.SelStart, z, std::move(work));
        if (!chunks.Opened()) return 0;
        if (!direct) wave.Overlays.Reserve(wave.SelStart, z);
        ForEachChunk(wave.SelStart, z, progress, [&](int32_t f, int32_t last) {
            if (!Progress::Going()) return true;
            ChunkRun& run = chunks.Reach(f);
            const size_t at = static_cast<size_t>(f - run.First);
            if (!direct) {
                n += AddSampleOverlays(wave.Overlays, run.Made[at / ChunkAdvance]);
                return true;
            }
            written = wave.WriteRange(*file, f, last, run.Samples.data() + 2 * at);
            return written;
        });
    }
    if (direct) {
        if (!written || !file->Sync()) ReportWriteFailure(wave.FileName);
        wave.Reread = true;
    }
    file.reset();
    wave.CloseUndoGroup(n);
    return n;
}

} // namespace vornel
