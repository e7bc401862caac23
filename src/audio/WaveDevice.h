#pragma once
// The wave-audio device interface: opening output and input devices in the
// fixed 16-bit stereo format, queueing buffer headers that the device marks
// done, pause, restart and reset, input buffers handed back one by one in
// order on the user-interface thread, and the device list with names and
// formats. Back-ends: a sound card through PortAudio, a WAV file, nothing.
#include <atomic>
#include <cstdint>
#include <functional>
#include <string>

namespace vornel {

// Result codes of the device operations (0 = success).
enum WaveResult : int {
    WaveOk = 0,
    WaveError = 1,
    WaveBadDeviceId = 2,
    WaveAllocated = 4,
    WaveInvalidHandle = 5,
    WaveNoDriver = 6,
    WaveNoMemory = 7,
    WaveBadFormat = 32,
    WaveStillPlaying = 33,
    WaveUnprepared = 34,
    WaveSync = 35,
};

// The text shown for a failed open: "Bad device ID", ..., "Unknown Windows code: N".
std::string OpenErrorText(int code);

// Always PCM, 2 channels, 16 bits, 4-byte blocks; only the rate varies.
struct WaveFormat {
    int32_t SampleRate = 44100;
    static constexpr int Channels = 2;
    static constexpr int Bits = 16;
    static constexpr int BlockAlign = 4;
    int32_t BytesPerSecond() const { return SampleRate * BlockAlign; }
};

// Header flags; the device sets HeaderDone when it has finished with a buffer.
enum HeaderFlag : uint32_t { HeaderDone = 1, HeaderPrepared = 2, HeaderInQueue = 16 };

// One buffer handed to a device: its memory, length in bytes, the bytes an
// input device filled, and the flags. The flags are read across threads.
struct WaveHeader {
    int16_t* Data = nullptr;
    uint32_t BufferLength = 0;
    uint32_t BytesRecorded = 0;
    std::atomic<uint32_t> Flags{0};
    uint32_t Loops = 0;

    bool Done() const { return (Flags.load(std::memory_order_acquire) & HeaderDone) != 0; }
    // The device has finished with the buffer: out of the queue and done.
    void Finish() {
        const uint32_t flags = Flags.load(std::memory_order_relaxed);
        Flags.store((flags & ~HeaderInQueue) | HeaderDone, std::memory_order_release);
    }
    void Reset(int16_t* data, uint32_t bytes) {
        Data = data;
        BufferLength = bytes;
        BytesRecorded = 0;
        Flags.store(0, std::memory_order_relaxed);
        Loops = 0;
    }
};

// Supported-formats mask bits: 44.1 kHz stereo 16-bit, and 48 kHz stereo 16-bit.
constexpr uint32_t Format4S16 = 0x0800;
constexpr uint32_t Format48S16 = 0x00080000;

constexpr size_t DeviceNameLength = 31;

// What a device reports about itself: its name and the formats it takes.
struct DeviceCaps {
    std::string Name; // at most 31 characters
    uint32_t Formats = 0;
    bool Suitable() const { return (Formats & Format4S16) != 0; }
};

// Called on the user-interface thread once per filled input buffer, in queue order.
using InputNotify = std::function<void(WaveHeader&)>;

// A back-end with at most one open output and one open input device. The
// header bookkeeping (prepared, queued, done) is common; back-ends queue,
// play, fill and return the buffers.
class WaveDevice {
public:
    virtual ~WaveDevice() = default;

    // Device list.
    virtual int OutNumDevs() = 0;
    virtual int InNumDevs() = 0;
    virtual DeviceCaps OutDevCaps(int device) = 0;
    virtual DeviceCaps InDevCaps(int device) = 0;

    // Output: queued buffers play in queue order; Reset stops at once and
    // returns every queued buffer marked done.
    virtual int OutOpen(int device, const WaveFormat& format) = 0;
    int OutPrepareHeader(WaveHeader& header) { return Prepare(header, outOpen_); }
    int OutWrite(WaveHeader& header);
    int OutUnprepareHeader(WaveHeader& header) { return Unprepare(header, outOpen_); }
    virtual int OutPause() = 0;
    virtual int OutRestart() = 0;
    virtual int OutReset() = 0;
    virtual int OutClose() = 0;
    bool OutIsOpen() const { return outOpen_; }
    // The file the output is written into, empty for a sound card: playback
    // refuses to write into the file it plays.
    virtual std::string OutFile() const { return {}; }
    // Why the output failed beyond its result codes (a file that cannot be
    // created or written), empty while it has not; cleared by OutOpen.
    virtual std::string OutFailure() const { return {}; }

    // Input: added buffers are filled in order and handed back through the
    // notification when the user-interface thread calls DeliverInput.
    virtual int InOpen(int device, const WaveFormat& format, InputNotify notify) = 0;
    int InPrepareHeader(WaveHeader& header) { return Prepare(header, inOpen_); }
    int InAddBuffer(WaveHeader& header);
    int InUnprepareHeader(WaveHeader& header) { return Unprepare(header, inOpen_); }
    virtual int InStart() = 0;
    virtual int InStop() = 0;  // stops filling; the partly filled buffer comes back
    virtual int InReset() = 0; // stops and returns every added buffer
    virtual int InClose() = 0;
    bool InIsOpen() const { return inOpen_; }
    // Why the input could not be opened beyond its result code (a file that
    // is missing, not a regular file or of another format), empty when it
    // could; set by InOpen.
    virtual std::string InFailure() const { return {}; }
    // Hands every buffer the device has returned to the notification, in
    // order; returns how many. Call it from the user-interface thread.
    virtual int DeliverInput() = 0;

protected:
    // Take a prepared header into the back-end's queue (WaveOk, or a code).
    virtual int QueueOut(WaveHeader& header) = 0;
    virtual int QueueIn(WaveHeader& header) = 0;
    bool outOpen_ = false;
    bool inOpen_ = false;

private:
    static int Prepare(WaveHeader& header, bool open);
    static int Unprepare(WaveHeader& header, bool open);
    int Queue(WaveHeader& header, bool open, bool output);
};

// The first suitable input and output device, each -1 when there is none.
struct SoundDevices {
    int Record = -1;
    int Play = -1;
};
SoundDevices FindSoundDevices(WaveDevice& device);

// Cuts a device name to the 31 characters a device list shows.
std::string DeviceName(const std::string& name);

} // namespace vornel
