// The editor's side of the settings file: recent files, shortcuts, options,
// window place, click presets and the two settings dialogs.
#include "core/Globals.h"
#include "core/Services.h"
#include "shell/Commands.h"
#include "shell/Editor.h"
#include "shell/Presetstore.h"
#include "shell/Setstore.h"

namespace vornel {

void Editor::RebuildRecentFileMenu() {
    RecentFiles = vornel::ReadRecentFiles(OpenSettings());
    RecentFilesChanged();
}

void Editor::WriteRecentFiles() {
    IniFile ini = OpenSettings();
    WriteRecentFilesTo(ini, RecentFiles);
    SaveSettings(ini);
}

void Editor::ReadClickPresets() {
    vornel::ReadClickPresets(ClickPresets);
}

void Editor::ReadShortcuts() {
    for (const ShortcutLine& line : ReadShortcutsFrom(OpenSettings()))
        if (const auto index = FindMenuCommand(line.Path); index && *index < Items.size())
            Items[*index].Shortcut = line.Shortcut;
    CommandStateChanged();
}

namespace {

std::vector<ShortcutLine> CurrentShortcuts(const std::vector<ItemState>& items) {
    std::vector<ShortcutLine> lines;
    ForEachMenuCommand([&](const std::string& path, size_t index) {
        lines.push_back({path, index < items.size() ? items[index].Shortcut : ""});
    });
    return lines;
}

// The folder checks, the bars and the display after the options changed.
void TakeOptions(Editor& editor) {
    CheckFolders(Config);
    editor.ApplyOptions();
    RefreshDisplay();
}

bool WriteOptionsFile(const std::vector<ItemState>& items) {
    IniFile ini = OpenSettings();
    WriteShortcutsTo(ini, CurrentShortcuts(items));
    WriteOptionsTo(ini, Config);
    return SaveSettings(ini);
}

} // namespace

void Editor::ReadOptions() {
    ReadShortcuts();
    ReadOptionsFrom(OpenSettings(), Config);
    SetChecked("ShowPeaks1", Config.showpeaks);
    TakeOptions(*this);
}

void Editor::WriteOptions() {
    WriteOptionsFile(Items);
}

void Editor::SetupInitialSize() {
    PlaceWindow(ReadStartpos(OpenSettings()));
}

void Editor::RecordFinalSize() {
    IniFile ini = OpenSettings();
    WriteStartpos(ini, CurrentPlacement());
    SaveSettings(ini);
}

void Editor::Options2Click() {
    // The dialog takes over its values on OK and undoes its live colour and
    // shortcut changes on Cancel; the settings are written either way.
    if (!ShowOptionsDialog())
        Prog.DialogCancelled = true;
    else if (CurrentWave)
        CurrentWave->UpdateOverlap();
    // A file that cannot be written (the user is told) is not read back, so
    // the values chosen stay in effect instead of the old ones returning.
    if (WriteOptionsFile(Items))
        ReadOptions();
    else
        TakeOptions(*this);
}

void Editor::Set1Click() {
    const SetClickAnswer answer = ShowSetClickDlg();
    if (answer == SetClickAnswer::Cancel) Prog.DialogCancelled = true;
    if (answer == SetClickAnswer::Find) FindAllClicks1Click();
}

} // namespace vornel
