/*
 * Plays into one WAV file and records from another, behaving like a sound card with one device,
 * number 0. Each direction has its own thread, started on open and joined on close; buffer queues
 * and switches are shared under mutex_, and every change wakes the threads through wake_. Played
 * buffers are marked done by the player thread itself, while recorded ones also wait in filled_
 * until DeliverInput passes them to the notification. Without fast_, both loops wait as long as a
 * buffer would last on a real card. Queued buffers must be finished or reset before a close
 * succeeds.
 */
#include "audio/FileDevice.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "core/Files.h"
#include "core/Writers.h"

namespace vornel {

namespace {

using Clock = std::chrono::steady_clock;

// Builds the number from the low byte up: 44 AC 00 00 in hex gives 44100. The cast keeps the top
// byte from being shifted into an int's sign bit.
uint32_t Le32(const uint8_t* p) {
    return p[0] | p[1] << 8 | p[2] << 16 | uint32_t(p[3]) << 24;
}

// Finds the sample data of a 16-bit stereo PCM file: start and end offsets, and its rate.
bool FindData(Stream& s, uint64_t& start, uint64_t& end, uint32_t& rate) {
    uint8_t riff[12];
    if (s.Read(riff, 12) != 12 || std::memcmp(riff, "RIFF", 4) || std::memcmp(riff + 8, "WAVE", 4))
        return false;
    bool pcm = false;
    uint8_t chunk[8];
    while (s.Read(chunk, 8) == 8) {
        uint32_t size = Le32(chunk + 4);
        if (!std::memcmp(chunk, "fmt ", 4)) {
            uint8_t fmt[16];
            if (size < 16 || s.Read(fmt, 16) != 16) return false;
            pcm = fmt[0] == 1 && fmt[1] == 0 && fmt[2] == 2 && fmt[3] == 0 && fmt[14] == 16;
            rate = Le32(fmt + 4);
            // Chunks are padded to even length, so an odd size skips one byte more. A format chunk
            // of 18 bytes leaves 2 to skip after the 16 read.
            s.Skip(size - 16 + (size & 1));
        } else if (!std::memcmp(chunk, "data", 4)) {
            start = s.Tell();
            // A data size larger than the file is cut to what is there. The format chunk must have
            // come before, or pcm is still false.
            end = std::min<uint64_t>(start + size, s.Size());
            return pcm;
        } else {
            s.Skip(size + (size & 1));
        }
    }
    return false;
}

DeviceCaps FileCaps(const std::string& path) {
    return {DeviceName("File: " + path), Format4S16 | Format48S16};
}

} // namespace

FileDevice::FileDevice(std::string outPath, std::string inPath, bool fast)
    : outPath_(std::move(outPath)), inPath_(std::move(inPath)), fast_(fast) {}

FileDevice::~FileDevice() {
    if (outOpen_) OutClose();
    if (inOpen_) InClose();
}

DeviceCaps FileDevice::OutDevCaps(int device) {
    return device == 0 ? FileCaps(outPath_) : DeviceCaps{};
}
DeviceCaps FileDevice::InDevCaps(int device) {
    return device == 0 ? FileCaps(inPath_) : DeviceCaps{};
}

std::chrono::nanoseconds FileDevice::Duration(uint32_t bytes) const {
    // Multiplies before dividing to keep precision; even the largest uint32_t count times a
    // thousand million fits in int64_t. At 176400 bytes per second, 17640 bytes last 100 ms.
    return std::chrono::nanoseconds(int64_t(bytes) * 1000000000 / format_.BytesPerSecond());
}

// Sets one of the threads' switches under the lock and wakes them.
int FileDevice::Switch(bool open, bool& flag, bool value) {
    if (!open) return WaveInvalidHandle;
    std::lock_guard lock(mutex_);
    flag = value;
    wake_.notify_all();
    return WaveOk;
}

// ---- Output ----

int FileDevice::OutOpen(int device, const WaveFormat& format) {
    if (device != 0 || outPath_.empty()) return WaveBadDeviceId;
    if (outOpen_) return WaveAllocated;
    // The file is created at the first open only and stays open across OutClose, so later opens
    // append to it.
    if (!outFile_) {
        outFile_ = FileStream::Open(outPath_, OpenMode::Create);
        if (!outFile_) {
            failure_ = IsRegularFile(outPath_) || errno != EINVAL ? CreateFailureText(outPath_, errno)
                                                                  : outPath_ + " is not a regular file";
            return WaveNoDriver;
        }
        if (!WriteWavHeader(*outFile_, 0)) {
            outFile_.reset();
            failure_ = "Failed to write to " + outPath_;
            return WaveError;
        }
    } else if (format.SampleRate != format_.SampleRate) {
        return WaveBadFormat; // one file holds one rate
    }
    failure_.clear();
    format_ = format;
    // The switches are set before the thread starts, as PlayLoop would otherwise see the quit flag
    // of the last close.
    paused_ = quitOut_ = false;
    outOpen_ = true;
    player_ = std::thread(&FileDevice::PlayLoop, this);
    return WaveOk;
}

int FileDevice::QueueOut(WaveHeader& header) {
    std::lock_guard lock(mutex_);
    playing_.push_back(&header);
    wake_.notify_all();
    return WaveOk;
}

// A buffer stays at the front of playing_ while it sounds, so OutClose still counts it and
// OutReset can finish it. It is written once, when it first reaches the front.
void FileDevice::PlayLoop() {
    std::unique_lock lock(mutex_);
    WaveHeader* current = nullptr; // the buffer now sounding, already written
    Clock::duration remaining{};
    uint64_t resets = resets_;
    for (;;) {
        wake_.wait(lock, [&] { return quitOut_ || (!paused_ && !playing_.empty()); });
        if (quitOut_) return;
        // After a reset the same header may be queued again, so comparing pointers would not show
        // that it is new; the changed counter does.
        if (resets != resets_) current = nullptr, resets = resets_;
        WaveHeader* h = playing_.front();
        if (h != current) {
            current = h;
            // After a write failure nothing more is written, but buffers still run out in their
            // usual time, so the caller is not left waiting.
            if (failure_.empty()) Append(*h);
            remaining = Duration(h->BufferLength);
        }
        if (!fast_) {
            Clock::time_point due = Clock::now() + remaining;
            wake_.wait_until(lock, due, [&] { return quitOut_ || paused_ || resets != resets_; });
            if (quitOut_ || resets != resets_) continue;
            if (paused_) {
                // A pause keeps the unplayed time: a 100 ms buffer paused after 30 ms waits
                // another 70 ms when restarted.
                remaining = std::max<Clock::duration>(due - Clock::now(), {});
                continue;
            }
        }
        playing_.pop_front();
        current = nullptr;
        h->Finish();
    }
}

// Called with the lock held. The file never grows past what its header can describe.
void FileDevice::Append(const WaveHeader& h) {
    if (outBytes_ + h.BufferLength > MaxWavDataBytes) {
        failure_ = "Cannot write " + outPath_ + ": more samples than a WAV file holds";
        return;
    }
    const size_t written = outFile_->Write(h.Data, h.BufferLength);
    // Only whole 4-byte sample frames are counted, so 1026 bytes written count as 1024.
    outBytes_ += written & ~size_t{3};
    if (written != h.BufferLength) failure_ = "Failed to write to " + outPath_;
}

std::string FileDevice::OutFailure() const {
    std::lock_guard lock(mutex_);
    return failure_;
}

int FileDevice::OutPause() {
    return Switch(outOpen_, paused_, true);
}

int FileDevice::OutRestart() {
    return Switch(outOpen_, paused_, false);
}

int FileDevice::OutReset() {
    if (!outOpen_) return WaveInvalidHandle;
    std::lock_guard lock(mutex_);
    for (WaveHeader* h : playing_) h->Finish();
    playing_.clear();
    ++resets_;
    wake_.notify_all();
    return WaveOk;
}

int FileDevice::OutClose() {
    if (!outOpen_) return WaveInvalidHandle;
    {
        std::lock_guard lock(mutex_);
        if (!playing_.empty()) return WaveStillPlaying;
        quitOut_ = true;
        wake_.notify_all();
    }
    // The lock is released before the join because PlayLoop needs it to see quitOut_ and return.
    // Once it has ended, the file is this thread's alone.
    player_.join();
    outOpen_ = false;
    if (PatchHeader()) return WaveOk;
    failure_ = "Failed to write to " + outPath_;
    return WaveError;
}

// The header is brought up to date and the file put on the disk at every close.
bool FileDevice::PatchHeader() {
    outFile_->Seek(0);
    const bool ok = WriteWavHeader(*outFile_, outBytes_) && outFile_->Sync();
    // Returns to the end of the counted data, so the next open appends there: after 1000 data
    // bytes that is offset 1044.
    outFile_->Seek(44 + outBytes_);
    return ok;
}

uint64_t FileDevice::SamplesWritten() const {
    std::lock_guard lock(mutex_);
    return outBytes_ / WaveFormat::BlockAlign;
}

// ---- Input ----

int FileDevice::InOpen(int device, const WaveFormat& format, InputNotify notify) {
    if (device != 0 || inPath_.empty()) return WaveBadDeviceId;
    if (inOpen_) return WaveAllocated;
    inFailure_.clear();
    inFile_ = FileStream::Open(inPath_, OpenMode::Read);
    if (!inFile_) {
        // EINVAL: it opened but is a folder, a FIFO, a device ...
        const int error = errno;
        inFailure_ = error == EINVAL ? OpenFailureText(inPath_)
                                     : "Failed to open file " + inPath_ + ": " + std::strerror(error);
        return WaveNoDriver;
    }
    // Like a sound card, the file gives only its own format: it is never converted.
    uint32_t rate = 0;
    // Sets inPos_ to the start of the samples, so each open records the file from its beginning.
    const bool pcm = FindData(*inFile_, inPos_, inEnd_, rate);
    if (!pcm || rate != uint32_t(format.SampleRate)) {
        inFile_.reset();
        inFailure_ = !pcm ? inPath_ + " is not a 16-bit stereo PCM WAV file"
                          : inPath_ + " is " + std::to_string(rate) + " Hz, not " +
                                std::to_string(format.SampleRate) + " Hz";
        return WaveBadFormat;
    }
    format_ = format;
    notify_ = std::move(notify);
    recording_ = quitIn_ = false;
    inOpen_ = true;
    recorder_ = std::thread(&FileDevice::RecordLoop, this);
    return WaveOk;
}

int FileDevice::QueueIn(WaveHeader& header) {
    std::lock_guard lock(mutex_);
    added_.push_back(&header);
    wake_.notify_all();
    return WaveOk;
}

void FileDevice::RecordLoop() {
    std::unique_lock lock(mutex_);
    Clock::time_point next = Clock::now();
    for (;;) {
        wake_.wait(lock, [&] { return quitIn_ || (recording_ && !added_.empty()); });
        if (quitIn_) return;
        if (!fast_) {
            WaveHeader* h = added_.front();
            // Each buffer is due one duration after the last, so small delays are made up, but
            // never by more than one buffer. With 100 ms buffers and next at 500, a clock of 530
            // gives 600; a clock of 900 gives 900, due at once.
            next = std::max(next, Clock::now() - Duration(h->BufferLength)) + Duration(h->BufferLength);
            // True means the wait was cut short by a stop, a close or a reset that emptied added_,
            // so the front buffer must not be used.
            if (wake_.wait_until(lock, next, [&] { return quitIn_ || !recording_ || added_.empty(); }))
                continue;
        }
        WaveHeader* h = added_.front();
        added_.pop_front();
        // Takes what is left, or 0 past the end. With 302 bytes left for a 1000-byte buffer, 300
        // are kept as whole frames and the other 700 become silence.
        uint32_t n =
            static_cast<uint32_t>(std::min<uint64_t>(h->BufferLength, inEnd_ - std::min(inPos_, inEnd_)));
        // The last read may have gone past the frames counted, so the position is set from inPos_
        // each time.
        inFile_->Seek(inPos_);
        n = static_cast<uint32_t>(inFile_->Read(h->Data, n)) & ~3u;
        inPos_ += n;
        std::memset(reinterpret_cast<uint8_t*>(h->Data) + n, 0, h->BufferLength - n);
        h->BytesRecorded = n; // short once the file is over
        filled_.push_back(h);
        h->Finish();
    }
}

int FileDevice::InStart() {
    return Switch(inOpen_, recording_, true);
}

int FileDevice::InStop() {
    return Switch(inOpen_, recording_, false);
}

int FileDevice::InReset() {
    if (!inOpen_) return WaveInvalidHandle;
    std::lock_guard lock(mutex_);
    recording_ = false;
    // Waiting buffers go behind those already filled, so DeliverInput keeps the order in which
    // they were added.
    for (WaveHeader* h : added_) {
        filled_.push_back(h);
        h->Finish();
    }
    added_.clear();
    wake_.notify_all();
    return WaveOk;
}

int FileDevice::InClose() {
    if (!inOpen_) return WaveInvalidHandle;
    {
        std::lock_guard lock(mutex_);
        if (!added_.empty()) return WaveStillPlaying;
        quitIn_ = true;
        wake_.notify_all();
    }
    recorder_.join();
    inFile_.reset();
    // Buffers not yet delivered are dropped from the list without a notification, which also ends
    // a DeliverInput loop that is still running.
    filled_.clear();
    inOpen_ = false;
    return WaveOk;
}

// One by one, so that a notification that closes the device ends the hand-over.
int FileDevice::DeliverInput() {
    int delivered = 0;
    for (;;) {
        WaveHeader* h = nullptr;
        {
            // The lock covers only the removal, as the notification may call QueueIn or InClose,
            // which take it themselves.
            std::lock_guard lock(mutex_);
            if (filled_.empty()) break;
            h = filled_.front();
            filled_.pop_front();
        }
        ++delivered;
        if (notify_) notify_(*h);
    }
    return delivered;
}

} // namespace vornel
