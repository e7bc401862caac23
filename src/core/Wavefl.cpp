// The document: creation, the WAV header reader, sample access and undo.
#include <algorithm>
#include <bit>
#include <cstring>
#include <limits>

#include "core/Files.h"
#include "core/Globals.h"
#include "core/Services.h"
#include "core/Wavefl.h"

namespace vornel {

// The peak summary follows every overlay that comes or goes.
WaveFile::WaveFile() {
    ClearCompatBlock();
    Overlays.Changed = [this](int32_t first, int32_t last) {
        if (Summary) Summary->NoteChanged(first, last);
    };
}

// The summary's build stops first; then the overlays go: the redo stack and
// the list own them, nothing else does.
WaveFile::~WaveFile() {
    Summary.reset();
    Overlays.Clear();
    RedoOverlays.clear();
}

// The initial page length is set for an accepted file only: a rejected
// document is destroyed at once, and its page would only sound beeps.
bool WaveFile::Open(const std::string& path, bool matchRate, int initialSeconds) {
    FileName.clear();
    bool accepted = false;
    {
        std::unique_ptr<FileStream> stream = FileStream::Open(path, OpenMode::Read);
        if (!stream) {
            ShowMessageText(OpenFailureText(path), MsgKind::Error);
            return false;
        }
        accepted = ParseHeader(*stream, matchRate);
    }
    if (!accepted) {
        const std::string rate = !matchRate                 ? "44.1kHz or 48kHz"
                                 : Prog.SampleRate == 48000 ? "48kHz"
                                                            : "44.1kHz";
        ShowMessageText(path + " is not a " + rate + " 16bit stereo WAV file", MsgKind::Error);
        return false;
    }
    FileName = AbsolutePath(path);
    if (initialSeconds != 0) {
        const int64_t n = static_cast<int64_t>(initialSeconds) * Prog.SampleRate;
        SetPageLength(static_cast<int32_t>(std::clamp<int64_t>(n, 0, std::numeric_limits<int32_t>::max())));
        UpdateOverlap();
    }
    return true;
}

namespace {

// Little-endian fields read with plain reads; a short read leaves ok false.
struct HeaderReader {
    Stream& s;
    bool ok = true;

    uint32_t U32() {
        uint8_t b[4] = {};
        if (s.Read(b, 4) != 4) ok = false;
        return b[0] | b[1] << 8 | b[2] << 16 | static_cast<uint32_t>(b[3]) << 24;
    }
    uint16_t U16() {
        uint8_t b[2] = {};
        if (s.Read(b, 2) != 2) ok = false;
        return static_cast<uint16_t>(b[0] | b[1] << 8);
    }
    std::string Id() {
        char b[4] = {};
        if (s.Read(b, 4) != 4) ok = false;
        return std::string(b, 4);
    }
};

constexpr int64_t MaxListedChunks = 20;

} // namespace

// Rules beyond the plain field checks, so that no byte sequence can make the
// document point at the wrong bytes:
// - a format chunk shorter than its 16 fixed bytes cannot describe PCM 16-bit
//   stereo and is rejected; its fields would overlap the next chunk header;
// - a chunk whose length runs past the end of the file ends the walk as the
//   end of the file would;
// - sample 0 must lie below 4 GiB, where 32-bit offsets reach;
// - a data chunk without a single whole sample is rejected, so LastSample is
//   never below 0 and the page arithmetic always has a sample to show;
// - the rate is adopted only once the whole header has been accepted;
// - the warning names the first MaxListedChunks unrecognised chunks and
//   ends with ", ..." when there are more, so that its text stays short.
bool WaveFile::ParseHeader(Stream& stream, bool matchRate) {
    HeaderReader r{stream};
    if (r.Id() != "RIFF") return false;
    r.U32();
    if (r.Id() != "WAVE") return false;
    if (r.Id() != "fmt ") return false;
    const uint32_t fmtLength = r.U32();
    bool bad = fmtLength < 16;
    if (r.U16() != 1) bad = true;
    if (r.U16() != 2) bad = true;
    const uint32_t rate = r.U32();
    if (matchRate ? rate != static_cast<uint32_t>(Prog.SampleRate) : rate != 44100 && rate != 48000)
        bad = true;
    r.U32();
    r.U16();
    if (r.U16() != 16) bad = true;
    if (bad || !r.ok) return false;

    const uint64_t size = stream.Size();
    uint64_t pos = 20 + static_cast<uint64_t>(fmtLength); // the byte after the format chunk
    std::string unrecognised;
    int64_t skipped = 0;
    for (;;) {
        if (pos + 8 > size || !stream.Seek(pos)) return false; // end of file reached
        const std::string id = r.Id();
        const uint32_t length = r.U32();
        if (!r.ok) return false;
        if (id == "data") {
            DataLength = length;
            pos += 8;
            break;
        }
        const std::string name = id.substr(0, std::min<size_t>(4, std::strlen(id.c_str())));
        if (++skipped <= MaxListedChunks)
            unrecognised += (unrecognised.empty() ? "\"" : ", \"") + name + "\"";
        else if (skipped == MaxListedChunks + 1)
            unrecognised += ", ...";
        pos += 8 + static_cast<uint64_t>(length);
    }
    if (pos > std::numeric_limits<uint32_t>::max() || DataLength < 4) return false;

    DataOffset = static_cast<uint32_t>(pos);
    NumSamples = static_cast<int32_t>(DataLength / 4);
    PageStart = 0;
    LastSample = NumSamples - 1;
    if (!matchRate) Prog.AdoptRate(static_cast<int32_t>(rate));
    SetPageLength(NumSamples);
    CacheFirst = CacheLast = CacheStep = -1;
    OverlayCacheFirst = OverlayCacheLast = OverlayCacheStep = -1;
    if (!unrecognised.empty())
        ShowMessageText("Unrecognised chunks (type(s): " + unrecognised + ") in WAV header have been ignored",
                        MsgKind::Warning);
    UpdateOverlap();
    return true;
}

std::unique_ptr<FileStream> WaveFile::OpenStream(OpenMode mode) const {
    return FileStream::OpenOrThrow(FileName, mode);
}

std::unique_ptr<FileStream> WaveFile::OpenOrBeep(OpenMode mode) const {
    std::unique_ptr<FileStream> stream = FileStream::Open(FileName, mode);
    if (!stream) {
        UI().Beep();
        // A direct overwrite was confirmed: on a read-only file a beep alone would say nothing.
        if (mode == OpenMode::ReadWrite) ShowWriteOpenFailure(FileName);
    }
    return stream;
}

void WaveFile::SeekFile(Stream& stream, uint64_t position) {
    stream.Seek(position);
}

namespace {
int16_t Le16(const uint8_t* b) {
    return static_cast<int16_t>(b[0] | b[1] << 8);
}
} // namespace

// Bytes the file does not hold (before sample 0 or past its end) read as 0.
void WaveFile::ReadSample(Stream* stream, int32_t index, ReadMode mode, int16_t& left, int16_t& right) const {
    std::unique_ptr<FileStream> own;
    if (!stream) {
        own = OpenStream();
        stream = own.get();
    }
    bool haveLeft = false, haveRight = false;
    if (mode == NewestOverlay) {
        haveLeft = Overlays.LookupNewest(index, 0, left);
        haveRight = Overlays.LookupNewest(index, 1, right);
    } else if (mode == AllOverlays) {
        haveLeft = Overlays.Lookup(index, 0, left);
        haveRight = Overlays.Lookup(index, 1, right);
    }
    if (haveLeft && haveRight) return;
    uint8_t b[4] = {};
    if (index >= 0) {
        SeekFile(*stream, BytePos(index));
        stream->Read(b, 4);
    }
    if (!haveLeft) left = Le16(b);
    if (!haveRight) right = Le16(b + 2);
}

void WaveFile::ReadRange(Stream& stream, bool applyOverlays, int32_t first, int32_t last,
                         int16_t* buffer) const {
    if (first > last) return;
    const size_t count = static_cast<size_t>(static_cast<int64_t>(last) - first + 1);
    const int32_t from = std::max<int32_t>(first, 0);
    const size_t skipped = std::min(static_cast<size_t>(static_cast<int64_t>(from) - first), count);
    std::memset(buffer, 0, 4 * skipped);
    if (from <= last) {
        SeekFile(stream, BytePos(from));
        const size_t read = stream.Read(buffer + 2 * skipped, 4 * (count - skipped));
        std::memset(reinterpret_cast<uint8_t*>(buffer + 2 * skipped) + read, 0, 4 * (count - skipped) - read);
        if constexpr (std::endian::native != std::endian::little)
            for (size_t i = 2 * skipped; i < 2 * count; ++i) {
                const auto* b = reinterpret_cast<const uint8_t*>(buffer + i);
                buffer[i] = Le16(b);
            }
    }
    if (applyOverlays) Overlays.Apply(first, last, buffer);
}

int32_t WaveFile::HeldSamples(const Stream& stream) const {
    const uint64_t size = stream.Size();
    const uint64_t held = size > DataOffset ? (size - DataOffset) / 4 : 0;
    return static_cast<int32_t>(std::min<uint64_t>(held, static_cast<uint64_t>(NumSamples)));
}

// Samples before sample 0 and past the samples the file holds are never
// written. The peak summary learns of the samples written, which change under
// the overlays.
bool WaveFile::WriteRange(Stream& stream, int32_t first, int32_t last, const int16_t* buffer) const {
    last = std::min(last, HeldSamples(stream) - 1);
    if (first > last || last < 0) return true;
    const int32_t from = std::max<int32_t>(first, 0);
    if (Summary) Summary->NoteChanged(from, last);
    const size_t skipped = static_cast<size_t>(static_cast<int64_t>(from) - first);
    const size_t count = static_cast<size_t>(static_cast<int64_t>(last) - from + 1);
    std::vector<uint8_t> bytes(4 * count);
    for (size_t i = 0; i < 2 * count; ++i) {
        const uint16_t v = static_cast<uint16_t>(buffer[2 * skipped + i]);
        bytes[2 * i] = static_cast<uint8_t>(v);
        bytes[2 * i + 1] = static_cast<uint8_t>(v >> 8);
    }
    SeekFile(stream, BytePos(from));
    return stream.Write(bytes.data(), bytes.size()) == bytes.size();
}

void WaveFile::ClearCompatBlock() {
    CompatCacheLeft.clear();
    CompatCacheLeft.shrink_to_fit();
    CompatCacheRight.clear();
    CompatCacheRight.shrink_to_fit();
    CompatOffset = 0;
    CompatStart = CompatEnd = -1;
}

// A step below 1 (no display cache yet) reads every sample.
void WaveFile::ReadCompatCache(Stream* stream) {
    if (CompatStart == -1) return;
    std::unique_ptr<FileStream> own;
    if (!stream) {
        own = OpenStream();
        stream = own.get();
    }
    CompatCacheLeft.clear();
    CompatCacheRight.clear();
    CompatOffset = CompatStart - SelStart;
    const int64_t step = std::max(CacheStep, 1);
    for (int64_t a = CompatStart; a <= CompatEnd; a += step) {
        int16_t l, r;
        ReadSample(stream, static_cast<int32_t>(a), AllOverlays, l, r);
        CompatCacheLeft.push_back(l);
        CompatCacheRight.push_back(r);
    }
}

void WaveFile::Undo() {
    if (UndoList.empty()) return;
    const UndoCount group = UndoList.back();
    RedoList.push_back(group);
    for (int32_t i = 0; i < group.Count && !Overlays.Empty(); ++i)
        RedoOverlays.push_back(Overlays.RemoveNewest());
    Reread = true;
    UndoList.pop_back();
}

void WaveFile::Redo() {
    if (RedoList.empty()) return;
    const UndoCount group = RedoList.back();
    UndoList.push_back(group);
    for (int32_t i = 0; i < group.Count && !RedoOverlays.empty(); ++i) {
        Overlays.Append(std::move(RedoOverlays.back()));
        RedoOverlays.pop_back();
    }
    Reread = true;
    RedoList.pop_back();
}

void WaveFile::ClearRedo() {
    RedoList.clear();
    RedoOverlays.clear();
}

bool WaveFile::CloseUndoGroup(int32_t n) {
    if (n < 1) return false;
    ClearRedo();
    UndoList.push_back(UndoCount{n});
    Reread = true;
    Prog.SaveEnabled = true;
    RefreshDisplay();
    return true;
}

} // namespace vornel
