#ifdef VORNEL_HAVE_PORTAUDIO
#include "audio/PortAudioDevice.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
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
        std::fflush(stderr);
        saved_ = ::dup(2);
        int null = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
        if (saved_ >= 0 && null >= 0) ::dup2(null, 2);
        if (null >= 0) ::close(null);
    }
    ~QuietStderr() {
        std::fflush(stderr);
        if (saved_ >= 0) {
            ::dup2(saved_, 2);
            ::close(saved_);
        }
    }
    QuietStderr(const QuietStderr&) = delete;
    QuietStderr& operator=(const QuietStderr&) = delete;

private:
    int saved_ = -1;
};

extern "C" void IgnoreAlsaError(const char*, int, const char*, int, const char*, ...) {}

// ALSA also reports later failures (a card unplugged while open); its
// messages go nowhere when the library is loaded.
void SilenceAlsa() {
    using Handler = void (*)(const char*, int, const char*, int, const char*, ...);
    using SetHandler = int (*)(Handler);
    if (auto set = reinterpret_cast<SetHandler>(::dlsym(RTLD_DEFAULT, "snd_lib_error_set_handler")))
        set(IgnoreAlsaError);
}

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
    p.suggestedLatency =
        info ? (output ? info->defaultLowOutputLatency : info->defaultLowInputLatency) : 0.05;
    return p;
}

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
    if (!initialized_) return;
    SilenceAlsa();
    for (int i = 0, count = Pa_GetDeviceCount(); i < count; ++i) {
        const PaDeviceInfo* info = Pa_GetDeviceInfo(i);
        if (!info) continue;
        if (info->maxOutputChannels >= WaveFormat::Channels)
            outs_.push_back({i, {DeviceName(info->name), Formats(i, true)}});
        if (info->maxInputChannels >= WaveFormat::Channels)
            ins_.push_back({i, {DeviceName(info->name), Formats(i, false)}});
    }
}

PortAudioDevice::~PortAudioDevice() {
    if (outStream_) {
        Pa_AbortStream(outStream_);
        Pa_CloseStream(outStream_);
    }
    if (inStream_) {
        Pa_AbortStream(inStream_);
        Pa_CloseStream(inStream_);
    }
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

int PortAudioDevice::OutCallback(const void*, void* output, unsigned long frames,
                                 const PaStreamCallbackTimeInfo*, unsigned long, void* self) {
    auto& d = *static_cast<PortAudioDevice*>(self);
    auto* out = static_cast<uint8_t*>(output);
    size_t need = frames * WaveFormat::BlockAlign;
    while (need > 0 && !d.outPaused_.load(std::memory_order_acquire)) {
        if (!d.outCurrent_) {
            if (!d.outQueue_.Pop(d.outCurrent_)) break;
            d.outOffset_ = 0;
        }
        WaveHeader& h = *d.outCurrent_;
        size_t n = std::min<size_t>(need, h.BufferLength - d.outOffset_);
        std::memcpy(out, reinterpret_cast<const uint8_t*>(h.Data) + d.outOffset_, n);
        out += n;
        need -= n;
        d.outOffset_ += static_cast<uint32_t>(n);
        if (d.outOffset_ == h.BufferLength) {
            d.outCurrent_ = nullptr;
            Finish(h);
        }
    }
    std::memset(out, 0, need);
    return paContinue;
}

int PortAudioDevice::OutOpen(int device, const WaveFormat& format) {
    if (!initialized_ || device < 0 || device >= OutNumDevs()) return WaveBadDeviceId;
    if (outOpen_) return WaveAllocated;
    PaStreamParameters p = Params(outs_[device].Index, true);
    PaStream* stream = nullptr;
    int result = Code(Pa_OpenStream(&stream, nullptr, &p, format.SampleRate, paFramesPerBufferUnspecified,
                                    paNoFlag, &PortAudioDevice::OutCallback, this));
    if (result != WaveOk) return result;
    outPaused_.store(false);
    outCurrent_ = nullptr;
    if ((result = Code(Pa_StartStream(stream))) != WaveOk) {
        Pa_CloseStream(stream);
        return result;
    }
    outStream_ = stream;
    outOpen_ = true;
    return WaveOk;
}

int PortAudioDevice::QueueOut(WaveHeader& header) {
    return outQueue_.Push(&header) ? WaveOk : WaveNoMemory;
}

int PortAudioDevice::OutPause() {
    if (!outOpen_) return WaveInvalidHandle;
    outPaused_.store(true, std::memory_order_release);
    return WaveOk;
}

int PortAudioDevice::OutRestart() {
    if (!outOpen_) return WaveInvalidHandle;
    outPaused_.store(false, std::memory_order_release);
    return WaveOk;
}

// With the stream stopped the callback no longer runs, so the queue is ours.
void PortAudioDevice::TakeBackOut() {
    if (outCurrent_) Finish(*outCurrent_);
    outCurrent_ = nullptr;
    for (WaveHeader* h = nullptr; outQueue_.Pop(h);) Finish(*h);
}

int PortAudioDevice::OutReset() {
    if (!outOpen_) return WaveInvalidHandle;
    Pa_AbortStream(outStream_);
    TakeBackOut();
    return Code(Pa_StartStream(outStream_));
}

int PortAudioDevice::OutClose() {
    if (!outOpen_) return WaveInvalidHandle;
    if (outCurrent_ || !outQueue_.Empty()) return WaveStillPlaying;
    Pa_AbortStream(outStream_);
    TakeBackOut();
    int result = Code(Pa_CloseStream(outStream_));
    outStream_ = nullptr;
    outOpen_ = false;
    return result;
}

// ---- Input ----

int PortAudioDevice::InCallback(const void* input, void*, unsigned long frames,
                                const PaStreamCallbackTimeInfo*, unsigned long, void* self) {
    auto& d = *static_cast<PortAudioDevice*>(self);
    auto* in = static_cast<const uint8_t*>(input);
    size_t have = input ? frames * WaveFormat::BlockAlign : 0;
    while (have > 0) {
        if (!d.inCurrent_) {
            if (!d.inAdded_.Pop(d.inCurrent_)) break; // no buffer queued: the input is lost
            d.inOffset_ = 0;
        }
        WaveHeader& h = *d.inCurrent_;
        size_t n = std::min<size_t>(have, h.BufferLength - d.inOffset_);
        std::memcpy(reinterpret_cast<uint8_t*>(h.Data) + d.inOffset_, in, n);
        in += n;
        have -= n;
        d.inOffset_ += static_cast<uint32_t>(n);
        if (d.inOffset_ == h.BufferLength) {
            d.inCurrent_ = nullptr;
            h.BytesRecorded = h.BufferLength;
            Finish(h);
            d.inFilled_.Push(&h);
        }
    }
    return paContinue;
}

int PortAudioDevice::InOpen(int device, const WaveFormat& format, InputNotify notify) {
    if (!initialized_ || device < 0 || device >= InNumDevs()) return WaveBadDeviceId;
    if (inOpen_) return WaveAllocated;
    PaStreamParameters p = Params(ins_[device].Index, false);
    PaStream* stream = nullptr;
    int result = Code(Pa_OpenStream(&stream, &p, nullptr, format.SampleRate, paFramesPerBufferUnspecified,
                                    paNoFlag, &PortAudioDevice::InCallback, this));
    if (result != WaveOk) return result;
    inStream_ = stream;
    inCurrent_ = nullptr;
    inStarted_ = false;
    notify_ = std::move(notify);
    inOpen_ = true;
    return WaveOk;
}

int PortAudioDevice::QueueIn(WaveHeader& header) {
    return inAdded_.Push(&header) ? WaveOk : WaveNoMemory;
}

int PortAudioDevice::InStart() {
    if (!inOpen_) return WaveInvalidHandle;
    if (inStarted_) return WaveOk;
    int result = Code(Pa_StartStream(inStream_));
    inStarted_ = result == WaveOk;
    return result;
}

// With the stream stopped: the partly filled buffer, and with all the
// buffers still waiting, come back in order.
void PortAudioDevice::TakeBackIn(bool all) {
    if (inCurrent_) {
        inCurrent_->BytesRecorded = inOffset_;
        Finish(*inCurrent_);
        inFilled_.Push(inCurrent_);
        inCurrent_ = nullptr;
    }
    if (!all) return;
    for (WaveHeader* h = nullptr; inAdded_.Pop(h);) {
        Finish(*h);
        inFilled_.Push(h);
    }
}

int PortAudioDevice::InStop() {
    if (!inOpen_) return WaveInvalidHandle;
    int result = inStarted_ ? Code(Pa_StopStream(inStream_)) : WaveOk;
    inStarted_ = false;
    TakeBackIn(false);
    return result;
}

int PortAudioDevice::InReset() {
    if (!inOpen_) return WaveInvalidHandle;
    if (inStarted_) Pa_AbortStream(inStream_);
    inStarted_ = false;
    TakeBackIn(true);
    return WaveOk;
}

int PortAudioDevice::InClose() {
    if (!inOpen_) return WaveInvalidHandle;
    if (inCurrent_ || !inAdded_.Empty()) return WaveStillPlaying;
    if (inStarted_) Pa_AbortStream(inStream_);
    int result = Code(Pa_CloseStream(inStream_));
    for (WaveHeader* h = nullptr; inFilled_.Pop(h);) {
    }
    inStream_ = nullptr;
    inStarted_ = false;
    inOpen_ = false;
    return result;
}

int PortAudioDevice::DeliverInput() {
    int delivered = 0;
    for (WaveHeader* h = nullptr; inFilled_.Pop(h); ++delivered)
        if (notify_) notify_(*h);
    return delivered;
}

} // namespace vornel
#endif
