#pragma once
// Click presets: named sets of the seven declick values, the nine factory
// presets and the lookup by name.
#include <cstdint>
#include <string>
#include <vector>

#include "repair/Declick.h"

namespace vornel {

// One named parameter set; it holds no flags.
struct ClickPreset {
    int16_t WindowSize = 0;
    int16_t ClickWidth = 0;
    int16_t RepairWidth = 0;
    int16_t ClickDisplayWidth = 0;
    int16_t RelAmplitude = 0;
    int16_t RelOffset = 0;
    int16_t Shape = 0;
    std::string Name;

    bool SameValues(const ClickPreset& o) const {
        return WindowSize == o.WindowSize && ClickWidth == o.ClickWidth && RepairWidth == o.RepairWidth &&
               ClickDisplayWidth == o.ClickDisplayWidth && RelAmplitude == o.RelAmplitude &&
               RelOffset == o.RelOffset && Shape == o.Shape;
    }
};

using ClickPresetList = std::vector<ClickPreset>;

// The nine factory presets in their order.
const ClickPresetList& FactoryClickPresets();

// The last preset in the list whose name equals name exactly, or none.
const ClickPreset* GetClickPreset(const ClickPresetList& presets, const std::string& name);

// Copies the preset's seven values into the parameters as they are stored.
void ApplyClickPreset(const ClickPreset& preset, DeclickParams& p);

} // namespace vornel
