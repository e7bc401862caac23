// Running the user's macros from F1 .. F12 and the macro buttons, their
// storage in the settings file and the buttons' hints.
#include "core/Globals.h"
#include "core/Services.h"
#include "shell/Commands.h"
#include "shell/Editor.h"
#include "shell/Setstore.h"

namespace vornel {

void Editor::ReadMacros() {
    Macros = ReadMacrosFrom(OpenSettings());
    SetMacroButtonHints();
}

bool Editor::WriteMacros() {
    IniFile ini = OpenSettings();
    WriteMacrosTo(ini, Macros);
    const bool written = SaveSettings(ini);
    SetMacroButtonHints();
    return written;
}

void Editor::SetMacroButtonHints() {
    for (int n = 1; n <= MacroSlotCount; ++n) MacroHints[n - 1] = MacroHint(Macros, n);
    MacroHintsChanged();
}

void Editor::RunMacro(int n) {
    if (n < 1 || n > MacroSlotCount || !Macros[n - 1]) return;
    // A copy: a step may open the macro editor, which can change the slot.
    const MacroDefinition macro = *Macros[n - 1];
    Prog.RefreshHeld = true;
    ExecuteMacro(macro);
    ReleaseRefresh();
}

void Editor::ExecuteMacro(const MacroDefinition& macro) {
    Prog.DialogCancelled = false;
    for (const std::string& step : macro.Steps) {
        if (Prog.DialogCancelled) break;
        ExecuteMacroStep(step);
    }
}

// A step sees the commands enabled as the document now stands: the state
// a previous step left is refreshed first, as the idle loop would between
// two commands chosen by hand.
bool Editor::ExecuteMacroStep(const std::string& step) {
    const MacroStep s = ParseMacroStep(step);
    if (s.Refresh) {
        UI().Invalidate();
        UI().ProcessMessages();
        return true;
    }
    if (s.Preset)
        if (const ClickPreset* preset = GetClickPreset(ClickPresets, *s.Preset))
            ApplyClickPreset(*preset, *this);
    const std::optional<size_t> index = FindMenuCommand(s.Path);
    if (!index) return false;
    UpdateCommandState();
    RunCommand(*index);
    return true;
}

void Editor::Macros1Click() {
    ShowMacroSetup();
    RefreshDisplay();
}

} // namespace vornel
