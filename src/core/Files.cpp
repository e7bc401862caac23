/*
 * Replaces files without exposing half-written ones, and holds the path checks and failure
 * messages that go with it. TempFile::Create opens a uniquely named file beside the target, the
 * caller writes through Out(), and Commit syncs it and renames it over the target. A TempFile
 * destroyed without a successful Commit removes its file, so the target keeps its old content.
 * Functions returning bool or a pointer for an output mostly show the message themselves, while
 * those ending in Text only build it.
 */
#include "core/Files.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <random>
#include <sys/stat.h>
#include <unistd.h>

#include "core/Services.h"

namespace vornel {

namespace fs = std::filesystem;

namespace {

// Six letters or digits, different for every call and process.
std::string UniqueSuffix() {
    static const char letters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    // Seeded once per process, on the first call; later calls continue the same sequence.
    static std::mt19937_64 random{std::random_device{}() ^ static_cast<uint64_t>(::getpid())};
    std::string s(6, ' ');
    // sizeof counts the closing zero byte, so the divisor is 62 and the index stays within 0 to
    // 61.
    for (char& c : s) c = letters[random() % (sizeof letters - 1)];
    return s;
}

} // namespace

// Some file systems cannot sync folders; the rename has happened either way.
void SyncFolder(const std::string& folder) {
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
}

// "takes/a.wav" gives "takes"; a bare "a.wav" gives ".", which can be opened and checked like any
// other folder.
std::string FolderOf(const std::string& path) {
    const fs::path folder = fs::path(path).parent_path();
    return folder.empty() ? "." : folder.string();
}

// Compares device and inode, so two names joined by a symbolic or hard link count as one file. If
// either cannot be queried, only equal spelling matches.
bool SameFile(const std::string& a, const std::string& b) {
    if (a == b) return true;
    struct stat sa {
    }, sb{};
    return ::stat(a.c_str(), &sa) == 0 && ::stat(b.c_str(), &sb) == 0 && sa.st_dev == sb.st_dev &&
           sa.st_ino == sb.st_ino;
}

bool OutputIsNotInput(const std::string& output, const std::string& input) {
    if (!SameFile(output, input)) return true;
    ShowMessageText("Cannot write to " + output + ": it is the file being worked on (" + input + ")",
                    MsgKind::Error);
    return false;
}

bool IsRegularFile(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

std::string OpenFailureText(const std::string& path) {
    struct stat st {};
    if (::stat(path.c_str(), &st) == 0 && !S_ISREG(st.st_mode)) return path + " is not a regular file";
    return "Failed to open file " + path;
}

void ShowWriteOpenFailure(const std::string& path) {
    ShowMessageText("Failed to open file " + path + " for reading and writing", MsgKind::Error);
}

void ReportWriteFailure(const std::string& path) {
    ShowMessageText("Failed to write to " + path, MsgKind::Error);
}

namespace {
bool FolderExists(const std::string& folder) {
    struct stat st {};
    return ::stat(folder.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}
} // namespace

// A missing folder takes precedence over the error number, which is then not used.
std::string CreateFailureText(const std::string& path, int error) {
    const std::string folder = FolderOf(path);
    if (!FolderExists(folder)) return "Folder " + folder + " does not exist";
    return "Cannot create file " + path + ": " + std::strerror(error);
}

bool FolderExistsFor(const std::string& path) {
    if (FolderExists(FolderOf(path))) return true;
    ShowMessageText(CreateFailureText(path, ENOENT), MsgKind::Error);
    return false;
}

// The temporary file is destroyed as soon as the comparison is done, and its destructor removes
// it. On failure Create has already shown the reason.
bool CanCreate(const std::string& target) {
    return TempFile::Create(target) != nullptr;
}

std::unique_ptr<TempFile> TempFile::Create(const std::string& target) {
    std::string real = target;
    struct stat st {};
    const bool exists = ::stat(target.c_str(), &st) == 0;
    if (exists && !S_ISREG(st.st_mode)) {
        ShowMessageText(target + " is not a regular file", MsgKind::Error);
        return nullptr;
    }
    if (exists) {
        std::error_code ec;
        // Links are followed so that the rename replaces the file a link leads to and not the link
        // itself. If resolving fails, the given path is used.
        const fs::path resolved = fs::canonical(target, ec);
        if (!ec) real = resolved.string();
    }
    if (!FolderExistsFor(real)) return nullptr;
    // A replaced file keeps its permissions; a new one gets those of any new file.
    const mode_t mode = exists ? (st.st_mode & 07777) : 0666;
    for (int attempt = 0; attempt < 100; ++attempt) {
        // Made in the target's own folder because rename cannot cross file systems.
        std::string path = real + ".vornel-" + UniqueSuffix() + ".part";
        // O_EXCL makes an existing name fail with EEXIST, which leads to another suffix; any other
        // error ends the attempts.
        const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
        if (fd < 0 && errno == EEXIST) continue;
        if (fd < 0) break;
        // The mode given to open is reduced by the umask, so the replaced file's exact permissions
        // are set again here.
        if (exists) ::fchmod(fd, mode);
        return std::unique_ptr<TempFile>(new TempFile(FileStream::Adopt(fd), std::move(path), target, real));
    }
    ShowMessageText(CreateFailureText(target, errno), MsgKind::Error);
    return nullptr;
}

TempFile::TempFile(std::unique_ptr<FileStream> stream, std::string path, std::string target, std::string real)
    : stream_(std::move(stream)), path_(std::move(path)), target_(std::move(target)), real_(std::move(real)) {
    struct stat st {};
    // Remembers which file was made, for the comparison in Remove.
    if (::lstat(path_.c_str(), &st) == 0) device_ = st.st_dev, inode_ = st.st_ino;
}

TempFile::~TempFile() {
    if (!done_) Remove();
}

// Removes the temporary name only while it still leads to the file made here.
void TempFile::Remove() {
    stream_->Close();
    struct stat st {};
    if (::lstat(path_.c_str(), &st) == 0 && st.st_dev == device_ && st.st_ino == inode_)
        ::unlink(path_.c_str());
    done_ = true;
}

bool TempFile::Commit(const std::string& failure) {
    // The order matters: the data is synced before the rename, so the target name does not come to
    // lead to content not yet on the disk. The first step that fails skips the rest.
    const bool ok = stream_->Sync() && stream_->Close() && ::rename(path_.c_str(), real_.c_str()) == 0;
    if (!ok) {
        Remove();
        if (failure.empty())
            ReportWriteFailure(target_);
        else
            ShowMessageText(failure, MsgKind::Error);
        return false;
    }
    // From here the temporary name is gone, and the destructor must not try to remove it.
    done_ = true;
    // Syncs the folder entry too, so that the rename itself lasts through a crash where the file
    // system supports it.
    SyncFolder(FolderOf(real_));
    return true;
}

bool WriteWholeFile(const std::string& path, const void* bytes, size_t n) {
    std::unique_ptr<TempFile> file = TempFile::Create(path);
    if (!file) return false;
    if (file->Out().Write(bytes, n) != n) {
        ReportWriteFailure(path);
        // Leaving without Commit lets the destructor discard the partial file.
        return false;
    }
    return file->Commit();
}

} // namespace vornel
