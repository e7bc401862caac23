/*
 * Plays and records through PortAudio, and is compiled only when that library is available.
 * PortAudio's callbacks move the samples: the output callback takes bytes from play_, the input
 * callback puts them into record_. The other methods open, start, stop and close the streams and
 * hand buffers over. outState_ settles who may empty play_ when an output stream ends: the
 * finished callback if the stream died by itself, the stopping caller if it was asked to. Output
 * runs from open to close, while input runs only between InStart and InStop or InReset.
 */
#ifdef VORNEL_HAVE_PORTAUDIO
#include "audio/PortAudioDevice.h"

#include <algorithm>
#include <cstdio>
#include <dlfcn.h>
#include <fcntl.h>
#include <portaudio.h>
#include <unistd.h>

namespace vornel {

namespace {

// Holds stderr on /dev/null while the sound systems are probed: ALSA, JACK
// and PulseAudio print their complaints about missing cards there.
class QuietStderr {
public:
    QuietStderr() {
        // Text already buffered is written out while stderr still points to its real target.
        std::fflush(stderr);
        saved_ = ::dup(2);
        int null = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
        // Redirects only if the old descriptor was saved, since it could not be restored
        // otherwise.
        if (saved_ >= 0 && null >= 0) ::dup2(null, 2);
        if (null >= 0) ::close(null);
    }
    ~QuietStderr() {
        // Flushed before the restore, so that what was buffered meanwhile goes to /dev/null too.
        std::fflush(stderr);
        if (saved_ >= 0) {
            ::dup2(saved_, 2);
            ::close(saved_);
        }
    }
    // A copy would restore and close the same saved descriptor twice.
    QuietStderr(const QuietStderr&) = delete;
    QuietStderr& operator=(const QuietStderr&) = delete;

private:
    // Stays negative when dup fails, and the destructor then leaves stderr alone.
    int saved_ = -1;
};

// Must keep the variadic signature that ALSA calls its error handler with.
extern "C" void IgnoreAlsaError(const char*, int, const char*, int, const char*, ...) {}

// ALSA also reports later failures (a card unplugged while open); its
// messages go nowhere when the library is loaded.
void SilenceAlsa() {
    using Handler = void (*)(const char*, int, const char*, int, const char*, ...);
    using SetHandler = int (*)(Handler);
    // Looked up at run time, so the program needs no link to ALSA; without the symbol nothing
    // happens.
    if (auto set = reinterpret_cast<SetHandler>(::dlsym(RTLD_DEFAULT, "snd_lib_error_set_handler")))
        set(IgnoreAlsaError);
}

// Errors without a counterpart among the wave codes become the general WaveError.
int Code(PaError error) {
    switch (error) {
    case paNoError:
        return WaveOk;
    case paInvalidDevice:
        return WaveBadDeviceId;
    case paDeviceUnavailable:
        return WaveAllocated;
    case paInsufficientMemory:
        return WaveNoMemory;
    case paInvalidSampleRate:
    case paInvalidChannelCount:
    case paSampleFormatNotSupported:
        return WaveBadFormat;
    default:
        return WaveError;
    }
}

PaStreamParameters Params(int index, bool output) {
    const PaDeviceInfo* info = Pa_GetDeviceInfo(index);
    PaStreamParameters p{};
    p.device = index;
    p.channelCount = WaveFormat::Channels;
    p.sampleFormat = paInt16;
    // Asks for the device's own low latency, or 50 ms when PortAudio has no information on it.
    p.suggestedLatency =
        info ? (output ? info->defaultLowOutputLatency : info->defaultLowInputLatency) : 0.05;
    return p;
}

// Asks PortAudio about each rate in turn and combines the answers as bits; a device that takes
// only 48000 Hz yields Format48S16 alone.
uint32_t Formats(int index, bool output) {
    PaStreamParameters p = Params(index, output);
    auto supported = [&](double rate) {
        return Pa_IsFormatSupported(output ? nullptr : &p, output ? &p : nullptr, rate) ==
               paFormatIsSupported;
    };
    return (supported(44100) ? Format4S16 : 0) | (supported(48000) ? Format48S16 : 0);
}

} // namespace

PortAudioDevice::PortAudioDevice() {
    SilenceAlsa();
    QuietStderr quiet;
    initialized_ = Pa_Initialize() == paNoError;
    // The lists stay empty, and every open is refused with WaveBadDeviceId.
    if (!initialized_) return;
    // Repeated because initialising may have loaded ALSA or set another handler.
    SilenceAlsa();
    // A negative count, which is how PortAudio reports an error, runs the loop zero times.
    for (int i = 0, count = Pa_GetDeviceCount(); i < count; ++i) {
        const PaDeviceInfo* info = Pa_GetDeviceInfo(i);
        if (!info) continue;
        // The lists hold only devices with enough channels, so PortAudio's index is stored with
        // each. If device 0 only records and device 1 plays, outs_[0] carries index 1.
        if (info->maxOutputChannels >= WaveFormat::Channels)
            outs_.push_back({i, {DeviceName(info->name), Formats(i, true)}});
        if (info->maxInputChannels >= WaveFormat::Channels)
            ins_.push_back({i, {DeviceName(info->name), Formats(i, false)}});
    }
}

PortAudioDevice::~PortAudioDevice() {
    if (outStream_) {
        StopOut(); // the buffers may be gone: the ending stream must not touch them
        Pa_CloseStream(outStream_);
    }
    if (inStream_) {
        Pa_AbortStream(inStream_);
        Pa_CloseStream(inStream_);
    }
    // Streams are closed above, before the library is shut down, and only a successful
    // Pa_Initialize is matched by Pa_Terminate.
    if (initialized_) {
        QuietStderr quiet;
        Pa_Terminate();
    }
}

DeviceCaps PortAudioDevice::OutDevCaps(int device) {
    return device >= 0 && device < OutNumDevs() ? outs_[device].Caps : DeviceCaps{};
}
DeviceCaps PortAudioDevice::InDevCaps(int device) {
    return device >= 0 && device < InNumDevs() ? ins_[device].Caps : DeviceCaps{};
}

// ---- Output ----

// The card sounds the first frame of this block at its DAC time; until then
// it still has to sound what it was given before.
int PortAudioDevice::OutCallback(const void*, void* output, unsigned long frames,
                                 const PaStreamCallbackTimeInfo* time, unsigned long, void* self) {
    auto& me = *static_cast<PortAudioDevice*>(self);
    const double ahead = time ? time->outputBufferDacTime - time->currentTime : 0;
    // Bounded by maxAhead_, so a wrong clock reading cannot put the end of a buffer far into the
    // future.
    const double delay = ahead > 0 ? std::min(ahead, me.maxAhead_) : 0; // false for NaN too
    const uint64_t bytes = frames * WaveFormat::BlockAlign;
    const uint64_t before = static_cast<uint64_t>(delay * me.rate_) * WaveFormat::BlockAlign;
    // The last argument covers this block plus the sound still ahead of it. At 44100 Hz with 0.02
    // s ahead that is 882 frames, so a block of 512 frames passes the bytes of 1394.
    me.play_.Render(static_cast<uint8_t*>(output), bytes, bytes + before);
    // Goes on even when play_ has run dry, so the stream is still running when the next buffer is
    // queued.
    return paContinue;
}

// Runs as the stream's callback thread ends. Stopped on request, the ring is
// left to the user-interface thread; stopped of itself, nothing will play the
// buffers, so they come back now.
void PortAudioDevice::OutFinished(void* self) {
    auto& me = *static_cast<PortAudioDevice*>(self);
    if (me.outState_.load(std::memory_order_acquire) != OutState::Running) return;
    me.play_.TakeBack();
    OutState running = OutState::Running;
    // Changes the state only if it is still Running, so a Stopped stored meanwhile by StopOut is
    // not overwritten.
    me.outState_.compare_exchange_strong(running, OutState::Failed, std::memory_order_acq_rel);
}

// Aborting waits for the callback thread to end, so the ring is ours afterwards.
bool PortAudioDevice::StopOut() {
    // The state changes before the abort, because OutFinished runs as the stream ends and must
    // already see Stopped. The old value tells the caller whether the stream had failed by itself.
    const bool failed = outState_.exchange(OutState::Stopped, std::memory_order_acq_rel) == OutState::Failed;
    Pa_AbortStream(outStream_);
    return failed;
}

int PortAudioDevice::StartOut() {
    // Stored before the start, since the stream may run and even end before Pa_StartStream
    // returns; OutFinished would ignore an end it did not see as Running.
    outState_.store(OutState::Running, std::memory_order_release);
    const int result = Code(Pa_StartStream(outStream_));
    if (result != WaveOk) outState_.store(OutState::Failed, std::memory_order_release);
    return result;
}

int PortAudioDevice::OutOpen(int device, const WaveFormat& format) {
    if (!initialized_ || device < 0 || device >= OutNumDevs()) return WaveBadDeviceId;
    if (outOpen_) return WaveAllocated;
    PaStreamParameters p = Params(outs_[device].Index, true);
    PaStream* stream = nullptr;
    int result = Code(Pa_OpenStream(&stream, nullptr, &p, format.SampleRate, paFramesPerBufferUnspecified,
                                    paNoFlag, &PortAudioDevice::OutCallback, this));
    if (result != WaveOk) return result;
    // PortAudio accepts this callback only while the stream is stopped, so it is set before
    // StartOut.
    Pa_SetStreamFinishedCallback(stream, &PortAudioDevice::OutFinished);
    const PaStreamInfo* info = Pa_GetStreamInfo(stream);
    rate_ = format.SampleRate;
    // Twice the reported latency, but at least 50 ms: a latency of 0.1 s allows 0.2 s, one of 0.01
    // s allows 0.05 s.
    maxAhead_ =
        std::max(0.05, info ? 2 * info->outputLatency : 0); // a clock that jumps cannot hold a buffer long
    // A pause left over from an earlier open must not hold back the new stream.
    play_.SetPaused(false);
    // StartOut works on outStream_, so it is set first and cleared again if the start fails.
    outStream_ = stream;
    if ((result = StartOut()) != WaveOk) {
        outState_.store(OutState::Stopped, std::memory_order_release);
        Pa_CloseStream(stream);
        outStream_ = nullptr;
        return result;
    }
    outOpen_ = true;
    return WaveOk;
}

int PortAudioDevice::OutPause() {
    if (!outOpen_) return WaveInvalidHandle;
    // Only the queue is paused; the stream and its callback keep running.
    play_.SetPaused(true);
    return WaveOk;
}

int PortAudioDevice::OutRestart() {
    if (!outOpen_) return WaveInvalidHandle;
    play_.SetPaused(false);
    return WaveOk;
}

// A stream that had failed is started again, and the failure is reported.
int PortAudioDevice::OutReset() {
    if (!outOpen_) return WaveInvalidHandle;
    // The callback has ended once this returns, so TakeBack has the ring to itself. PortAudio also
    // needs a stream that ended by itself to be stopped before it can start again.
    const bool failed = StopOut();
    play_.TakeBack();
    const int started = StartOut();
    return failed ? WaveError : started;
}

int PortAudioDevice::OutClose() {
    if (!outOpen_) return WaveInvalidHandle;
    StopOut();
    // Can be judged only with the callback stopped. If buffers are still queued the stream is
    // started again and the close refused; callers reset first, as the player's teardown does.
    if (!play_.Empty()) {
        StartOut();
        return WaveStillPlaying;
    }
    const int result = Code(Pa_CloseStream(outStream_));
    outStream_ = nullptr;
    outOpen_ = false;
    return result;
}

// A buffer given to a stream that has failed comes back at once.
int PortAudioDevice::QueueOut(WaveHeader& header) {
    // Queued before the state is looked at, so that in a failed stream TakeBack returns this
    // buffer as well.
    if (!play_.Queue(header)) return WaveNoMemory;
    if (outState_.load(std::memory_order_acquire) == OutState::Failed) play_.TakeBack();
    return WaveOk;
}

// ---- Input ----

int PortAudioDevice::InCallback(const void* input, void*, unsigned long frames,
                                const PaStreamCallbackTimeInfo*, unsigned long, void* self) {
    // PortAudio may pass no input data, and then nothing is captured.
    if (input)
        static_cast<PortAudioDevice*>(self)->record_.Capture(static_cast<const uint8_t*>(input),
                                                             frames * WaveFormat::BlockAlign);
    return paContinue;
}

int PortAudioDevice::InOpen(int device, const WaveFormat& format, InputNotify notify) {
    if (!initialized_ || device < 0 || device >= InNumDevs()) return WaveBadDeviceId;
    if (inOpen_) return WaveAllocated;
    PaStreamParameters p = Params(ins_[device].Index, false);
    PaStream* stream = nullptr;
    const int result =
        Code(Pa_OpenStream(&stream, &p, nullptr, format.SampleRate, paFramesPerBufferUnspecified, paNoFlag,
                           &PortAudioDevice::InCallback, this));
    if (result != WaveOk) return result;
    // The stream is opened but not started; capture begins with InStart.
    inStream_ = stream;
    inStarted_ = false;
    notify_ = std::move(notify);
    inOpen_ = true;
    return WaveOk;
}

int PortAudioDevice::InStart() {
    if (!inOpen_) return WaveInvalidHandle;
    // Starting twice is harmless and reports success.
    if (inStarted_) return WaveOk;
    const int result = Code(Pa_StartStream(inStream_));
    inStarted_ = result == WaveOk;
    return result;
}

int PortAudioDevice::InStop() {
    if (!inOpen_) return WaveInvalidHandle;
    // Stopped before TakeBack, so the callback no longer writes into the buffers being returned.
    // inStarted_ is cleared even when the stop reports an error.
    const int result = inStarted_ ? Code(Pa_StopStream(inStream_)) : WaveOk;
    inStarted_ = false;
    record_.TakeBack(false);
    return result;
}

int PortAudioDevice::InReset() {
    if (!inOpen_) return WaveInvalidHandle;
    // Aborts rather than stops, and its result is ignored: the reset goes on to take the buffers
    // back either way.
    if (inStarted_) Pa_AbortStream(inStream_);
    inStarted_ = false;
    record_.TakeBack(true);
    return WaveOk;
}

int PortAudioDevice::InClose() {
    if (!inOpen_) return WaveInvalidHandle;
    // Refused while recording or while record_ still holds buffers, so the caller has to stop and
    // reset first.
    if (inStarted_ || !record_.Empty()) return WaveStillPlaying;
    const int result = Code(Pa_CloseStream(inStream_));
    record_.Deliver(nullptr); // what was never collected is dropped
    inStream_ = nullptr;
    inOpen_ = false;
    return result;
}

// The input callback only captures; notify_ is passed on here alone, so nothing is reported until
// the program calls this.
int PortAudioDevice::DeliverInput() {
    return record_.Deliver(notify_);
}

} // namespace vornel
#endif
