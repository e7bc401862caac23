/*
 * Keeps click presets as numbered keys in one settings section, each value being seven numbers
 * with a slash after each, then the name. Reading parses a value, applies it to scratch parameters
 * and adds it to the list only if OutOfRange has no complaint. AddClickPreset and DelClickPreset
 * change just the list, so a caller must follow them with WriteClickPresets to keep the change.
 * Restoring the factory presets goes through AddClickPreset and may therefore ask before
 * overwriting.
 */
#include "shell/Presetstore.h"

#include <limits>

#include "core/Services.h"
#include "shell/Setstore.h"

namespace vornel {

namespace {

constexpr const char* Section = "Declick";
constexpr size_t MaxRest = 1000;    // the text after each separator is cut to this length
constexpr size_t MaxPresets = 1000; // a runaway hand-edited section is read no further

std::string Key(size_t n) {
    return "preset" + std::to_string(n);
}

} // namespace

std::optional<ClickPreset> ParseClickPreset(const std::string& value) {
    std::string r = value;
    // This order is the storage format and must match the one in FormatClickPreset.
    int16_t ClickPreset::*fields[] = {&ClickPreset::WindowSize,   &ClickPreset::ClickWidth,
                                      &ClickPreset::RepairWidth,  &ClickPreset::ClickDisplayWidth,
                                      &ClickPreset::RelAmplitude, &ClickPreset::RelOffset,
                                      &ClickPreset::Shape};
    ClickPreset preset;
    for (auto field : fields) {
        const size_t p = r.find('/');
        if (p == std::string::npos) {
            // A short value leaves the remaining fields at -1 and its tail as the name:
            // "30/5/Soft" sets two fields, five become -1 and the name is "Soft". After all seven
            // numbers, the name may itself contain slashes.
            preset.*field = -1;
            continue;
        }
        const auto n = ParseInteger(std::string_view(r).substr(0, p));
        // The range is checked before narrowing, since 40000 would otherwise turn into -25536.
        if (!n || *n < std::numeric_limits<int16_t>::min() || *n > std::numeric_limits<int16_t>::max())
            return std::nullopt;
        preset.*field = static_cast<int16_t>(*n);
        r = r.substr(p + 1, MaxRest);
    }
    preset.Name = r;
    return preset;
}

std::string FormatClickPreset(const ClickPreset& p) {
    std::string text;
    for (int v : {p.WindowSize, p.ClickWidth, p.RepairWidth, p.ClickDisplayWidth, p.RelAmplitude, p.RelOffset,
                  p.Shape})
        text += std::to_string(v) + "/";
    return text + p.Name;
}

ClickPresetList ReadClickPresetsFrom(const IniText& ini) {
    ClickPresetList presets;
    for (size_t n = 1; n <= MaxPresets; ++n) {
        const std::string value = ini.ReadString(Section, Key(n), "");
        if (value.empty()) break;
        auto preset = ParseClickPreset(value);
        // A value that cannot be parsed is passed over and the next key is still read; only a
        // missing or empty key ends the list.
        if (!preset) continue;
        // A hand-edited value the dialog could never have stored would stall or overflow the scan.
        DeclickParams p;
        ApplyClickPreset(*preset, p);
        if (const std::string wrong = OutOfRange(p); !wrong.empty())
            ShowMessageText("Click preset " + Key(n) + " (" + preset->Name + ") skipped: " + wrong,
                            MsgKind::Warning);
        else
            presets.push_back(std::move(*preset));
    }
    return presets;
}

void WriteClickPresetsTo(IniText& ini, const ClickPresetList& presets) {
    ini.EraseSection(Section);
    for (size_t i = 0; i < presets.size(); ++i)
        ini.WriteString(Section, Key(i + 1), FormatClickPreset(presets[i]));
}

void ReadClickPresets(ClickPresetList& presets) {
    const IniFile ini = OpenSettings();
    presets = ReadClickPresetsFrom(ini);
    if (!presets.empty()) return;
    // An empty first key means that nothing is stored, so writing the factory list replaces no
    // entries that could be read.
    if (ini.ReadString(Section, Key(1), "").empty()) {
        SetDefaultClickPresets(presets);
        return;
    }
    // Every stored preset was skipped: work with the factory ones, but leave
    // the user's entries in the file until the list is next changed.
    for (const ClickPreset& factory : FactoryClickPresets()) presets.push_back(factory);
}

bool WriteClickPresets(const ClickPresetList& presets) {
    IniFile ini = OpenSettings();
    WriteClickPresetsTo(ini, presets);
    return SaveSettings(ini);
}

void SetDefaultClickPresets(ClickPresetList& presets) {
    for (const ClickPreset& factory : FactoryClickPresets()) AddClickPreset(presets, factory);
    WriteClickPresets(presets);
}

void AddClickPreset(ClickPresetList& presets, const ClickPreset& preset) {
    // The cast is allowed because the list itself is not const here; only the lookup returns a
    // const pointer. The pointer is not used after push_back, which could move the elements.
    ClickPreset* found = const_cast<ClickPreset*>(GetClickPreset(presets, preset.Name));
    if (!found) {
        presets.push_back(preset);
        return;
    }
    // Equal values need no question, so restoring unchanged factory presets asks nothing.
    if (found->SameValues(preset)) return;
    if (UI().Ask("Overwrite existing preset '" + found->Name + "'?", Buttons::OkCancel, Look::Warning) !=
        Answer::Ok)
        return;
    // The assignment replaces the name too, so the stored entry's own spelling is saved and put
    // back.
    const std::string name = found->Name;
    *found = preset;
    found->Name = name;
}

void DelClickPreset(ClickPresetList& presets, const std::string& name) {
    // The search runs from the end, so among duplicates the last one goes, and one entry at most
    // is removed.
    for (auto it = presets.rbegin(); it != presets.rend(); ++it)
        if (it->Name == name) {
            // The base of a reverse iterator lies one element further on, so it is advanced first
            // to make base() point at the match. The erase invalidates it, hence the immediate
            // return.
            presets.erase(std::next(it).base());
            return;
        }
}

} // namespace vornel
