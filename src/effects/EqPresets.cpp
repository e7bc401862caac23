/*
 * Turns equaliser presets into one-line texts and back, and looks up, adds and deletes them by
 * name in a list. A text holds the levels, each followed by "/", and then the name. ParseEQPreset
 * and EQPresetFault share one lenient parser: the first takes whatever comes out, the second says
 * what is wrong with it. Lookup and deletion both search from the back, so they agree on which of
 * several equal names is meant.
 */
#include "effects/EqPresets.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <optional>

#include "core/Services.h"
#include "effects/Decimal.h"

namespace vornel {

const EQPresetList& FactoryEQPresets() {
    static const EQPresetList presets = {
        {"Flat", {0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
        {"Add Sparkle", {0, 0, 0, 0, 0, 2.0, 4.0, 5.0, 6.0, 3.0}},
        {"Bass Boost", {0, 4.0, 5.5, 4.5, 3.0, 0, 0, 0, 0, 0}},
    };
    return presets;
}

namespace {

// A number with a decimal point or comma, blanks around it allowed.
std::optional<double> ParseLevel(std::string text) {
    // std::from_chars knows only the point as decimal sign.
    std::replace(text.begin(), text.end(), ',', '.');
    const size_t a = text.find_first_not_of(" \t"), b = text.find_last_not_of(" \t");
    if (a == std::string::npos) return std::nullopt;
    // std::from_chars takes no leading plus, so it is skipped: "+3,5" gives 3.5.
    const char* first = text.data() + a + (text[a] == '+');
    const char* last = text.data() + b + 1;
    double value = 0;
    const auto [end, ec] = std::from_chars(first, last, value);
    // The whole text must be used up, so "3dB" fails; "inf" and "nan" do parse and are refused
    // here.
    if (ec != std::errc() || end != last || !std::isfinite(value)) return std::nullopt;
    return value;
}

constexpr size_t MaxRest = 1000;

} // namespace

std::string FormatEQPreset(const EQPreset& preset) {
    std::string text;
    for (double level : preset.Levels) text += OneDecimal(level) + "/";
    return text + preset.Name;
}

namespace {

// The preset and how many of its levels were given before a "/".
EQPreset ParseCounting(const std::string& value, int& given) {
    EQPreset preset;
    std::string rest = value;
    given = 0;
    // Without a further "/" rest stops changing, so the remaining levels all become -1.0:
    // "1/2/Rock" gives 1, 2, eight times -1.0, the name "Rock" and given = 2.
    for (double& level : preset.Levels) {
        const size_t p = rest.find('/');
        if (p == std::string::npos) {
            level = -1.0;
            continue;
        }
        // A level that is not a number is taken as 0.0, the level of a band left alone.
        level = ParseLevel(rest.substr(0, p)).value_or(0.0);
        rest = rest.substr(p + 1, MaxRest);
        ++given;
    }
    // Only the first ten slashes separate levels, so a name may itself contain "/".
    preset.Name = rest;
    return preset;
}

} // namespace

EQPreset ParseEQPreset(const std::string& value) {
    int given = 0;
    return ParseCounting(value, given);
}

std::string EQPresetFault(const std::string& value) {
    int given = 0;
    const EQPreset preset = ParseCounting(value, given);
    // Checked first, or the -1.0 fillers would be judged as levels. A level that is no number
    // counts as given and is tested as 0.0.
    if (given < EQBands) return "fewer than ten levels";
    for (int b = 0; b < EQBands; ++b)
        if (preset.Levels[b] < MinEQLevel || preset.Levels[b] > MaxEQLevel)
            return "level " + std::to_string(b + 1) + " (" + OneDecimal(preset.Levels[b]) + ") is outside " +
                   OneDecimal(MinEQLevel) + " to " + OneDecimal(MaxEQLevel);
    return {};
}

// The pointer is to the list's own element, so it must not be used once that preset is erased.
const EQPreset* GetEQPreset(const EQPresetList& presets, const std::string& name) {
    for (auto it = presets.rbegin(); it != presets.rend(); ++it)
        if (it->Name == name) return &*it;
    return nullptr;
}

void AddEQPreset(EQPresetList& presets, const std::string& name, const EQValues& levels) {
    auto* found = const_cast<EQPreset*>(GetEQPreset(presets, name));
    if (!found) {
        presets.push_back({name, levels});
        return;
    }
    // Equal levels need no question; otherwise any answer but Ok keeps the old ones.
    if (found->Levels == levels) return;
    if (UI().Ask("Overwrite existing preset '" + name + "'?", Buttons::OkCancel, Look::Warning) == Answer::Ok)
        found->Levels = levels;
}

void DelEQPreset(EQPresetList& presets, const std::string& name) {
    for (auto it = presets.rbegin(); it != presets.rend(); ++it)
        if (it->Name == name) {
            // A reverse iterator's base() lies one element further on, so the next one's base() is
            // the match itself. Only this preset goes; an earlier one of the same name is found
            // from then on.
            presets.erase(std::next(it).base());
            return;
        }
}

std::string FormatLevel(double level) {
    // Zero gets no sign, and -0.0 also compares equal to 0.
    if (level == 0) return "0.0";
    return level > 0 ? "+" + OneDecimal(level) : OneDecimal(level);
}

} // namespace vornel
