#pragma once
// Writes a recording to its file on a thread of its own, so that a disk that
// is slow for a moment holds up neither the user-interface thread nor the
// sound card: each buffer is copied into a pool and written in order. The
// first write that comes up short (a full disk) ends the writing and what was
// written stays. Every so often the header is brought up to date, so that a
// file cut off by a crash or a power cut still opens with nearly all of its
// sound; Finish writes what is still queued and patches the header to hold
// every whole sample on disk.
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "core/Stream.h"

namespace vornel {

class RecordWriter {
public:
    // Writes the header of an empty 16-bit stereo file at the current
    // SampleRate into stream; none when the stream took fewer than its 44
    // bytes. The pool holds up to poolBlocks copies of blockBytes each; the
    // header is patched whenever patchBytes more have been written.
    static std::unique_ptr<RecordWriter> Create(std::unique_ptr<Stream> stream, uint32_t blockBytes,
                                                size_t poolBlocks, uint64_t patchBytes);
    ~RecordWriter(); // finishes the file when Finish was not called
    RecordWriter(const RecordWriter&) = delete;
    RecordWriter& operator=(const RecordWriter&) = delete;

    // Queues a copy of bytes (at most blockBytes) for writing. It waits only
    // when the whole pool is still waiting for the disk. After a failed write
    // nothing more is queued.
    void Write(const void* data, uint32_t bytes);
    bool Failed() const { return failed_.load(std::memory_order_acquire); }
    // Writes what is queued, cuts a part-sample a short write left, patches
    // the data length at bytes 4 and 40, puts the file on the disk and closes
    // it. False when the header could not be patched or the disk failed.
    bool Finish();
    // The data bytes on disk (whole samples once finished).
    uint64_t Written() const { return written_.load(std::memory_order_acquire); }

private:
    struct Block {
        std::unique_ptr<uint8_t[]> Data;
        uint32_t Bytes = 0;
    };
    RecordWriter(std::unique_ptr<Stream> stream, uint32_t blockBytes, size_t poolBlocks, uint64_t patchBytes);
    void Run();
    bool PatchHeader(uint64_t dataBytes);
    Block* FreeBlock(std::unique_lock<std::mutex>& lock);

    std::unique_ptr<Stream> stream_;
    const uint32_t blockBytes_;
    const size_t poolBlocks_;
    const uint64_t patchBytes_;
    std::vector<std::unique_ptr<Block>> pool_; // grows as the disk falls behind, up to poolBlocks_
    std::vector<Block*> free_;
    std::deque<Block*> queued_;
    std::mutex mutex_;
    std::condition_variable wake_;
    bool quit_ = false, finished_ = false;
    std::atomic<bool> failed_{false};
    std::atomic<uint64_t> written_{0};
    std::thread thread_;
};

} // namespace vornel
