/*
 * Takes macro steps apart and moves the macro slots to and from numbered keys in one settings
 * section. Steps are stored as plain text; ParseMacroStep splits one without checking that its
 * command or preset exists. Steps count from 1 without a gap, because reading ends at the first
 * missing or empty one.
 */
#include "shell/Macro.h"

namespace vornel {

const char* const RefreshStep = "[Refresh Display]";

namespace {

constexpr const char* Section = "Macros";

std::string Key(int n, const std::string& suffix) {
    return "macro" + std::to_string(n) + "." + suffix;
}

} // namespace

MacroStep ParseMacroStep(const std::string& step) {
    MacroStep s;
    if (step == RefreshStep) {
        s.Refresh = true;
        return s;
    }
    const size_t open = step.find('[');
    if (!step.empty() && step.back() == ']' && open != std::string::npos) {
        // For "A [B]", open is 2 and the size 5, so the preset is the 1 character from position 3,
        // "B", and the path is "A".
        s.Preset = step.substr(open + 1, step.size() - open - 2);
        // The path ends before the blank that precedes the "[".
        s.Path = step.substr(0, open > 0 && step[open - 1] == ' ' ? open - 1 : open);
    } else {
        s.Path = step;
    }
    return s;
}

bool TakesPreset(const std::string& path) {
    return path == "Declicking | Find All Clicks" || path == "Declicking | Find and Remove All Clicks";
}

MacroSlots ReadMacrosFrom(const IniText& ini) {
    MacroSlots macros;
    for (int n = 1; n <= MacroSlotCount; ++n) {
        MacroDefinition m;
        for (int k = 1;; ++k) {
            const std::optional<std::string> step = ini.Value(Section, Key(n, std::to_string(k)));
            if (!step || step->empty()) break;
            m.Steps.push_back(*step);
        }
        // A name alone does not make a macro: without a first step the slot stays empty.
        if (m.Steps.empty()) continue;
        m.Name = ini.ReadString(Section, Key(n, "nm"), "");
        macros[n - 1] = std::move(m);
    }
    return macros;
}

void WriteMacrosTo(IniText& ini, const MacroSlots& macros) {
    ini.EraseSection(Section);
    for (int n = 1; n <= MacroSlotCount; ++n) {
        const std::optional<MacroDefinition>& m = macros[n - 1];
        if (!m) continue;
        ini.WriteString(Section, Key(n, "nm"), m->Name);
        for (size_t k = 0; k < m->Steps.size(); ++k)
            ini.WriteString(Section, Key(n, std::to_string(k + 1)), m->Steps[k]);
    }
}

std::string MacroHint(const MacroSlots& macros, int n) {
    // The caller must keep n within 1 to MacroSlotCount, as it is not checked here.
    const std::optional<MacroDefinition>& m = macros[n - 1];
    if (!m) return "Execute Macro " + std::to_string(n);
    return m->Name.empty() ? "Macro " + std::to_string(n) : m->Name;
}

} // namespace vornel
