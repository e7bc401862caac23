#pragma once
// The sound cards through PortAudio. The stream callbacks never block, lock
// or allocate: headers reach them and come back through lock-free queues,
// and a finished buffer is marked done with an atomic store. An output
// buffer is done once the card has sounded it, so a reset after the last one
// cuts nothing off; an output stream that fails hands its buffers back and
// takes no more, and the next reset reports it. Filled input buffers wait in
// a queue that DeliverInput empties on the user-interface thread. Probing
// the cards prints nothing on stderr.
#include <atomic>
#include <vector>

#include "audio/BufferRing.h"
#include "audio/WaveDevice.h"

struct PaStreamCallbackTimeInfo;

namespace vornel {

class PortAudioDevice : public WaveDevice {
public:
    PortAudioDevice();
    ~PortAudioDevice() override;

    int OutNumDevs() override { return static_cast<int>(outs_.size()); }
    int InNumDevs() override { return static_cast<int>(ins_.size()); }
    DeviceCaps OutDevCaps(int device) override;
    DeviceCaps InDevCaps(int device) override;

    int OutOpen(int device, const WaveFormat& format) override;
    int OutPause() override;
    int OutRestart() override;
    int OutReset() override;
    int OutClose() override;

    int InOpen(int device, const WaveFormat& format, InputNotify notify) override;
    int InStart() override;
    int InStop() override;
    int InReset() override;
    int InClose() override;
    int DeliverInput() override;

protected:
    int QueueOut(WaveHeader& header) override;
    int QueueIn(WaveHeader& header) override { return record_.Add(header) ? WaveOk : WaveNoMemory; }

private:
    struct Entry {
        int Index; // PortAudio's device index
        DeviceCaps Caps;
    };
    // Where the output stream stands; Failed when it stopped of itself.
    enum class OutState { Stopped, Running, Failed };
    static int OutCallback(const void*, void* output, unsigned long frames, const PaStreamCallbackTimeInfo*,
                           unsigned long, void* self);
    static void OutFinished(void* self);
    bool StopOut(); // true when the stream had failed
    int StartOut();
    static int InCallback(const void* input, void*, unsigned long frames, const PaStreamCallbackTimeInfo*,
                          unsigned long, void* self);

    bool initialized_ = false;
    std::vector<Entry> outs_, ins_;
    void* outStream_ = nullptr;
    PlayRing play_;
    std::atomic<OutState> outState_{OutState::Stopped};
    double rate_ = 44100, maxAhead_ = 0; // the output's rate, and the longest delay believed (s)
    void* inStream_ = nullptr;
    RecordRing record_;
    bool inStarted_ = false;
    InputNotify notify_;
};

} // namespace vornel
