#pragma once
// Byte streams with 64-bit offsets: the abstract source every reader and
// writer works on, a file on disk, and a block of memory (tests, fuzzing).
#include <cstddef>
#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace vornel {

// Raised when a file cannot be opened inside a read; the callers that read
// samples catch it, beep and change nothing.
struct FileOpenError : std::runtime_error {
    explicit FileOpenError(const std::string& path) : std::runtime_error("cannot open " + path), Path(path) {}
    std::string Path;
};

// A seekable byte stream with 64-bit offsets that every reader and writer works on.
class Stream {
public:
    virtual ~Stream() = default;
    // Plain reads and writes: they return how many bytes moved, fewer at the end of the file.
    virtual size_t Read(void* buf, size_t n) = 0;
    virtual size_t Write(const void* buf, size_t n) = 0;
    virtual bool Seek(uint64_t pos) = 0;
    virtual uint64_t Tell() const = 0;
    virtual uint64_t Size() const = 0;
    virtual bool Truncate(uint64_t length) = 0;
    // Puts what was written on the disk; false when that failed. A stream in
    // memory has nothing to flush.
    virtual bool Sync() { return true; }

    bool Skip(uint64_t n) { return Seek(Tell() + n); }
};

enum class OpenMode {
    Read,      // existing file, read only
    ReadWrite, // existing file, read and write, not truncated
    Create,    // new or emptied file, read and write
};

// The path as the program keeps it: absolute, resolved against the current
// folder, with "." and ".." taken out (links are kept as named).
std::string AbsolutePath(const std::string& path);

// A regular file on disk, opened without buffering of its own. Opening never
// blocks and refuses anything that is not a regular file (a FIFO, a device
// node, a folder), so no command can hang on one or write into one.
class FileStream : public Stream {
public:
    // Returns nullptr when the file cannot be opened in that mode or is not a
    // regular file.
    static std::unique_ptr<FileStream> Open(const std::string& path, OpenMode mode);
    // Takes over an open descriptor of a regular file (TempFile).
    static std::unique_ptr<FileStream> Adopt(int fd);
    // Like Open for reading, but raises FileOpenError on failure.
    static std::unique_ptr<FileStream> OpenOrThrow(const std::string& path, OpenMode mode = OpenMode::Read);
    ~FileStream() override;

    size_t Read(void* buf, size_t n) override;
    size_t Write(const void* buf, size_t n) override;
    bool Seek(uint64_t pos) override;
    uint64_t Tell() const override { return pos_; }
    uint64_t Size() const override;
    bool Truncate(uint64_t length) override;
    // Flushes what was written to the disk (fsync); false when the disk
    // reports a failure, which is then a failed write.
    bool Sync() override;
    // Closes the file; false when the close reports a failure. Later calls do nothing.
    bool Close();
    // Copies up to n bytes from in's position to this stream's inside the
    // kernel, where the file systems allow it; the bytes copied, 0 at the end
    // of in or when the kernel cannot copy them (then Read and Write can).
    size_t CopyFrom(FileStream& in, size_t n);

private:
    explicit FileStream(int fd) : fd_(fd) {}
    int fd_;
    uint64_t pos_ = 0;
};

// Fault injection for tests: once `bytes` more bytes have been written
// through any FileStream, every further write takes nothing and every sync
// fails, as on a full disk. A negative value lifts the limit.
void LimitFileWrites(int64_t bytes);

// A block of memory read and written as a file (tests, fuzzing).
class MemoryStream : public Stream {
public:
    MemoryStream() = default;
    explicit MemoryStream(std::vector<uint8_t> bytes) : bytes_(std::move(bytes)) {}
    MemoryStream(const uint8_t* data, size_t n) : bytes_(data, data + n) {}

    size_t Read(void* buf, size_t n) override;
    size_t Write(const void* buf, size_t n) override;
    bool Seek(uint64_t pos) override {
        pos_ = pos;
        return true;
    }
    uint64_t Tell() const override { return pos_; }
    uint64_t Size() const override { return bytes_.size(); }
    bool Truncate(uint64_t length) override {
        bytes_.resize(length);
        return true;
    }
    const std::vector<uint8_t>& Bytes() const { return bytes_; }

private:
    std::vector<uint8_t> bytes_;
    uint64_t pos_ = 0;
};

} // namespace vornel
