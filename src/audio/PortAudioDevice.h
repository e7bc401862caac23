#pragma once
// The sound cards through PortAudio. The stream callbacks never block, lock
// or allocate: headers reach them and come back through lock-free queues,
// and a finished buffer is marked done with an atomic store. Filled input
// buffers wait in a queue that DeliverInput empties on the user-interface
// thread. Probing the cards prints nothing on stderr.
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
    int QueueOut(WaveHeader& header) override { return play_.Queue(header) ? WaveOk : WaveNoMemory; }
    int QueueIn(WaveHeader& header) override { return record_.Add(header) ? WaveOk : WaveNoMemory; }

private:
    struct Entry {
        int Index; // PortAudio's device index
        DeviceCaps Caps;
    };
    static int OutCallback(const void*, void* output, unsigned long frames, const PaStreamCallbackTimeInfo*,
                           unsigned long, void* self);
    static int InCallback(const void* input, void*, unsigned long frames, const PaStreamCallbackTimeInfo*,
                          unsigned long, void* self);

    bool initialized_ = false;
    std::vector<Entry> outs_, ins_;
    void* outStream_ = nullptr;
    PlayRing play_;
    void* inStream_ = nullptr;
    RecordRing record_;
    bool inStarted_ = false;
    InputNotify notify_;
};

} // namespace vornel
