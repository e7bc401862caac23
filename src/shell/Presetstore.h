#pragma once
// The click presets in section [Declick] of the settings file: the stored
// text of a preset, reading and writing the list, the factory presets and
// the add (with its overwrite question) and delete operations.
#include <string>

#include "repair/Setclick.h"
#include "shell/Ini.h"

namespace vornel {

// "WindowSize/ClickWidth/RepairWidth/ClickDisplayWidth/RelAmplitude/RelOffset/Shape/Name";
// the name is everything after the seventh "/". A missing separator gives -1
// for each missing number; a field that is not a whole 16-bit number gives none.
std::optional<ClickPreset> ParseClickPreset(const std::string& value);
std::string FormatClickPreset(const ClickPreset& preset);

// Keys preset1, preset2, ... until the first missing or empty one; values
// that do not parse are skipped (and so dropped at the next write).
ClickPresetList ReadClickPresetsFrom(const IniText& ini);
void WriteClickPresetsTo(IniText& ini, const ClickPresetList& presets);

// The list from the settings file, or the factory presets: written at once
// when the file holds none, kept in memory only when it holds none usable.
void ReadClickPresets(ClickPresetList& presets);
bool WriteClickPresets(const ClickPresetList& presets);
// Adds or restores each factory preset, then writes the list; presets of other names stay.
void SetDefaultClickPresets(ClickPresetList& presets);
// Appends a new name; for an existing name with other values asks
// "Overwrite existing preset '...'?" and replaces the values only on OK.
void AddClickPreset(ClickPresetList& presets, const ClickPreset& preset);
// Removes the last preset of that name, if any.
void DelClickPreset(ClickPresetList& presets, const std::string& name);

} // namespace vornel
