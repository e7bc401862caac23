#pragma once
// The hand-over of buffer headers between the user-interface thread and a
// sound card's real-time callback. The callback side never blocks, locks or
// allocates: headers travel through lock-free queues and a finished buffer is
// marked done with one atomic store. TakeBack runs only while the callback is
// stopped.
#include <atomic>
#include <cstddef>
#include <cstdint>

#include "audio/SpscQueue.h"
#include "audio/WaveDevice.h"

namespace vornel {

// Output: queued buffers are played in order.
class PlayRing {
public:
    bool Queue(WaveHeader& header) { return queue_.Push(&header); } // user-interface thread
    void SetPaused(bool paused) { paused_.store(paused, std::memory_order_release); }
    // Callback: the next bytes of the queued buffers, silence while paused or
    // when none is queued. unheard counts the bytes given so far, these
    // included, that the card has not yet sounded (0: it sounds them as it
    // gets them); each buffer is marked done once its last byte has sounded.
    void Render(uint8_t* out, size_t bytes, uint64_t unheard = 0);
    // Every buffer still queued or sounding comes back done.
    void TakeBack();
    bool Empty() const { return !current_ && sounding_.Empty() && queue_.Empty(); }

private:
    // A buffer copied out whole, waiting for its last byte to sound.
    struct Sounding {
        WaveHeader* Header;
        uint64_t End; // the count of bytes rendered up to its last one
    };
    SpscQueue<WaveHeader*, 64> queue_;
    SpscQueue<Sounding, 64> sounding_; // the callback's alone
    WaveHeader* current_ = nullptr;    // the callback's while it runs
    uint32_t offset_ = 0;
    uint64_t rendered_ = 0;
    std::atomic<bool> paused_{false};
};

// Input: added buffers are filled in order and handed back one by one.
class RecordRing {
public:
    bool Add(WaveHeader& header) { return added_.Push(&header); } // user-interface thread
    // Callback: fills the added buffers with the bytes recorded; a full one
    // is marked done and handed back. Without a buffer the bytes are lost.
    void Capture(const uint8_t* in, size_t bytes);
    // The partly filled buffer comes back with what it holds, and with all
    // the buffers still waiting (unfilled).
    void TakeBack(bool all);
    // User-interface thread: every buffer handed back, in order; returns how many.
    int Deliver(const InputNotify& notify);
    bool Empty() const { return !current_ && added_.Empty(); }

private:
    void HandBack(WaveHeader& header, uint32_t bytes);
    SpscQueue<WaveHeader*, 64> added_, filled_;
    WaveHeader* current_ = nullptr;
    uint32_t offset_ = 0;
};

} // namespace vornel
