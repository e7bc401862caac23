#pragma once
// The back-end of a machine without sound devices: the device lists are
// empty and every open fails with "Bad device ID".
#include "audio/WaveDevice.h"

namespace vornel {

class NullDevice : public WaveDevice {
public:
    int OutNumDevs() override { return 0; }
    int InNumDevs() override { return 0; }
    DeviceCaps OutDevCaps(int) override { return {}; }
    DeviceCaps InDevCaps(int) override { return {}; }
    int OutOpen(int, const WaveFormat&) override { return WaveBadDeviceId; }
    int OutPause() override { return WaveInvalidHandle; }
    int OutRestart() override { return WaveInvalidHandle; }
    int OutReset() override { return WaveInvalidHandle; }
    int OutClose() override { return WaveInvalidHandle; }
    int InOpen(int, const WaveFormat&, InputNotify) override { return WaveBadDeviceId; }
    int InStart() override { return WaveInvalidHandle; }
    int InStop() override { return WaveInvalidHandle; }
    int InReset() override { return WaveInvalidHandle; }
    int InClose() override { return WaveInvalidHandle; }
    int DeliverInput() override { return 0; }

protected:
    int QueueOut(WaveHeader&) override { return WaveInvalidHandle; }
    int QueueIn(WaveHeader&) override { return WaveInvalidHandle; }
};

} // namespace vornel
