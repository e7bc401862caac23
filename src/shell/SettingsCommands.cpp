// The editor's side of the settings file: recent files, shortcuts, options,
// window place, click presets and the two settings dialogs.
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

} // namespace

void Editor::ReadOptions() {
    ReadShortcuts();
    ReadOptionsFrom(OpenSettings(), Config);
    CheckFolders(Config);
    ApplyOptions();
    RefreshDisplay();
}

void Editor::WriteOptions() {
    IniFile ini = OpenSettings();
    WriteShortcutsTo(ini, CurrentShortcuts(Items));
    WriteOptionsTo(ini, Config);
    SaveSettings(ini);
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
    if (ShowOptionsDialog() && CurrentWave) CurrentWave->UpdateOverlap();
    WriteOptions();
    ReadOptions();
}

void Editor::Set1Click() {
    if (ShowSetClickDlg() == SetClickAnswer::Find) FindAllClicks1Click();
}

} // namespace vornel
