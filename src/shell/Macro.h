#pragma once
// User macros: a named list of steps (menu paths, a declick command with a
// click preset, or a display refresh), the twelve slots F1 .. F12 and their
// storage in section [Macros] of the settings file.
#include <array>
#include <optional>
#include <string>
#include <vector>

#include "shell/Ini.h"

namespace vornel {

constexpr int MacroSlotCount = 12;

// One macro: an optional name and its steps in order.
class MacroDefinition {
public:
    std::string Name;
    std::vector<std::string> Steps;
};

// Slot n - 1 holds macro n, run by Fn and MacroButton n.
using MacroSlots = std::array<std::optional<MacroDefinition>, MacroSlotCount>;

extern const char* const RefreshStep; // "[Refresh Display]"

// A step taken apart: "Declicking | Find All Clicks [Mild LP Clicks (1)]"
// names the path "Declicking | Find All Clicks" and the preset between the
// first "[" and the final "]"; "[Refresh Display]" is neither.
struct MacroStep {
    bool Refresh = false;
    std::string Path;
    std::optional<std::string> Preset;
};
MacroStep ParseMacroStep(const std::string& step);
// The two commands a preset may be given to.
bool TakesPreset(const std::string& path);

// macroN.1, macroN.2, ... up to the first missing or empty step, and macroN.nm.
MacroSlots ReadMacrosFrom(const IniText& ini);
// Erases [Macros] and writes every defined macro, its name also when empty.
void WriteMacrosTo(IniText& ini, const MacroSlots& macros);
// The hint of MacroButton n: the macro's name, "Macro n" when it has none,
// "Execute Macro n" while the slot is empty.
std::string MacroHint(const MacroSlots& macros, int n);

} // namespace vornel
