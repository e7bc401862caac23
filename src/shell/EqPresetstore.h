#pragma once
// The equaliser presets in section [Equalise] of the settings file: reading
// and writing the list and restoring the factory presets.
#include "effects/EqPresets.h"
#include "shell/Ini.h"

namespace vornel {

// Keys preset1, preset2, ... until the first missing or empty one. A preset
// with fewer than ten levels or a level outside -12 to 12 dB is skipped with a
// warning, and the next key is read.
EQPresetList ReadEQPresetsFrom(const IniText& ini);
// Erases the section, then writes the list in its order.
void WriteEQPresetsTo(IniText& ini, const EQPresetList& presets);

// The list from the settings file, or the factory presets (written at once)
// when the file holds none.
void ReadEQPresets(EQPresetList& presets);
bool WriteEQPresets(const EQPresetList& presets);
// Adds or restores each factory preset, then writes the list; presets of other names stay.
void SetDefaultEQPresets(EQPresetList& presets);

} // namespace vornel
