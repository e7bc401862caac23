/*
 * Holds the built-in preset table, looks names up in whichever list the caller passes, and copies
 * a preset into the live declick parameters.
 */
#include "repair/Setclick.h"

namespace vornel {

const ClickPresetList& FactoryClickPresets() {
    static const ClickPresetList presets = {
        {100, 14, 30, 45, 1800, 100, csHill, "Severe LP Clicks"},
        {100, 10, 20, 45, 1200, 50, csHill, "Mild LP Clicks (1)"},
        {200, 15, 30, 45, 1500, 0, csHill, "Mild LP Clicks (2)"},
        {50, 6, 12, 30, 600, 0, csSpike, "Subtle Ticks (1)"},
        {50, 6, 12, 30, 800, 0, csInstantRise, "Subtle Ticks (2)"},
        {20, 2, 4, 15, 300, 0, csInstantRise, "Tiny Ticks (1)"},
        {20, 4, 8, 15, 250, 0, csSpike, "Tiny Ticks (2)"},
        {50, 25, 30, 30, 250, 0, csBlip, "Tiny Ticks (3)"},
        {50, 20, 12, 30, 1200, 0, csModel, "Model (Records)"},
    };
    // Built once, on the first call; callers share this one list by reference.
    return presets;
}

const ClickPreset* GetClickPreset(const ClickPresetList& presets, const std::string& name) {
    // Searching from the back lets a later entry override an earlier one of the same name. The
    // pointer returned leads into the list and dies when the vector reallocates.
    for (auto it = presets.rbegin(); it != presets.rend(); ++it)
        if (it->Name == name) return &*it;
    return nullptr;
}

void ApplyClickPreset(const ClickPreset& preset, DeclickParams& p) {
    p.WindowSize = preset.WindowSize;
    p.ClickWidth = preset.ClickWidth;
    p.RepairWidth = preset.RepairWidth;
    p.ClickDisplayWidth = preset.ClickDisplayWidth;
    p.RelAmplitude = preset.RelAmplitude;
    p.RelOffset = preset.RelOffset;
    p.Shape = preset.Shape;
}

} // namespace vornel
