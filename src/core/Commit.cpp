// Save in place: the overlays are written into the open file, oldest first, so
// where they overlap the newest value ends up on disk, exactly as reads showed it.
// Only the samples the file holds are written: a file whose data chunk claims
// more than it holds never grows.
#include <algorithm>
#include <array>

#include "core/Files.h"
#include "core/Globals.h"
#include "core/Services.h"
#include "core/Wavefl.h"
#include "core/Writers.h"

namespace vornel {

namespace {

uint64_t BytePos(uint32_t dataOffset, int64_t index) {
    return dataOffset + 4 * static_cast<uint64_t>(index);
}

int64_t Span(const Interpolation& o) {
    return std::max<int64_t>(0, int64_t(o.Last) - o.First);
}

// Samples an overlay covers; none when it was trimmed before any value was stored.
int64_t Samples(const Interpolation& o) {
    return std::max<int64_t>(0, int64_t(o.Last) - o.First + 1);
}

bool IsSilence(const Interpolation& o, int channel) {
    return o.Kind == KindLine && o.Channel == channel && o.FirstValue == 0 && o.LastValue == 0;
}

// A left and a right silence over the same range, one directly after the other.
bool IsSilencePair(const Interpolation& left, const Interpolation& right) {
    return IsSilence(left, 0) && IsSilence(right, 1) && left.First == right.First && left.Last == right.Last;
}

// A left KindSamples overlay whose right twin covers the same samples, so
// both can go to disk as one interleaved run.
bool HasTwin(const Interpolation& o) {
    const Interpolation* p = o.Partner;
    const size_t n = static_cast<size_t>(Samples(o));
    return p && o.First >= 0 && o.Kind == KindSamples && p->Kind == KindSamples && p->First == o.First &&
           p->Last == o.Last && o.Values.size() >= n && p->Values.size() >= n;
}

// The samples of the file after dataOffset, its whole samples only.
int64_t HeldSamples(const Stream& stream, uint32_t dataOffset) {
    const uint64_t size = stream.Size();
    return size > dataOffset ? static_cast<int64_t>((size - dataOffset) / 4) : 0;
}

// Writes zero stereo samples first..last (those from sample 0 on, below held).
bool ZeroFill(Stream& stream, uint32_t dataOffset, int64_t first, int64_t last, int64_t held) {
    first = std::max<int64_t>(first, 0);
    last = std::min(last, held - 1);
    stream.Seek(BytePos(dataOffset, first));
    return first > last || WriteZeros(stream, 4 * static_cast<uint64_t>(last - first + 1));
}

// Writes a partnered pair interleaved, left then right value per sample. The
// run is one stretch of the file, passed to the stream a block at a time.
bool WriteTwins(Stream& stream, uint32_t dataOffset, Interpolation& o, int64_t held) {
    std::array<uint8_t, 4 * BlockSamples> block;
    stream.Seek(BytePos(dataOffset, o.First));
    const int64_t count = std::min(Samples(o), held - o.First);
    for (int64_t at = 0; at < count;) {
        const int64_t n = std::min<int64_t>(count - at, BlockSamples);
        for (int64_t k = 0; k < n; ++k) {
            const auto l = static_cast<uint16_t>(o.Values[at + k]),
                       r = static_cast<uint16_t>(o.Partner->Values[at + k]);
            block[4 * k] = static_cast<uint8_t>(l);
            block[4 * k + 1] = static_cast<uint8_t>(l >> 8);
            block[4 * k + 2] = static_cast<uint8_t>(r);
            block[4 * k + 3] = static_cast<uint8_t>(r >> 8);
        }
        if (stream.Write(block.data(), 4 * size_t(n)) != 4 * size_t(n)) return false;
        at += n;
    }
    o.Partner->Written = true;
    return true;
}

// Writes one overlay on its channel a block of samples at a time: the block
// is read back, its values on that channel replaced and the whole written
// again, so the other channel keeps what the file holds. A long one moves the
// gauge and lets pending messages run after each block. Samples before
// sample 0 would land in the header and are never written.
bool CommitOverlay(Stream& stream, uint32_t dataOffset, Interpolation& o, int64_t held, int64_t done,
                   int64_t total, Progress& progress) {
    if (o.Written) return true; // already written with its left twin
    if (HasTwin(o)) return WriteTwins(stream, dataOffset, o, held);
    const bool long_ = o.Last - o.First > 2500;
    const int64_t first = std::max<int32_t>(o.First, 0), last = std::min<int64_t>(o.Last, held - 1);
    std::array<uint8_t, 4 * BlockSamples> block;
    for (int64_t at = first; at <= last;) {
        const int64_t n = std::min<int64_t>(last - at + 1, BlockSamples);
        const size_t bytes = 4 * static_cast<size_t>(n);
        if (!stream.Seek(BytePos(dataOffset, at)) || stream.Read(block.data(), bytes) != bytes) return false;
        for (int64_t k = 0; k < n; ++k) {
            const auto v = static_cast<uint16_t>(o.ValueAt(static_cast<int32_t>(at + k)));
            block[4 * k + 2 * o.Channel] = static_cast<uint8_t>(v);
            block[4 * k + 2 * o.Channel + 1] = static_cast<uint8_t>(v >> 8);
        }
        if (!stream.Seek(BytePos(dataOffset, at)) || stream.Write(block.data(), bytes) != bytes) return false;
        at += n;
        if (long_) progress.Step(Progress::Percent(done + (at - o.First), total));
    }
    return true;
}

} // namespace

bool Interps::Commit(Stream& stream, uint32_t dataOffset) {
    const int64_t held = HeldSamples(stream, dataOffset);
    int64_t total = 0;
    for (const auto& o : items_) total += Span(*o);
    if (total == 0) total = 1;
    bool completed = false;
    {
        Progress progress(" Updating:");
        int64_t done = 0;
        bool written = true;
        for (size_t i = 0; written && i < items_.size() && Progress::Going();) {
            Interpolation& o = *items_[i];
            if (i + 1 < items_.size() && IsSilencePair(o, *items_[i + 1])) {
                written = ZeroFill(stream, dataOffset, o.First, o.Last, held);
                done += 2 * Span(o);
                i += 2;
            } else {
                written = CommitOverlay(stream, dataOffset, o, held, done, total, progress);
                done += Span(o);
                i += 1;
            }
            progress.Step(Progress::Percent(done, total));
        }
        completed = written && Progress::Going();
        if (completed) Clear();
    }
    RefreshDisplay();
    return completed;
}

bool WaveFile::Save() {
    std::unique_ptr<FileStream> stream = FileStream::Open(FileName, OpenMode::ReadWrite);
    if (!stream) {
        // A file made read-only or moved away since it was opened: the edits stay to be saved.
        UI().Beep();
        ShowWriteOpenFailure(FileName);
        return false;
    }
    bool completed = Overlays.Commit(*stream, DataOffset);
    // Commit stops short without a cancel only when the disk took fewer bytes
    // than given; what it wrote counts as saved only once it is on the disk.
    const bool cancelled = !completed && !Progress::Going();
    completed = completed && stream->Sync() && stream->Close();
    if (!completed && !cancelled) ReportWriteFailure(FileName);
    // The overlays left by a cancelled or failed save are written again next
    // time but can no longer be undone.
    UndoList.clear();
    ClearRedo();
    return completed;
}

} // namespace vornel
