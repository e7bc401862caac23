#pragma once
// A back-end with a given device list and nothing behind it, for the device
// search and the device dialog.
#include <vector>

#include "audio/NullDevice.h"

namespace vornel::test {

class ListedDevices : public NullDevice {
public:
    std::vector<DeviceCaps> Outs, Ins;
    int OutNumDevs() override { return static_cast<int>(Outs.size()); }
    int InNumDevs() override { return static_cast<int>(Ins.size()); }
    DeviceCaps OutDevCaps(int n) override { return Outs[n]; }
    DeviceCaps InDevCaps(int n) override { return Ins[n]; }
};

} // namespace vornel::test
