/*
 * Turns editor and document state into the enabled state of menu items and buttons, and starts
 * commands by table index. ComputeFlags takes a snapshot, Holds judges one rule against it, and
 * UpdateCommandState stores the results in Items, MacroButtonsEnabled, OwnButtonsEnabled and
 * Prog.SaveEnabled. ItemEnabled and ButtonEnabled read those stores, and RunCommand and RunButton
 * ask them again before calling a handler. Items runs parallel to MenuTable, and OwnButtonsEnabled
 * to ButtonTable, so an index means the same row in both.
 */
#include "shell/CommandState.h"

#include <vector>

#include "core/Globals.h"
#include "shell/Editor.h"

namespace vornel {

CommandFlags ComputeFlags(const Editor& editor) {
    CommandFlags f;
    f.Recording = editor.Recording;
    f.Playing = editor.Playing;
    f.PlayDevice = editor.HavePlayDevice;
    f.RecordDevice = editor.HaveRecordDevice;
    for (size_t n = 0; n < f.Macros.size(); ++n) f.Macros[n] = editor.Macros[n].has_value();
    // Recording counts as having no document, so the early return leaves every flag below false
    // even if a wave is open. Compound rules in Holds therefore need no document test of their
    // own. The return also guards the dereference of CurrentWave.
    f.Document = editor.HasDocument() && !editor.Recording;
    if (!f.Document) return f;
    const WaveFile& w = *editor.CurrentWave;
    // An empty range is no selection but still gives a start mark: SelStart 100 with SelEnd 100
    // leaves Selection false and sets StartMark.
    f.Selection = w.SelStart < w.SelEnd;
    f.StartMark = w.SelStart >= 0;
    f.Undo = !w.UndoList.empty();
    f.Unsaved = !w.Overlays.Empty();
    f.Redo = !w.RedoList.empty();
    f.Compatible = w.CompatStart != -1;
    f.Clicks = editor.ClickCount() > 0;
    f.CurrentClick = f.Clicks && editor.HasCurrentClick();
    f.Remembered = w.SavedSelStart != -1;
    f.Cues = !w.Cues.empty();
    f.Markers = !editor.Markers.empty();
    f.Views = w.ViewCount > 1;
    f.Deletions = !w.Deletions.empty();
    f.Insertions = !w.Insertions.empty();
    f.Overlay = w.OverlayActive;
    return f;
}

bool Holds(When when, const CommandFlags& f, int macro) {
    switch (when) {
    case When::Untouched:
    case When::Always:
        return true;
    case When::NotRecording:
        return !f.Recording;
    // Save stays enabled for the overlays a cancelled Save left: they can no
    // longer be undone, but they are still unsaved edits.
    case When::Save:
        return f.Undo || f.Unsaved;
    case When::Undo:
        return f.Undo;
    case When::Redo:
        return f.Redo;
    case When::Document:
        return f.Document;
    case When::Selection:
        return f.Selection;
    case When::SelectionNoUndo:
        return f.Selection && !f.Undo;
    case When::SelectionPlayDevice:
        return f.Selection && f.PlayDevice;
    case When::RecordDevice:
        return f.RecordDevice && !f.Recording;
    case When::PlayingOrRecording:
        return f.Playing || f.Recording;
    case When::StartMark:
        return f.StartMark;
    case When::Markers:
        return f.Markers;
    case When::MarkersSelection:
        return f.Markers && f.Selection;
    case When::DeletionsSelection:
        return f.Deletions && f.Selection;
    case When::InsertionsSelection:
        return f.Insertions && f.Selection;
    case When::DeletionsOrInsertions:
        return f.Deletions || f.Insertions;
    case When::Compatible:
        return f.Compatible;
    case When::Clicks:
        return f.Clicks;
    case When::CurrentClick:
        return f.CurrentClick;
    case When::Views:
        return f.Views;
    case When::Remembered:
        return f.Remembered;
    case When::Overlay:
        return f.Overlay;
    case When::CuesSelection:
        return f.Cues && f.Selection;
    case When::Cues:
        return f.Cues;
    case When::Macro:
        // Macro numbers start at 1 and the array at 0, so macro 12 reads Macros[11]. The range
        // test comes first because the default argument 0 would otherwise index before the array.
        return macro >= 1 && macro <= 12 && f.Macros[macro - 1] && !f.Recording;
    }
    return false;
}

} // namespace vornel

namespace vornel {

namespace {

// The table index of each button's command, resolved once.
std::optional<size_t> ButtonCommand(size_t button) {
    // Built on the first call and kept, since each lookup compares paths against the whole menu
    // table. Macro buttons hold nullopt.
    static const std::vector<std::optional<size_t>> commands = [] {
        std::vector<std::optional<size_t>> result;
        for (const ButtonEntry& b : ButtonTable())
            result.push_back(b.Macro ? std::nullopt : FindMenuCommand(b.Command));
        return result;
    }();
    return commands[button];
}

} // namespace

std::optional<size_t> Editor::ItemIndex(const std::string& name) const {
    const auto table = MenuTable();
    for (size_t i = 0; i < table.size(); ++i)
        if (!table[i].Separator() && name == table[i].Name) return i;
    return std::nullopt;
}

bool Editor::ItemEnabled(size_t index) const {
    const MenuEntry& entry = MenuTable()[index];
    if (entry.Run == nullptr || !Items[index].Enabled) return false;
    // Save follows the edits at once; its item only says whether playback holds it.
    return entry.Enabled != When::Save || Prog.SaveEnabled;
}

bool Editor::ButtonEnabled(size_t index) const {
    const ButtonEntry& button = ButtonTable()[index];
    if (button.Macro) return button.Run != nullptr && MacroButtonsEnabled[button.Macro - 1];
    const std::optional<size_t> command = ButtonCommand(index);
    if (!command) return false;
    if (button.Enabled == When::Untouched) return ItemEnabled(*command);
    // A button with its own rule ignores its menu item's state. With markers but no selection,
    // clearmkrbtn is enabled while its menu entry, which needs both, is not.
    return MenuTable()[*command].Run != nullptr && index < OwnButtonsEnabled.size() &&
           OwnButtonsEnabled[index];
}

bool Editor::Checked(const std::string& name) const {
    const std::optional<size_t> index = ItemIndex(name);
    return index && Items[*index].Checked;
}

void Editor::SetChecked(const std::string& name, bool checked) {
    if (const std::optional<size_t> index = ItemIndex(name)) {
        Items[*index].Checked = checked;
        CommandStateChanged();
    }
}

void Editor::RunCommand(size_t index) {
    if (index >= Items.size() || !ItemEnabled(index)) return;
    // Cleared before the handler runs, so a note the handler sets remains.
    StatusNote.clear();
    (this->*MenuTable()[index].Run)();
}

void Editor::RunButton(size_t index) {
    if (index >= ButtonTable().size() || !ButtonEnabled(index)) return;
    const ButtonEntry& button = ButtonTable()[index];
    if (button.Macro)
        (this->*button.Run)();
    else if (button.Enabled != When::Untouched)
        (this->*MenuTable()[*ButtonCommand(index)].Run)();
    else
        RunCommand(*ButtonCommand(index));
}

// While playing the states stay as SetPlayingState left them: a message box
// shown meanwhile runs the idle handler, which must not give commands back.
void Editor::UpdateCommandState() {
    if (Playing) return;
    const CommandFlags flags = ComputeFlags(*this);
    const auto table = MenuTable();
    for (size_t i = 0; i < table.size(); ++i) {
        const MenuEntry& entry = table[i];
        if (entry.Separator() || entry.Enabled == When::Untouched) continue;
        const bool holds = Holds(entry.Enabled, flags);
        if (entry.Enabled == When::Save) Prog.SaveEnabled = holds;
        // Save's item is enabled here whatever the rule says; the rule's result goes to
        // Prog.SaveEnabled, and ItemEnabled requires both.
        Items[i].Enabled = (holds || entry.Enabled == When::Save) && entry.Run != nullptr;
    }
    for (int n = 1; n <= 12; ++n) MacroButtonsEnabled[n - 1] = Holds(When::Macro, flags, n);
    const auto buttons = ButtonTable();
    // Entries of buttons that follow their command stay false and are not read, because
    // ButtonEnabled asks ItemEnabled for them.
    OwnButtonsEnabled.assign(buttons.size(), false);
    for (size_t b = 0; b < buttons.size(); ++b)
        if (buttons[b].Enabled != When::Untouched) OwnButtonsEnabled[b] = Holds(buttons[b].Enabled, flags);
    // Announced last, when all the stores agree with the same snapshot.
    CommandStateChanged();
}

} // namespace vornel
