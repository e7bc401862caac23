#pragma once
// The command table: every entry of the main menu and every button of the
// button bar, declared once. It builds the menus, the button bar, the shortcut
// list and the macro vocabulary, and says when each command is enabled.
// A command is named by its menu path, "Menu | Entry" without the "&"s.
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>

namespace vornel {

class Editor;
using Handler = void (Editor::*)();

// When a command is enabled; each value names the condition it stands for.
enum class When : uint8_t {
    Untouched, // left alone by the refresh: enabled while it has a handler
    Always,
    NotRecording,
    Save, // unsaved overlays; the state itself is Prog.SaveEnabled, which editing commands set at once
    Undo,
    Redo,
    Document,
    Selection,
    SelectionNoUndo,
    SelectionPlayDevice,
    RecordDevice, // record device and not recording
    PlayingOrRecording,
    StartMark,
    Markers,
    MarkersSelection,
    DeletionsSelection,
    InsertionsSelection,
    DeletionsOrInsertions,
    Compatible,
    Clicks,
    CurrentClick,
    Views,
    Remembered,
    Overlay,
    CuesSelection,
    Cues,
    Macro, // the button's macro is defined and not recording
};

enum class Check : uint8_t { None, Off, On }; // a check item and its start-up state

// One menu item of the command table: where it stands, its shortcut, check, enabling rule and handler.
struct MenuEntry {
    const char* Menu;     // top-level caption, with "&"
    const char* Name;     // item name; "" for a separator
    const char* Caption;  // "-" for a separator
    const char* Shortcut; // default shortcut in the settings' form ("Ctrl+O"), "" for none
    Check Checks;
    When Enabled;
    Handler Run; // nullptr while the command is not built: it stays disabled

    bool Separator() const { return Caption[0] == '-' && Caption[1] == 0; }
};

// One button of the button bar and the command or macro it runs.
struct ButtonEntry {
    int Row; // 1 or 2
    const char* Name;
    const char* Hint;
    const char* Command; // menu path of the command it runs; "" for a macro button
    const char* Picture; // picture id; for a macro button its caption ("F1")
    int Macro;           // 1 .. 12 for a macro button, else 0
    Handler Run;         // macro buttons only; the others run their command
    // A rule of its own (Untouched: it follows its command); such a button
    // runs its command's handler whenever the rule holds.
    When Enabled = When::Untouched;
};

// The ten top-level menu captions, in order.
std::span<const char* const> MenuCaptions();
std::span<const MenuEntry> MenuTable();
std::span<const ButtonEntry> ButtonTable();

// Fixed entries of the menus that grow at run time (recent files, view history).
constexpr int FileFixedEntries = 20;
constexpr int ViewFixedEntries = 18;

std::string StripAmpersands(const std::string& caption);
std::string MenuPath(const MenuEntry& entry);
// Calls back with the path and table index of every command, in menu order,
// skipping separators.
void ForEachMenuCommand(const std::function<void(const std::string& path, size_t index)>& callback);
// The table index of the entry a path names (the last one when several match).
std::optional<size_t> FindMenuCommand(const std::string& path,
                                      std::span<const MenuEntry> table = MenuTable());

} // namespace vornel
