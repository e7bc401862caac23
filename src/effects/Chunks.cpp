#include "effects/Chunks.h"

#include <algorithm>
#include <memory>
#include <vector>

#include "core/Files.h"
#include "core/Globals.h"
#include "core/SampleOverlays.h"
#include "core/Services.h"
#include "core/Wavefl.h"

namespace vornel {

namespace {
constexpr int32_t Advance = BlockSamples - 1;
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

int32_t ApplyEffect(WaveFile& wave, bool direct, Progress& progress, const ChunkProcess& process) {
    std::unique_ptr<FileStream> file = wave.OpenOrBeep(direct ? OpenMode::ReadWrite : OpenMode::Read);
    if (!file) return 0;
    std::vector<int16_t> buffer(2 * BlockSamples);
    int32_t n = 0;
    bool written = true;
    ForEachChunk(wave.SelStart, wave.SelEnd, progress, [&](int32_t f, int32_t last) {
        if (!Progress::Going()) return true;
        const int32_t count = last - f + 1;
        wave.ReadRange(*file, true, f, last, buffer.data());
        process(buffer.data(), count);
        if (!direct)
            n += AddSampleOverlays(wave.Overlays, f, buffer.data(), count);
        else
            written = wave.WriteRange(*file, f, last, buffer.data());
        return written;
    });
    if (direct) {
        if (!written || !file->Sync()) ReportWriteFailure(wave.FileName);
        wave.Reread = true;
    }
    file.reset();
    wave.CloseUndoGroup(n);
    return n;
}

} // namespace vornel
