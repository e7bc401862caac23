#pragma once
// Equaliser presets: named sets of the ten band levels, their stored text,
// the three factory presets, and adding (with its overwrite question),
// finding and deleting them by name.
#include <string>
#include <vector>

#include "effects/Equaliser.h"

namespace vornel {

// One named set of levels in dB, band 0 first.
struct EQPreset {
    std::string Name;
    EQValues Levels{};
};

using EQPresetList = std::vector<EQPreset>; // in order of creation

// "Flat", "Add Sparkle" and "Bass Boost".
const EQPresetList& FactoryEQPresets();

// Each level with one decimal followed by "/", then the name:
// "0.0/0.0/0.0/0.0/0.0/2.0/4.0/5.0/6.0/3.0/Add Sparkle".
std::string FormatEQPreset(const EQPreset& preset);
// Ten times the number before the first "/" and the text after it (cut to
// 1000 characters); with no "/" left the level is -1.0. What remains is the
// name, which may itself hold "/". A level that is not a number reads as 0.0.
EQPreset ParseEQPreset(const std::string& value);
// Why a stored value is no preset the dialog could have written: "fewer than
// ten levels", or "level N (L) is outside -12.0 to 12.0"; empty when it is one.
std::string EQPresetFault(const std::string& value);

// The last preset whose name equals name exactly, or none.
const EQPreset* GetEQPreset(const EQPresetList& presets, const std::string& name);
// Appends a new name; for an existing name with other levels asks
// "Overwrite existing preset '...'?" and copies the levels only on OK.
void AddEQPreset(EQPresetList& presets, const std::string& name, const EQValues& levels);
// Removes the last preset of that name, if any.
void DelEQPreset(EQPresetList& presets, const std::string& name);

// "0.0" for 0, "+" and one decimal above, one decimal with its sign below.
std::string FormatLevel(double level);

} // namespace vornel
