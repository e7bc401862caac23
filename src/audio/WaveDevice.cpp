/*
 * Keeps the header flags that all back-ends share, and offers small helpers for choosing a device
 * and explaining a failed open. A header is prepared, then queued, and can be unprepared once the
 * device has let go of it. Output and input both pass through Queue, which checks and marks the
 * flags before the back-end's QueueOut or QueueIn gets the header.
 */
#include "audio/WaveDevice.h"

namespace vornel {

std::string OpenErrorText(int code) {
    switch (code) {
    case WaveBadDeviceId:
        return "Bad device ID";
    case WaveAllocated:
        return "Already in use";
    case WaveNoDriver:
        return "No device driver present";
    case WaveNoMemory:
        return "Unable to allocate/lock memory";
    case WaveBadFormat:
        return "Unsupported waveform-audio format";
    case WaveSync:
        return "Synchronous device";
    default:
        return "Unknown Windows code: " + std::to_string(code);
    }
}

int WaveDevice::Prepare(WaveHeader& header, bool open) {
    if (!open) return WaveInvalidHandle;
    if (header.Data == nullptr && header.BufferLength > 0) return WaveError;
    header.Flags.fetch_or(HeaderPrepared, std::memory_order_relaxed);
    return WaveOk;
}

int WaveDevice::Unprepare(WaveHeader& header, bool open) {
    if (!open) return WaveInvalidHandle;
    if (header.Flags.load(std::memory_order_acquire) & HeaderInQueue) return WaveStillPlaying;
    header.Flags.fetch_and(~HeaderPrepared, std::memory_order_relaxed);
    return WaveOk;
}

int WaveDevice::Queue(WaveHeader& header, bool open, bool output) {
    if (!open) return WaveInvalidHandle;
    uint32_t flags = header.Flags.load(std::memory_order_acquire);
    if (!(flags & HeaderPrepared)) return WaveUnprepared;
    if (flags & HeaderInQueue) return WaveStillPlaying;
    header.BytesRecorded = 0;
    // Marked before the hand-over, because a back-end may finish the buffer on another thread
    // before its queue call returns, and a later store would wipe out that result. A reused buffer
    // goes from 3 (done, prepared) to 18 (prepared, in queue), and Finish() makes it 3 again.
    header.Flags.store((flags & ~HeaderDone) | HeaderInQueue, std::memory_order_release);
    int result = output ? QueueOut(header) : QueueIn(header);
    // A refused header stays prepared, so the caller can queue it again.
    if (result != WaveOk) header.Flags.fetch_and(~HeaderInQueue, std::memory_order_release);
    return result;
}

int WaveDevice::OutWrite(WaveHeader& header) {
    return Queue(header, outOpen_, true);
}
int WaveDevice::InAddBuffer(WaveHeader& header) {
    return Queue(header, inOpen_, false);
}

SoundDevices FindSoundDevices(WaveDevice& device) {
    SoundDevices found;
    for (int n = 0, count = device.InNumDevs(); n < count && found.Record < 0; ++n)
        if (device.InDevCaps(n).Suitable()) found.Record = n;
    for (int n = 0, count = device.OutNumDevs(); n < count && found.Play < 0; ++n)
        if (device.OutDevCaps(n).Suitable()) found.Play = n;
    return found;
}

std::string DeviceName(const std::string& name) {
    return name.substr(0, DeviceNameLength);
}

} // namespace vornel
