/*
 * Moves the equaliser presets between a list in memory and numbered keys in one section of the
 * settings text. ReadEQPresetsFrom and WriteEQPresetsTo work on text already loaded, while
 * ReadEQPresets and WriteEQPresets open the settings themselves and, when writing, save them
 * again. Restoring the factory presets merges them into the caller's list and then stores the
 * whole list.
 */
#include "shell/EqPresetstore.h"

#include "core/Services.h"
#include "shell/Setstore.h"

namespace vornel {

namespace {

constexpr const char* Section = "Equalise";
constexpr size_t MaxPresets = 1000; // a runaway hand-edited section is read no further

std::string Key(size_t n) {
    return "preset" + std::to_string(n);
}

} // namespace

EQPresetList ReadEQPresetsFrom(const IniText& ini) {
    EQPresetList presets;
    for (size_t n = 1; n <= MaxPresets; ++n) {
        const std::string value = ini.ReadString(Section, Key(n), "");
        if (value.empty()) break;
        // A hand-edited value the sliders could never have stored would saturate every sample.
        if (const std::string fault = EQPresetFault(value); !fault.empty())
            ShowMessageText("Equaliser preset " + Key(n) + " (" + ParseEQPreset(value).Name +
                                ") skipped: " + fault,
                            MsgKind::Warning);
        else
            presets.push_back(ParseEQPreset(value));
    }
    return presets;
}

void WriteEQPresetsTo(IniText& ini, const EQPresetList& presets) {
    // Without this, a list shortened from five presets to three would leave preset4 and preset5 to
    // be read back. The new keys run from 1 without a gap, since reading stops at the first
    // missing one.
    ini.EraseSection(Section);
    for (size_t i = 0; i < presets.size(); ++i)
        ini.WriteString(Section, Key(i + 1), FormatEQPreset(presets[i]));
}

void ReadEQPresets(EQPresetList& presets) {
    presets = ReadEQPresetsFrom(OpenSettings());
    if (presets.empty()) SetDefaultEQPresets(presets);
}

bool WriteEQPresets(const EQPresetList& presets) {
    IniFile ini = OpenSettings();
    WriteEQPresetsTo(ini, presets);
    return SaveSettings(ini);
}

void SetDefaultEQPresets(EQPresetList& presets) {
    for (const EQPreset& factory : FactoryEQPresets()) AddEQPreset(presets, factory.Name, factory.Levels);
    WriteEQPresets(presets);
}

} // namespace vornel
