/*
 * Gives the program byte streams over a file descriptor and over a vector, both working from a
 * position held in the object. File reads and writes pass that position to pread and pwrite, so
 * the descriptor's own offset plays no part and Seek makes no system call. Each file write first
 * draws on one budget shared by the whole process, which also steers Sync and CopyFrom. A stream
 * owns its descriptor from Open or Adopt until Close or the destructor.
 */
#include "core/Stream.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

namespace vornel {

std::string AbsolutePath(const std::string& path) {
    if (path.empty()) return path;
    std::error_code error;
    const std::filesystem::path absolute = std::filesystem::absolute(path, error);
    // When the current folder cannot be determined, the path comes back unchanged rather than as
    // an error.
    return error ? path : absolute.lexically_normal().string();
}

namespace {
std::atomic<int64_t> writeBudget{-1}; // LimitFileWrites; negative: no limit

// Takes up to n bytes from the budget; all of them when there is no limit.
size_t Allowed(size_t n) {
    int64_t budget = writeBudget.load();
    // A failed exchange reloads budget, so take is worked out afresh against what other threads
    // left. With 3 bytes left and n = 8 the result is 3 and the budget becomes 0; it never drops
    // below 0 here, which would mean no limit.
    while (budget >= 0) {
        const int64_t take = std::min<int64_t>(budget, static_cast<int64_t>(n));
        if (writeBudget.compare_exchange_weak(budget, budget - take)) return static_cast<size_t>(take);
    }
    return n;
}
} // namespace

void LimitFileWrites(int64_t bytes) {
    writeBudget = bytes;
}

std::unique_ptr<FileStream> FileStream::Open(const std::string& path, OpenMode mode) {
    int flags = O_CLOEXEC;
    switch (mode) {
    case OpenMode::Read:
        flags |= O_RDONLY;
        break;
    case OpenMode::ReadWrite:
        flags |= O_RDWR;
        break;
    case OpenMode::Create:
        flags |= O_RDWR | O_CREAT;
        break;
    }
    // O_NONBLOCK keeps the open of a FIFO from waiting for its other end; the
    // file is refused at once unless it is regular, and truncated only then.
    int fd = ::open(path.c_str(), flags | O_NONBLOCK, 0666);
    if (fd < 0) return nullptr;
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        // Set after close, which may change errno itself.
        errno = EINVAL;
        return nullptr;
    }
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    if (mode == OpenMode::Create && ::ftruncate(fd, 0) != 0) {
        ::close(fd);
        return nullptr;
    }
    return std::unique_ptr<FileStream>(new FileStream(fd));
}

// The stream closes fd in the end, so the caller must not. It starts at position 0 wherever the
// descriptor's offset stands.
std::unique_ptr<FileStream> FileStream::Adopt(int fd) {
    return std::unique_ptr<FileStream>(new FileStream(fd));
}

std::unique_ptr<FileStream> FileStream::OpenOrThrow(const std::string& path, OpenMode mode) {
    auto s = Open(path, mode);
    if (!s) throw FileOpenError(path);
    return s;
}

FileStream::~FileStream() {
    // A failure is lost here; a caller that must know about it calls Close first.
    Close();
}

bool FileStream::Sync() {
    if (writeBudget.load() == 0) return false;
    int r;
    do r = ::fsync(fd_);
    while (r != 0 && errno == EINTR);
    return r == 0;
}

bool FileStream::Close() {
    if (fd_ < 0) return true;
    const int r = ::close(fd_);
    // Forgetting the number keeps a second Close, or the destructor, from closing an unrelated
    // file that has since been given the same descriptor.
    fd_ = -1;
    return r == 0 || errno == EINTR; // after EINTR the descriptor is gone on Linux
}

size_t FileStream::Read(void* buf, size_t n) {
    size_t done = 0;
    while (done < n) {
        ssize_t r = ::pread(fd_, static_cast<char*>(buf) + done, n - done, static_cast<off_t>(pos_ + done));
        if (r < 0 && errno == EINTR) continue;
        // End of file and an error both end the loop, and the caller sees only a short count.
        if (r <= 0) break;
        done += static_cast<size_t>(r);
    }
    pos_ += done;
    return done;
}

size_t FileStream::Write(const void* buf, size_t wanted) {
    const size_t n = Allowed(wanted);
    size_t done = 0;
    while (done < n) {
        ssize_t r =
            ::pwrite(fd_, static_cast<const char*>(buf) + done, n - done, static_cast<off_t>(pos_ + done));
        if (r < 0 && errno == EINTR) continue;
        if (r <= 0) break;
        done += static_cast<size_t>(r);
    }
    pos_ += done;
    return done;
}

// Under a write limit (tests of a full disk) the copy is left to Write.
size_t FileStream::CopyFrom(FileStream& in, size_t n) {
    if (writeBudget.load() >= 0) return 0;
    // The kernel advances these local copies, so both positions stay put when the copy fails. One
    // call may move fewer than n bytes.
    auto from = static_cast<off_t>(in.pos_), to = static_cast<off_t>(pos_);
    ssize_t r;
    do r = ::copy_file_range(in.fd_, &from, fd_, &to, n, 0);
    while (r < 0 && errno == EINTR);
    if (r <= 0) return 0;
    in.pos_ += static_cast<uint64_t>(r);
    pos_ += static_cast<uint64_t>(r);
    return static_cast<size_t>(r);
}

bool FileStream::Seek(uint64_t pos) {
    pos_ = pos;
    return true;
}

uint64_t FileStream::Size() const {
    struct stat st {};
    return ::fstat(fd_, &st) == 0 ? static_cast<uint64_t>(st.st_size) : 0;
}

bool FileStream::Truncate(uint64_t length) {
    return ::ftruncate(fd_, static_cast<off_t>(length)) == 0;
}

size_t MemoryStream::Read(void* buf, size_t n) {
    // Seek and Truncate can leave the position past the end; without this test the subtraction
    // below would wrap round.
    if (pos_ >= bytes_.size()) return 0;
    size_t k = std::min<uint64_t>(n, bytes_.size() - pos_);
    std::memcpy(buf, bytes_.data() + pos_, k);
    pos_ += k;
    return k;
}

size_t MemoryStream::Write(const void* buf, size_t n) {
    // Writing past the end fills the gap with zeros.
    if (pos_ + n > bytes_.size()) bytes_.resize(pos_ + n);
    std::memcpy(bytes_.data() + pos_, buf, n);
    pos_ += n;
    return n;
}

} // namespace vornel
