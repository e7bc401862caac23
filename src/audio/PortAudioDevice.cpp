#ifdef VORNEL_HAVE_PORTAUDIO
#include "audio/PortAudioDevice.h"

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
    static_cast<PortAudioDevice*>(self)->play_.Render(static_cast<uint8_t*>(output),
                                                      frames * WaveFormat::BlockAlign);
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
    play_.SetPaused(false);
    if ((result = Code(Pa_StartStream(stream))) != WaveOk) {
        Pa_CloseStream(stream);
        return result;
    }
    outStream_ = stream;
    outOpen_ = true;
    return WaveOk;
}

int PortAudioDevice::OutPause() {
    if (!outOpen_) return WaveInvalidHandle;
    play_.SetPaused(true);
    return WaveOk;
}

int PortAudioDevice::OutRestart() {
    if (!outOpen_) return WaveInvalidHandle;
    play_.SetPaused(false);
    return WaveOk;
}

// Stopping the stream waits for the callback to return, so the ring is ours.
int PortAudioDevice::OutReset() {
    if (!outOpen_) return WaveInvalidHandle;
    Pa_AbortStream(outStream_);
    play_.TakeBack();
    return Code(Pa_StartStream(outStream_));
}

int PortAudioDevice::OutClose() {
    if (!outOpen_) return WaveInvalidHandle;
    Pa_AbortStream(outStream_);
    if (!play_.Empty()) {
        Pa_StartStream(outStream_);
        return WaveStillPlaying;
    }
    const int result = Code(Pa_CloseStream(outStream_));
    outStream_ = nullptr;
    outOpen_ = false;
    return result;
}

// ---- Input ----

int PortAudioDevice::InCallback(const void* input, void*, unsigned long frames,
                                const PaStreamCallbackTimeInfo*, unsigned long, void* self) {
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
    inStream_ = stream;
    inStarted_ = false;
    notify_ = std::move(notify);
    inOpen_ = true;
    return WaveOk;
}

int PortAudioDevice::InStart() {
    if (!inOpen_) return WaveInvalidHandle;
    if (inStarted_) return WaveOk;
    const int result = Code(Pa_StartStream(inStream_));
    inStarted_ = result == WaveOk;
    return result;
}

int PortAudioDevice::InStop() {
    if (!inOpen_) return WaveInvalidHandle;
    const int result = inStarted_ ? Code(Pa_StopStream(inStream_)) : WaveOk;
    inStarted_ = false;
    record_.TakeBack(false);
    return result;
}

int PortAudioDevice::InReset() {
    if (!inOpen_) return WaveInvalidHandle;
    if (inStarted_) Pa_AbortStream(inStream_);
    inStarted_ = false;
    record_.TakeBack(true);
    return WaveOk;
}

int PortAudioDevice::InClose() {
    if (!inOpen_) return WaveInvalidHandle;
    if (inStarted_ || !record_.Empty()) return WaveStillPlaying;
    const int result = Code(Pa_CloseStream(inStream_));
    record_.Deliver(nullptr); // what was never collected is dropped
    inStream_ = nullptr;
    inOpen_ = false;
    return result;
}

int PortAudioDevice::DeliverInput() {
    return record_.Deliver(notify_);
}

} // namespace vornel
#endif
