// The WAV writers and the file-system questions they ask before writing.
#include "core/Writers.h"

#include <algorithm>
#include <array>
#include <filesystem>
#include <memory>
#include <sys/stat.h>
#include <sys/statvfs.h>

#include "core/Globals.h"
#include "core/Services.h"
#include "core/Wavefl.h"

namespace vornel {

namespace fs = std::filesystem;

namespace {

// The copy buffer of Save As and the section writer: 4 MiB, 1 Mi samples.
constexpr size_t CopyBytes = size_t{4} << 20;
constexpr int32_t CopySamples = CopyBytes / 4;

// The low byte goes first whatever the host's byte order, as WAV fields and samples need: 0x1234
// is stored as 34 12.
void Put16(uint8_t* b, uint16_t v) {
    b[0] = static_cast<uint8_t>(v);
    b[1] = static_cast<uint8_t>(v >> 8);
}

void Put32(uint8_t* b, uint32_t v) {
    for (int i = 0; i < 4; ++i) b[i] = static_cast<uint8_t>(v >> (8 * i));
}

// Leaves the stream just after the four bytes, so a caller that goes on writing elsewhere must
// seek first.
bool Write32At(Stream& stream, uint64_t pos, uint32_t v) {
    uint8_t b[4];
    Put32(b, v);
    return stream.Seek(pos) && stream.Write(b, 4) == 4;
}

} // namespace

// One static block of zeros serves each round, and the last round writes only the remainder. An n
// of 0 writes nothing and succeeds; after a failure some of the zeros may already be in the
// stream.
bool WriteZeros(Stream& stream, uint64_t n) {
    static const std::array<uint8_t, 4 * BlockSamples> zeros{};
    while (n > 0) {
        const size_t k = static_cast<size_t>(std::min<uint64_t>(n, zeros.size()));
        if (stream.Write(zeros.data(), k) != k) return false;
        n -= k;
    }
    return true;
}

bool WavDataFits(uint64_t dataBytes, const std::string& path) {
    if (dataBytes <= MaxWavDataBytes) return true;
    ShowMessageText("Cannot write " + path + ": " + std::to_string(dataBytes / 4) +
                        " samples are more than a WAV file holds",
                    MsgKind::Error);
    return false;
}

bool WriteWavHeader(Stream& stream, uint64_t dataBytes) {
    // The limit is 4294967256 bytes, so dataBytes + 36 is at most 4294967292 and both length
    // fields below keep their value when narrowed to 32 bits.
    if (dataBytes > MaxWavDataBytes) return false;
    const uint32_t rate = static_cast<uint32_t>(Prog.SampleRate);
    std::array<uint8_t, 44> h{'R', 'I', 'F', 'F', 0, 0, 0, 0, 'W', 'A', 'V', 'E', 'f', 'm', 't', ' '};
    // The RIFF length leaves out its own first 8 bytes: 44 - 8 = 36 bytes of header plus the data,
    // so 400 data bytes give 436.
    Put32(&h[4], static_cast<uint32_t>(dataBytes + 36));
    Put32(&h[16], 16);
    Put16(&h[20], 1); // PCM
    Put16(&h[22], 2); // channels
    Put32(&h[24], rate);
    // Bytes per second: each stereo sample takes 4 bytes, so a rate of 44100 gives 176400.
    Put32(&h[28], rate * 4);
    Put16(&h[32], 4);
    Put16(&h[34], 16);
    std::copy_n("data", 4, &h[36]);
    Put32(&h[40], static_cast<uint32_t>(dataBytes));
    return stream.Write(h.data(), h.size()) == h.size();
}

bool HasFreeSpace(const std::string& path, uint64_t bytes) {
    struct statvfs st {};
    if (::statvfs(FolderOf(path).c_str(), &st) != 0 || st.f_frsize == 0) return false;
    // Asks for one block more than the whole blocks in bytes, which covers a partly filled last
    // block: with 4096-byte blocks, 10000 bytes need 10000 / 4096 + 1 = 3, and 0 bytes still need
    // 1.
    return static_cast<uint64_t>(st.f_bavail) >= bytes / st.f_frsize + 1;
}

std::string DriveOf(const std::string& path) {
    std::error_code ec;
    fs::path at = fs::absolute(FolderOf(path), ec).lexically_normal();
    struct stat st {};
    // When the folder cannot be made absolute or examined, the message gets the path as far as it
    // is known.
    if (ec || ::stat(at.c_str(), &st) != 0) return at.string();
    // Climb while the parent folder is on the same file system.
    while (at.has_relative_path()) {
        // With a file system mounted at /mnt/disk, /mnt/disk/music climbs to /mnt/disk and stops
        // there, because /mnt is on another device. The root has no relative part, which ends the
        // loop.
        const fs::path up = at.parent_path();
        struct stat parent {};
        if (::stat(up.c_str(), &parent) != 0 || parent.st_dev != st.st_dev) break;
        at = up;
    }
    return at.string();
}

bool EnsureFreeSpace(const std::string& path, uint64_t bytes) {
    // Asked first because HasFreeSpace also returns false for a missing folder, which would then
    // be reported as a full disk.
    if (!FolderExistsFor(path)) return false;
    if (HasFreeSpace(path, bytes)) return true;
    ShowMessageText("Not enough free space on disk " + DriveOf(path) + " (" + std::to_string(bytes) +
                        " bytes required)",
                    MsgKind::Error);
    return false;
}

std::string NextFreeName(const std::string& path) {
    const fs::path p(path);
    const std::string ext = p.extension().string();
    // Cutting the extension off the original text keeps the folder part exactly as the caller gave
    // it.
    const std::string stem = path.substr(0, path.size() - ext.size());
    std::error_code ec;
    for (uint64_t n = 1;; ++n) {
        std::string name = stem + std::to_string(n) + ext;
        // An error while checking counts as "does not exist", so the search ends there. The name
        // is only found, not reserved: another process can still take it before it is used.
        if (!fs::exists(name, ec)) return name;
    }
}

bool CopyStream(Stream& in, const std::string& inName, Stream& out, const std::string& writeFailure,
                const std::string& caption) {
    // The size is taken once and bounds the copy. An empty input skips the loop and succeeds.
    const uint64_t size = in.Size();
    in.Seek(0);
    out.Seek(0);
    Progress progress(caption);
    std::vector<uint8_t> buffer;
    uint64_t copied = 0;
    // Between files the kernel copies until it cannot; then Read and Write go on.
    auto* fileIn = dynamic_cast<FileStream*>(&in);
    auto* fileOut = dynamic_cast<FileStream*>(&out);
    while (Progress::Going() && copied < size) {
        const size_t block = static_cast<size_t>(std::min<uint64_t>(CopyBytes, size - copied));
        // A return of 0 sends this block and the rest through the buffer. Read and Write then go
        // on from the streams' current positions, so CopyFrom has to leave both just after the
        // bytes it moved.
        size_t n = fileIn && fileOut ? fileOut->CopyFrom(*fileIn, block) : 0;
        if (n > 0) {
            copied += n;
            progress.Step(Progress::Percent(copied, size));
            continue;
        }
        // Clearing fileIn keeps later rounds from trying the kernel copy again. The buffer is
        // allocated only once this path is reached.
        fileIn = nullptr;
        buffer.resize(CopyBytes);
        n = in.Read(buffer.data(), block);
        if (n == 0) break;
        if (out.Write(buffer.data(), n) != n) {
            ShowMessageText(writeFailure, MsgKind::Error);
            return false;
        }
        copied += n;
        progress.Step(Progress::Percent(copied, size));
    }
    // Tested before the size, so that a cancelled copy ends silently and is not reported as a read
    // failure.
    if (!Progress::Going()) return false;
    // A read that ends early would otherwise pass a short copy off as complete.
    if (copied != size) {
        ShowMessageText("Failed to read file " + inName, MsgKind::Error);
        return false;
    }
    return true;
}

bool CopyWholeFile(const std::string& source, const std::string& destination, const std::string& caption) {
    if (SameFile(source, destination)) {
        ShowMessageText("New file same as existing file!", MsgKind::Error);
        return false;
    }
    std::unique_ptr<FileStream> in = FileStream::Open(source, OpenMode::Read);
    if (!in) {
        ShowMessageText(OpenFailureText(source), MsgKind::Error);
        return false;
    }
    if (!EnsureFreeSpace(destination, in->Size())) return false;
    std::unique_ptr<TempFile> out = TempFile::Create(destination);
    const std::string failure = "Failed to write file " + destination;
    // The chain stops at the first failure, so Commit runs only after a complete copy and the
    // destination is not replaced before that.
    return out && CopyStream(*in, source, out->Out(), failure, caption) && out->Commit(failure);
}

bool WriteSection(const WaveFile& wave, const std::string& path, int32_t first, int32_t padding,
                  int32_t last) {
    // Both ends are included: 100..199 gives 100 samples. Widening before the subtraction keeps a
    // range over the whole int32_t span from overflowing. padding must not be negative, since it
    // joins unsigned sums here and in the call of WriteZeros.
    const uint64_t count = static_cast<uint64_t>(static_cast<int64_t>(last) - first + 1);
    if (!OutputIsNotInput(path, wave.FileName) || !WavDataFits((count + padding) * 4, path)) return false;
    std::unique_ptr<FileStream> in = FileStream::Open(wave.FileName, OpenMode::Read);
    if (!in) {
        ShowMessageText(OpenFailureText(wave.FileName), MsgKind::Error);
        return false;
    }
    std::unique_ptr<TempFile> temp = TempFile::Create(path);
    if (!temp) return false;
    Stream& out = temp->Out();
    // The final length is known in advance, so the header is written once and never patched. An
    // interrupted file would not match it, which is why only a finished one is committed.
    bool failed = !WriteWavHeader(out, (count + padding) * 4);
    {
        // The inner block ends the progress display before a write failure is reported.
        Progress progress(" " + fs::path(path).filename().string() + ":");
        std::vector<int16_t> samples(2 * CopySamples);
        std::vector<uint8_t> bytes(CopyBytes);
        // c is 64 bits wide so that stepping past a last of 2147483647 does not overflow; from and
        // from + n - 1 stay within first..last.
        for (int64_t c = first; !failed && c <= last && Progress::Going();) {
            const int32_t n = static_cast<int32_t>(std::min<int64_t>(last - c + 1, CopySamples));
            const int32_t from = static_cast<int32_t>(c);
            wave.ReadRange(*in, true, from, from + n - 1, samples.data());
            // Each sample is two values, left and right, and value k goes to bytes 2k and 2k + 1.
            for (int32_t k = 0; k < 2 * n; ++k) Put16(&bytes[2 * k], static_cast<uint16_t>(samples[k]));
            failed = out.Write(bytes.data(), 4 * size_t(n)) != 4 * size_t(n);
            c += n;
            progress.Step(Progress::Percent(c - first, count));
        }
        failed = failed || (Progress::Going() && !WriteZeros(out, 4 * static_cast<uint64_t>(padding)));
    }
    if (failed) ReportWriteFailure(path);
    // Cancelling is no failure: nothing is reported, but the temporary file is not committed
    // either.
    return !failed && Progress::Going() && temp->Commit();
}

std::optional<SpuriousBytes> FindSpuriousBytes(const WaveFile& wave) {
    std::unique_ptr<FileStream> in = wave.OpenStream();
    // Worked out in 64 bits: a length beyond what a RIFF header can hold
    // cannot be exceeded by the stored one.
    const uint64_t expected = 4 * static_cast<uint64_t>(wave.NumSamples) + wave.DataOffset - 8;
    // Zeroed so that a read yielding nothing leaves a stored length of 0, which counts as no extra
    // bytes.
    uint8_t b[4] = {};
    in->Seek(4);
    in->Read(b, 4);
    const uint32_t stored = b[0] | b[1] << 8 | b[2] << 16 | static_cast<uint32_t>(b[3]) << 24;
    if (expected >= stored) return std::nullopt;
    SpuriousBytes extra;
    extra.Expected = static_cast<uint32_t>(expected);
    extra.Count = stored - extra.Expected;
    extra.First.resize(std::min<uint32_t>(extra.Count, 255));
    // The RIFF length does not count the first 8 bytes of the file, so an Expected of 4036 puts
    // the first extra byte at 4044.
    in->Seek(uint64_t(extra.Expected) + 8);
    // Trimmed to what was really read: the header may claim more bytes than the file has, so First
    // can be shorter than Count suggests.
    extra.First.resize(in->Read(extra.First.data(), extra.First.size()));
    return extra;
}

bool RemoveSpuriousBytes(WaveFile& wave, const SpuriousBytes& extra) {
    std::unique_ptr<FileStream> file = FileStream::Open(wave.FileName, OpenMode::ReadWrite);
    if (!file) return false;
    const uint64_t end = uint64_t(extra.Expected) + 8;
    // The file is only ever made shorter: a RIFF length that claims more than
    // the file holds is corrected without padding the file out.
    if (file->Size() > end && !file->Truncate(end)) return false;
    if (!Write32At(*file, 4, extra.Expected)) return false;
    const uint32_t whole = 4 * static_cast<uint32_t>(wave.NumSamples);
    if (wave.DataLength != whole) {
        // The data length field is the 4 bytes just before the first sample. With 1000 samples a
        // stored 4002 becomes 4000, and wave is updated only once the write has succeeded.
        if (!Write32At(*file, uint64_t(wave.DataOffset) - 4, whole)) return false;
        wave.DataLength = whole;
    }
    return file->Sync() && file->Close();
}

} // namespace vornel
