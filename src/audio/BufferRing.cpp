/*
 * Moves audio bytes between the card's blocks and the queued buffers, whose sizes need not match:
 * current_ and offset_ carry a half-used buffer over to the next call. A played buffer waits in
 * sounding_ until the card has been heard to its end, while a recorded one goes to filled_ until
 * Deliver passes it on.
 */
#include "audio/BufferRing.h"

#include <algorithm>
#include <cstring>

namespace vornel {

void PlayRing::Render(uint8_t* out, size_t bytes, uint64_t unheard) {
    const size_t total = bytes;
    while (bytes > 0 && !paused_.load(std::memory_order_acquire)) {
        if (!current_) {
            if (!queue_.Pop(current_)) break;
            offset_ = 0;
        }
        WaveHeader& h = *current_;
        const size_t n = std::min<size_t>(bytes, h.BufferLength - offset_);
        std::memcpy(out, reinterpret_cast<const uint8_t*>(h.Data) + offset_, n);
        out += n;
        bytes -= n;
        offset_ += static_cast<uint32_t>(n);
        if (offset_ == h.BufferLength) {
            current_ = nullptr;
            // rendered_ still holds the count from before this call, so the bytes copied so far
            // are added to give the buffer's end.
            if (!sounding_.Push({&h, rendered_ + (total - bytes)})) h.Finish(); // too many to wait for
        }
    }
    std::memset(out, 0, bytes);
    rendered_ += total;
    // With 1000 bytes rendered and 400 unheard, 600 have sounded: a buffer ending at 600 is
    // finished, one ending at 800 waits. The min keeps the subtraction from going below zero.
    const uint64_t heard = rendered_ - std::min<uint64_t>(unheard, rendered_);
    for (Sounding s{}; sounding_.Peek(s) && s.End <= heard; sounding_.Pop(s)) s.Header->Finish();
}

void PlayRing::TakeBack() {
    for (Sounding s{}; sounding_.Pop(s);) s.Header->Finish();
    if (current_) current_->Finish();
    current_ = nullptr;
    for (WaveHeader* h = nullptr; queue_.Pop(h);) h->Finish();
}

void RecordRing::HandBack(WaveHeader& header, uint32_t bytes) {
    // The count is stored before Finish, so whoever sees the buffer done also sees its length.
    header.BytesRecorded = bytes;
    header.Finish();
    filled_.Push(&header); // never full: a header is in one queue at a time
}

void RecordRing::Capture(const uint8_t* in, size_t bytes) {
    while (bytes > 0) {
        if (!current_) {
            if (!added_.Pop(current_)) return;
            offset_ = 0;
        }
        WaveHeader& h = *current_;
        const size_t n = std::min<size_t>(bytes, h.BufferLength - offset_);
        std::memcpy(reinterpret_cast<uint8_t*>(h.Data) + offset_, in, n);
        in += n;
        bytes -= n;
        offset_ += static_cast<uint32_t>(n);
        if (offset_ == h.BufferLength) {
            current_ = nullptr;
            HandBack(h, h.BufferLength);
        }
    }
}

void RecordRing::TakeBack(bool all) {
    if (current_) HandBack(*current_, offset_);
    current_ = nullptr;
    if (all)
        for (WaveHeader* h = nullptr; added_.Pop(h);) HandBack(*h, 0);
}

int RecordRing::Deliver(const InputNotify& notify) {
    int delivered = 0;
    for (WaveHeader* h = nullptr; filled_.Pop(h); ++delivered)
        if (notify) notify(*h);
    return delivered;
}

} // namespace vornel
