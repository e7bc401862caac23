#include "repair/Selrep.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <memory>
#include <vector>

#include "core/Files.h"
#include "core/Globals.h"
#include "core/Rounding.h"
#include "core/SampleOverlays.h"
#include "core/Services.h"
#include "core/Wavefl.h"

namespace vornel {

namespace {

// Smooths i .. d - 1 from the values read over i .. d and the value before
// i; stops early after Cancel. Returns the samples smoothed.
int32_t SmoothChunk(const int16_t* v, int32_t count, const int16_t before[2], int16_t* out) {
    int32_t prev[2] = {before[0], before[1]};
    int32_t k = 0;
    for (; k < count - 1 && Prog.CancelFlag; ++k)
        for (int ch = 0; ch < 2; ++ch) {
            const int32_t here = v[2 * k + ch];
            out[2 * k + ch] = static_cast<int16_t>((prev[ch] + here + v[2 * (k + 1) + ch]) / 3);
            prev[ch] = here;
        }
    return k;
}

// The loop both commands share: chunks i .. d of at most 3000 samples from
// SelStart to SelEnd, each read with the overlays applied into `samples`,
// the next starting at d when they overlap, else at d + 1, with the progress
// display. edit(i, d) returns the overlays it added; together they form one
// undo group.
int32_t
EditInChunks(WaveFile& wave, const char* caption, bool overlapping,
             const std::function<int32_t(Stream& file, int32_t i, int32_t d, int16_t* samples)>& edit) {
    const int32_t a = wave.SelStart, z = wave.SelEnd;
    if (a < 0 || a >= z) return 0;
    const std::unique_ptr<FileStream> file = wave.OpenOrBeep();
    if (!file) return 0;
    std::vector<int16_t> samples(2 * BlockSamples);
    const int64_t chunks = (static_cast<int64_t>(z) - a) / BlockSamples + 1; // as the gauge counts them
    int32_t n = 0;
    {
        Progress progress(caption);
        for (int32_t i = a, j = 0;; ++j) {
            const int32_t d = std::min(i + (BlockSamples - 1), z);
            progress.Step(static_cast<int>((j + 1) * 100 / chunks));
            wave.ReadRange(*file, true, i, d, samples.data());
            n += edit(*file, i, d, samples.data());
            if (d == z || !Progress::Going()) break;
            i = overlapping ? d : d + 1;
        }
    }
    if (!wave.CloseUndoGroup(n)) RefreshDisplay();
    return n;
}

} // namespace

int32_t Smooth(WaveFile& wave) {
    std::vector<int16_t> out(2 * BlockSamples);
    return EditInChunks(wave, " Smoothing:", true, [&](Stream& file, int32_t i, int32_t d, int16_t* v) {
        int16_t before[2];
        wave.ReadSample(&file, std::max(i - 1, 0), AllOverlays, before[0], before[1]);
        const int32_t done = SmoothChunk(v, d - i + 1, before, out.data());
        return AddSampleOverlays(wave.Overlays, i, out.data(), done);
    });
}

int32_t Fade(WaveFile& wave, bool fadeIn) {
    const int32_t a = wave.SelStart;
    const double span = static_cast<double>(wave.SelEnd) - a;
    return EditInChunks(wave, " Fading:", false, [&](Stream&, int32_t i, int32_t d, int16_t* v) {
        int32_t k = 0;
        for (; k <= d - i && Prog.CancelFlag; ++k) {
            double g = (static_cast<double>(i) + k - a) / span;
            if (!fadeIn) g = 1.0 - g;
            for (int ch = 0; ch < 2; ++ch)
                v[2 * k + ch] = static_cast<int16_t>(RoundHalfEven(v[2 * k + ch] * g));
        }
        return AddSampleOverlays(wave.Overlays, i, v, k);
    });
}

namespace {

constexpr int64_t PieceSamples = 2000;

} // namespace

// A piece the source file does not hold (its data chunk claims more than the
// file has) is copied as silence, as it reads everywhere else; nothing is
// written past the samples the open file holds. When the source is the open
// file itself and lies before the target, the pieces go from the end
// backwards, so none is read after it was overwritten.
int64_t ReplaceSamples(WaveFile& wave, const WaveFile& source, int64_t startAt, int64_t count) {
    const int64_t m0 = std::min({count, static_cast<int64_t>(source.NumSamples) - startAt + 1,
                                 static_cast<int64_t>(wave.NumSamples) - wave.SelStart});
    if (startAt < 1 || m0 <= 0 || wave.SelStart < 0) return 0;
    const std::unique_ptr<FileStream> from = source.OpenOrBeep();
    const std::unique_ptr<FileStream> to = from ? wave.OpenOrBeep(OpenMode::ReadWrite) : nullptr;
    if (!to) return 0;
    const int64_t m = std::min<int64_t>(m0, wave.HeldSamples(*to) - static_cast<int64_t>(wave.SelStart));
    const uint64_t readAt = source.BytePos(static_cast<int32_t>(startAt - 1));
    const uint64_t writeAt = wave.BytePos(wave.SelStart);
    const bool backwards = SameFile(source.FileName, wave.FileName) && readAt < writeAt;
    std::vector<uint8_t> piece(4 * PieceSamples);
    int64_t done = 0;
    bool written = true;
    Progress progress(" Replacing:");
    while (done < m && Progress::Going()) {
        const int64_t n = std::min(PieceSamples, m - done);
        const uint64_t offset = 4 * static_cast<uint64_t>(backwards ? m - done - n : done);
        const size_t bytes = static_cast<size_t>(4 * n);
        std::memset(piece.data(), 0, bytes);
        from->Seek(readAt + offset);
        from->Read(piece.data(), bytes);
        to->Seek(writeAt + offset);
        if (to->Write(piece.data(), bytes) != bytes) {
            written = false;
            break;
        }
        done += n;
        progress.Step(Progress::Percent(done, m));
    }
    if (!written || !to->Sync()) ReportWriteFailure(wave.FileName);
    return done;
}

} // namespace vornel
