#pragma once
// The settings file VORNEL.DAT: where it lives, and the [Options], [Colours],
// [Startpos], [Files] and [Shortcut] sections with their defaults and checks.
// The preset and macro stores use the same file through OpenSettings.
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/Settings.h"
#include "shell/Ini.h"

namespace vornel {

// The folder of the program; VORNEL.DAT lives there when it is writable.
void SetProgramFolder(const std::string& dir);
// VORNEL_CONFIG_DIR when set; else the program's folder when writable; else
// $XDG_CONFIG_HOME/vornel (default ~/.config/vornel). The folder is created
// only when the settings are first written.
std::string SettingsFolder();
std::string SettingsPath();
// Loads the settings file (a missing one reads as empty).
IniFile OpenSettings();
// Writes the file, reporting a failure to the user ("Failed to write to " + path, ...).
bool SaveSettings(const IniFile& ini);

// vornel-cli: the editor's settings file (where SettingsFolder says for the
// editor's folder), [Options] and [Colours] read into Config without messages;
// the current directory stays as it is and a missing tmpdir is emptied.
void ReadBatchSettings();
// The editor's folder as seen from the batch tool's: the same folder when the
// two are installed together, else the build tree's "app" folder beside the
// tool's folder when the editor is there, else the tool's own folder.
std::string EditorFolder(const std::string& toolFolder);

// The 14 colours: key and the name the Options dialog shows, in array order.
struct ColourName {
    const char* Key;
    const char* Shown;
};
extern const std::array<ColourName, ColourCount> ColourNames;

// The limits of the two page-step percentages: the overlap 0.1 .. 99, the
// fragment rounded to a whole number (halves to even) and kept to 1 .. 99.
double LimitPageOverlap(double percent);
int LimitFragment(double percent);

// [Options] and [Colours] into s, with defaults for missing or unusable values.
void ReadOptionsFrom(const IniText& ini, Settings& s);
// Erases [Options] and [Colours] and writes every key in order.
void WriteOptionsTo(IniText& ini, const Settings& s);
// A non-empty wavdir becomes the current directory and a non-empty tmpdir must
// be an existing folder (else it is emptied); failures are reported as errors.
void CheckFolders(Settings& s);
bool FolderExists(const std::string& path);

// [Startpos]: the window's place; without a usable top the window starts maximised.
struct WindowPlacement {
    bool Maximised = true;
    int32_t Top = 0, Left = 0, Height = 0, Width = 0;
};
WindowPlacement ReadStartpos(const IniText& ini);
// A maximised window erases the section, otherwise the four values are written.
void WriteStartpos(IniText& ini, const WindowPlacement& place);

// [Files]: up to nine recent paths, most recent first.
constexpr int MaxRecentFiles = 9;
std::vector<std::string> ReadRecentFiles(const IniText& ini);
// Erases [Files] and writes the paths as file1, file2, ...
void WriteRecentFilesTo(IniText& ini, const std::vector<std::string>& files);

} // namespace vornel

namespace vornel {

// Shortcut texts: "Shift+", "Ctrl+", "Alt+" (in this order, those that apply)
// and a key name; "" is no shortcut.
const std::vector<std::string>& ShortcutKeyNames(); // every key name a shortcut may end in
// The text in its stored form, the modifiers put in order; none when it names no key.
std::optional<std::string> NormaliseShortcut(std::string_view text);

// [Shortcut]: "sc1", "sc2", ... holding "Menu | Item~Shortcut".
struct ShortcutLine {
    std::string Path;
    std::string Shortcut;
};
// Split at the first "~"; none without one or with an unusable shortcut text.
std::optional<ShortcutLine> ParseShortcutLine(std::string_view value);
// Read until the first missing or empty key; unusable values are skipped.
std::vector<ShortcutLine> ReadShortcutsFrom(const IniText& ini);
// Erases [Shortcut] and writes the lines numbered from 1.
void WriteShortcutsTo(IniText& ini, const std::vector<ShortcutLine>& lines);

} // namespace vornel
