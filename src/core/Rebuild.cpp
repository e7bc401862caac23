/*
 * Writes a document's samples to a new WAV file, leaving out the deleted sections and putting
 * zeros at the insertion marks, then moves that file into the destination's place. RebuildFile
 * makes its checks, then writes header and samples, sets permissions, syncs and replaces, in that
 * order, while NewFile guards the temporary name so that a failure on the way removes it.
 * Rebuilder walks the deletions in list order and, in each kept stretch, the insertions, so both
 * lists have to be in ascending order. The header goes out before the samples, so RebuiltDataBytes
 * must give exactly the size this walk produces.
 */
#include "core/Rebuild.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

#include "core/Files.h"
#include "core/Globals.h"
#include "core/Services.h"
#include "core/Wavefl.h"
#include "core/Writers.h"

namespace vornel {

namespace {

constexpr size_t CopyBytes = 5000;    // a piece of CopyRange
constexpr int32_t ZeroSamples = 3000; // a piece of WriteZeros
constexpr int MaxTempNumber = 999999; // VN999999 is the last name

// The temporary file being written, removed on every way out but success.
class NewFile {
public:
    NewFile(std::string path, std::unique_ptr<FileStream> stream)
        : path_(std::move(path)), stream_(std::move(stream)) {
        // Device and inode identify the file just made, so that Remove can tell it from another
        // one that has since taken the name.
        struct stat st {};
        if (::lstat(path_.c_str(), &st) == 0) device_ = st.st_dev, inode_ = st.st_ino;
    }
    ~NewFile() {
        if (!kept_) Remove();
    }
    FileStream& Out() { return *stream_; }
    const std::string& Path() const { return path_; }
    dev_t Device() const { return device_; }
    void Keep() { kept_ = true; }
    // Removes the name while it still leads to the file made here.
    void Remove() {
        stream_->Close();
        struct stat st {};
        if (::lstat(path_.c_str(), &st) == 0 && st.st_dev == device_ && st.st_ino == inode_)
            ::unlink(path_.c_str());
        kept_ = true;
    }

private:
    std::string path_;
    std::unique_ptr<FileStream> stream_;
    dev_t device_ = 0;
    ino_t inode_ = 0;
    bool kept_ = false;
};

// Copies and inserts in order, counting the bytes written for the gauge.
class Rebuilder {
public:
    Rebuilder(const WaveFile& wave, Stream& source, Stream& out, const std::string& outName, uint64_t total)
        : wave_(wave), source_(source), out_(out), outName_(outName), total_(total),
          progress_(" Writing temp file:") {}

    // With samples 0..99 and a deletion of 10..19 this copies 0..9, then 20..99. A deletion at
    // sample 0 asks for 0..-1, which copies nothing.
    bool Run() {
        int32_t next = 0;
        for (const Deletion& d : wave_.Deletions) {
            if (!Going()) break;
            CopyWithInsertions(next, d.Start - 1);
            // A deletion that ends inside an earlier one must not pull next back, or deleted
            // samples would be copied.
            if (d.End >= next) next = d.End + 1;
        }
        if (Going()) CopyWithInsertions(next, wave_.LastSample);
        return Going();
    }

private:
    bool Going() const { return !failed_ && Progress::Going(); }

    // For 0..9 with 3 samples inserted at 4 it writes 0..3, three zeros, then 4..9. A mark inside
    // a deletion lies in no kept stretch and is not written; two marks at one position both are.
    void CopyWithInsertions(int32_t a, int32_t b) {
        for (const Insertion& m : wave_.Insertions) {
            if (m.Position < a || m.Position > b || !Going()) continue;
            CopyRange(a, m.Position - 1);
            WriteZeros(m.Length);
            a = m.Position;
        }
        CopyRange(a, b);
    }

    // Samples the file lacks (a data chunk claiming more than it holds) are written as silence.
    void CopyRange(int32_t a, int32_t b) {
        if (b < a) return;
        std::array<uint8_t, CopyBytes> buffer;
        source_.Seek(wave_.BytePos(a));
        for (int64_t at = a; at <= b && Going();) {
            // A sample takes 4 bytes, both channels together, so a full piece is 1250 samples;
            // 3000 samples go out as 1250, 1250 and 500. CopyBytes must stay a multiple of 4.
            const size_t n = static_cast<size_t>(std::min<int64_t>((b - at + 1) * 4, CopyBytes));
            const size_t got = source_.Read(buffer.data(), n);
            // The buffer is reused, so without this fill a short read would write leftover bytes.
            std::fill(buffer.begin() + static_cast<std::ptrdiff_t>(got),
                      buffer.begin() + static_cast<std::ptrdiff_t>(n), 0);
            Put(buffer.data(), n);
            // Advances by what was written, not by what was read, so the length still matches the
            // header.
            at += static_cast<int64_t>(n / 4);
            UI().ProcessMessages();
        }
    }

    void WriteZeros(int64_t samples) {
        static const std::array<uint8_t, 4 * ZeroSamples> zeros{};
        while (samples > 0 && Going()) {
            const int64_t n = std::min<int64_t>(samples, ZeroSamples);
            Put(zeros.data(), 4 * static_cast<size_t>(n));
            samples -= n;
        }
    }

    // A short write sets failed_, which ends the loops through Going(), so the failure is reported
    // once.
    void Put(const uint8_t* bytes, size_t n) {
        if (out_.Write(bytes, n) != n) {
            ReportWriteFailure(outName_);
            failed_ = true;
            return;
        }
        written_ += n;
        progress_.Step(Progress::Percent(static_cast<int64_t>(written_), static_cast<int64_t>(total_)));
    }

    const WaveFile& wave_;
    Stream& source_;
    Stream& out_;
    const std::string& outName_;
    const uint64_t total_;
    uint64_t written_ = 0;
    bool failed_ = false;
    Progress progress_;
};

std::string WithSeparator(const std::string& folder) {
    // An empty folder stays empty, giving a name in the current directory instead of one in the
    // root.
    return folder.empty() || folder.back() == '/' ? folder : folder + "/";
}

// Puts the complete temporary file in place of destination: one rename on
// the same file system; from another one a copy beside the destination,
// renamed over it when complete.
bool Replace(NewFile& made, const std::string& destination) {
    std::string real = destination;
    std::error_code ec;
    // Follows symbolic links, so the rename replaces the file a link leads to and not the link.
    // For a destination that does not exist yet this fails and the given path is used.
    if (const auto resolved = std::filesystem::canonical(destination, ec); !ec) real = resolved.string();
    struct stat folder {};
    if (::stat(FolderOf(real).c_str(), &folder) == 0 && folder.st_dev == made.Device()) {
        made.Out().Close();
        if (::rename(made.Path().c_str(), real.c_str()) != 0) {
            ShowMessageText("Failed to replace old " + destination, MsgKind::Error);
            return false;
        }
        made.Keep();
        SyncFolder(FolderOf(real));
        return true;
    }
    // The temporary file is not marked as kept here, so its destructor removes it whether or not
    // the copy succeeds.
    std::unique_ptr<TempFile> copy = TempFile::Create(destination);
    return copy &&
           CopyStream(made.Out(), made.Path(), copy->Out(), "Failed to write to " + destination,
                      " Moving temp file:") &&
           copy->Commit();
}

} // namespace

std::string TempFileName(const std::string& folder) {
    for (int n = 0; n <= MaxTempNumber; ++n) {
        char name[16];
        std::snprintf(name, sizeof name, "VN%.6d", n);
        const std::string path = WithSeparator(folder) + name;
        struct stat st {};
        // lstat also sees a dangling link as a taken name. Only ENOENT counts as free, so a folder
        // that may not be searched yields the empty result.
        if (::lstat(path.c_str(), &st) != 0 && errno == ENOENT) return path;
    }
    return {};
}

std::string TempFolder(const WaveFile& wave, const std::string& tmpdir) {
    return tmpdir.empty() ? FolderOf(wave.FileName) : tmpdir;
}

uint64_t RebuiltDataBytes(const WaveFile& wave) {
    // 4000 data bytes with 100 samples inserted and 250 deleted give 4000 + 400 - 1000 = 3400.
    return wave.DataLength + 4 * static_cast<uint64_t>(wave.InsertedCount(-1, wave.LastSample)) -
           4 * static_cast<uint64_t>(wave.DeletedCount(-1, wave.LastSample));
}

std::vector<int32_t> MovedMarkers(const WaveFile& wave, const std::vector<int32_t>& markers) {
    std::vector<int32_t> moved;
    for (int32_t m : markers)
        if (wave.DeletionAt(m) < 0) moved.push_back(static_cast<int32_t>(wave.NewPosition(m)));
    return moved;
}

std::vector<Cue> MovedCues(const WaveFile& wave) {
    const int64_t q = Prog.SampleRate == 48000 ? 640 : 588;
    std::vector<Cue> moved;
    for (Cue c : wave.Cues) {
        if (wave.DeletionAt(c.Position) >= 0) continue;
        const int64_t s = wave.NewPosition(c.Position);
        // With q = 588, position 1000 becomes 588 * (1587 / 588) = 1176, while 1176 itself stays,
        // being whole already.
        c.Position = static_cast<int32_t>(q * ((s + q - 1) / q));
        moved.push_back(c);
    }
    return moved;
}

bool RebuildFile(const WaveFile& wave, const std::string& destination, const std::string& folder) {
    // A WAV without samples is a file that will not open again.
    if (RebuiltDataBytes(wave) == 0) {
        ShowMessageText("Every sample is marked for deletion: the file would be left with no samples",
                        MsgKind::Warning);
        return false;
    }
    if (struct stat st{}; ::stat(destination.c_str(), &st) == 0 && !S_ISREG(st.st_mode)) {
        ShowMessageText(destination + " is not a regular file", MsgKind::Error);
        return false;
    }
    const std::string path = TempFileName(folder);
    if (path.empty()) {
        ShowMessageText("No free temporary file name in " + folder, MsgKind::Error);
        return false;
    }
    // O_EXCL makes this fail if the name was taken after TempFileName looked. Reading is allowed
    // too because Replace may have to copy the file to another file system.
    const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (fd < 0) {
        ShowMessageText("Failed to create a temporary file in directory " + folder, MsgKind::Error);
        return false;
    }
    NewFile made(path, FileStream::Adopt(fd));
    const uint64_t data = RebuiltDataBytes(wave);
    if (!HasFreeSpace(path, data + 44)) {
        ShowMessageText("Not enough free space for temporary file on disk " + DriveOf(path) + " (" +
                            std::to_string(data + 44) + " bytes required)",
                        MsgKind::Error);
        return false;
    }
    if (!WavDataFits(data, destination)) return false;
    std::unique_ptr<FileStream> source = FileStream::Open(wave.FileName, OpenMode::Read);
    if (!source) {
        ShowMessageText(OpenFailureText(wave.FileName), MsgKind::Error);
        return false;
    }
    if (!WriteWavHeader(made.Out(), data)) {
        ReportWriteFailure(path);
        return false;
    }
    // A write failure was already reported by Put and a cancel stays silent, so nothing is shown
    // here. The Rebuilder ends with this condition, taking its progress display down.
    if (!Rebuilder(wave, *source, made.Out(), path, data).Run()) return false;
    source.reset();
    // A replaced file keeps its permissions.
    struct stat old {};
    // Done through the open descriptor before the rename, so the file has its permissions when it
    // appears under the final name. For a new destination the creation mode stays.
    if (::stat(destination.c_str(), &old) == 0) ::fchmod(fd, old.st_mode & 07777);
    // The data must reach the disk before the rename; otherwise a crash could leave an incomplete
    // file in the old one's place.
    if (!made.Out().Sync()) {
        ReportWriteFailure(path);
        return false;
    }
    UI().SetCursor(CursorKind::Hourglass);
    const bool replaced = Replace(made, destination);
    RestoreCursor();
    return replaced;
}

} // namespace vornel
