/*
 * Passes sound from the caller to a stream across two threads: Write copies it into a block and
 * queues it, and Run writes the blocks in order and puts each back on the free list. mutex_ guards
 * the lists and quit_, while failed_ and written_ are atomics that can be read without it. Finish
 * joins the thread before it touches the stream, so the two never use it at once.
 */
#include "audio/RecordWriter.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "core/Writers.h"

namespace vornel {

namespace {

bool Put32At(Stream& stream, uint64_t pos, uint32_t value) {
    const uint8_t b[4] = {uint8_t(value), uint8_t(value >> 8), uint8_t(value >> 16), uint8_t(value >> 24)};
    return stream.Seek(pos) && stream.Write(b, 4) == 4;
}

} // namespace

std::unique_ptr<RecordWriter> RecordWriter::Create(std::unique_ptr<Stream> stream, uint32_t blockBytes,
                                                   size_t poolBlocks, uint64_t patchBytes) {
    if (!stream || !WriteWavHeader(*stream, 0)) return nullptr;
    return std::unique_ptr<RecordWriter>(
        new RecordWriter(std::move(stream), blockBytes, poolBlocks, patchBytes));
}

// thread_ is the last member declared, so every field Run uses exists before it starts. A pool of
// 0 blocks would leave FreeBlock nothing to hand out, hence the minimum of 1.
RecordWriter::RecordWriter(std::unique_ptr<Stream> stream, uint32_t blockBytes, size_t poolBlocks,
                           uint64_t patchBytes)
    : stream_(std::move(stream)), blockBytes_(blockBytes), poolBlocks_(std::max<size_t>(1, poolBlocks)),
      patchBytes_(std::max<uint64_t>(1, patchBytes)), thread_(&RecordWriter::Run, this) {}

RecordWriter::~RecordWriter() {
    Finish();
}

// A block from the free list, a new one while the pool may grow, else the
// first one the disk gives back.
RecordWriter::Block* RecordWriter::FreeBlock(std::unique_lock<std::mutex>& lock) {
    if (free_.empty() && pool_.size() < poolBlocks_) {
        auto block = std::make_unique<Block>();
        block->Data.reset(new (std::nothrow) uint8_t[blockBytes_]);
        if (block->Data) {
            pool_.push_back(std::move(block));
            return pool_.back().get();
        }
    }
    // An empty pool means that not even the first block could be allocated: nothing would ever
    // come back, so waiting would never end.
    wake_.wait(lock, [&] { return !free_.empty() || pool_.empty() || Failed(); });
    if (free_.empty()) return nullptr; // no memory at all, or the disk has failed
    Block* block = free_.back();
    free_.pop_back();
    return block;
}

void RecordWriter::Write(const void* data, uint32_t bytes) {
    if (finished_ || Failed() || bytes == 0) return;
    std::unique_lock lock(mutex_);
    Block* block = FreeBlock(lock);
    if (!block) {
        if (!Failed()) failed_.store(true, std::memory_order_release); // nowhere to keep the sound
        return;
    }
    block->Bytes = std::min(bytes, blockBytes_);
    std::memcpy(block->Data.get(), data, block->Bytes);
    queued_.push_back(block);
    wake_.notify_all();
}

// The header written along the way is only a safeguard: the one Finish
// writes is checked.
void RecordWriter::Run() {
    uint64_t patched = 0;
    std::unique_lock lock(mutex_);
    for (;;) {
        wake_.wait(lock, [&] { return quit_ || !queued_.empty(); });
        if (queued_.empty()) return; // quit with nothing left to write
        Block* block = queued_.front();
        queued_.pop_front();
        // After a failure the remaining blocks are only recycled, which still empties the queue
        // and lets Finish join.
        if (!Failed()) {
            // The disk is written without the lock, so Write can go on queueing meanwhile.
            lock.unlock();
            const size_t done = stream_->Write(block->Data.get(), block->Bytes);
            written_.fetch_add(done, std::memory_order_acq_rel);
            if (done < block->Bytes) failed_.store(true, std::memory_order_release);
            const uint64_t written = Written();
            if (!Failed() && written - patched >= patchBytes_) {
                PatchHeader(written);
                // PatchHeader leaves the stream at byte 44; without this seek the next block would
                // overwrite the first sound.
                stream_->Seek(44 + written);
                patched = written;
            }
            lock.lock();
        }
        free_.push_back(block);
        wake_.notify_all();
    }
}

bool RecordWriter::Finish() {
    if (finished_) return true;
    {
        // Setting quit_ under the lock keeps Run from missing the wake-up between its test and its
        // sleep.
        std::lock_guard lock(mutex_);
        quit_ = true;
        wake_.notify_all();
    }
    thread_.join();
    finished_ = true;
    // A stereo 16-bit sample takes 4 bytes: 1003 bytes written become 1000, and the file is cut to
    // 1044.
    const uint64_t whole = Written() & ~uint64_t{3};
    bool ok = true;
    if (whole != Written()) ok = stream_->Truncate(44 + whole);
    written_.store(whole, std::memory_order_release);
    ok = PatchHeader(whole) && stream_->Sync() && ok;
    stream_.reset();
    return ok;
}

// The length at byte 4 leaves out the first 8 of the 44 header bytes: 1000 data bytes give 1036
// there and 1000 at byte 40.
bool RecordWriter::PatchHeader(uint64_t dataBytes) {
    const uint32_t data = static_cast<uint32_t>(dataBytes);
    return Put32At(*stream_, 4, data + 36) && Put32At(*stream_, 40, data);
}

} // namespace vornel
