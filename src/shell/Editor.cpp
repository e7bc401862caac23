#include "shell/Editor.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <system_error>

#include "core/Globals.h"
#include "core/Services.h"
#include "core/Settings.h"
#include "shell/Commands.h"

namespace vornel {

namespace {

// The folder of the running program, with a trailing separator.
std::string ProgramFolder() {
    std::error_code error;
    std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", error);
    std::filesystem::path folder = error ? std::filesystem::current_path(error) : exe.parent_path();
    std::string text = folder.string();
    return text.empty() || text.back() == '/' ? text : text + '/';
}

std::string UpperCase(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::toupper(c); });
    return text;
}

} // namespace

Editor::Editor() {
    for (const MenuEntry& entry : MenuTable()) {
        ItemState state;
        state.Enabled =
            entry.Run != nullptr && (entry.Enabled == When::Untouched || entry.Enabled == When::Save);
        state.Checked = entry.Checks == Check::On;
        state.Shortcut = entry.Shortcut;
        Items.push_back(state);
    }
}

Editor::~Editor() = default;

void Editor::FormCreate(const std::vector<std::string>& params) {
    Prog.SaveEnabled = false;
    ProgramDir = ProgramFolder();
    SetProgramFolder(ProgramDir);
    RebuildRecentFileMenu();
    ReadClickPresets();
    ReadEQPresets();
    ReadOptions();
    ReadMacros();
    ShowStatusPanel(false);
    Playing = Paused = Recording = false;
    Prog.UseFrames = false;
    SetChecked("FrameOpt", false);
    CurrentWave.reset();
    Prog.RedrawMode = false;
    Prog.ScrollScale = 1;
    Prog.AdoptRate(44100);
    Markers.clear();
    static_cast<CompressSettings&>(*this) = CompressSettings{};
    static_cast<EqualiseSettings&>(*this) = EqualiseSettings{};
    Prog.RefreshHeld = Prog.RefreshPending = false;
    FindSoundDevices();
    InstallIdleHandler();
    OpenCommandLine(params);
    SetupInitialSize();
}

// The parameters are joined with single blanks, so a path with blanks arrives
// whole without quoting; it is kept absolute. A marker, cue-sheet or click
// file opens the WAV file of the same name first and is loaded only when that
// succeeded.
void Editor::OpenCommandLine(const std::vector<std::string>& params) {
    if (params.empty()) return;
    std::string text = params[0];
    for (size_t i = 1; i < params.size(); ++i) text += " " + params[i];
    text = AbsolutePath(text);
    const std::string extension = std::filesystem::path(text).extension().string();
    const std::string upper = UpperCase(extension);
    const std::string wav = text.substr(0, text.size() - extension.size()) + ".wav";
    if (upper == ".MKR" || upper == ".CUE" || upper == ".CLK") {
        if (!OpenWaveFile(wav)) return;
        if (upper == ".MKR")
            LoadMarkerFile(text);
        else if (upper == ".CUE")
            ReadCueSheet(text);
        else
            LoadClickFile(text);
    } else {
        OpenWaveFile(text);
    }
}

// The document being played stays until its run has ended.
bool Editor::OpenWaveFile(const std::string& path) {
    if (Playing) return false;
    CloseDocument();
    CurrentWave = std::make_unique<WaveFile>();
    const bool opened = CurrentWave->Open(path, false, Config.initialdisplay);
    if (opened) {
        AddRecentFile(CurrentWave->FileName);
        SetCaption("Vornel - " + CurrentWave->FileName + " (" + std::to_string(Prog.SampleRate) +
                   " samp/sec)");
        if (Config.openselect) {
            CurrentWave->SelStart = 0;
            CurrentWave->SelEnd = CurrentWave->LastSample;
        }
        ShowStatusPanel(true);
        if (Config.showpeaks) StartPeakSummary(); // ready, or nearly, when the page needs it
    } else {
        ShowStatusPanel(false);
        CurrentWave.reset();
    }
    RebuildViewMenu(); // the old document's view history goes with it
    RefreshDisplay();
    return opened;
}

void Editor::CloseDocument() {
    Markers.clear();
    Clicks.reset(); // the click list belongs to the document
    CurrentClick = -1;
    CurrentWave.reset();
}

void Editor::OpenBtnClick() {
    if (!QuerySave()) return;
    const std::optional<std::string> path = UI().AskOpenFileName({"Open WAV File", WavFilter, "wav", ""});
    if (path) OpenWaveFile(*path);
}

void Editor::OpenDroppedFile(const std::string& path) {
    if (Recording) {
        UI().Beep();
        return;
    }
    if (QuerySave()) OpenWaveFile(path);
}

void Editor::OpenRecentFile(size_t index) {
    if (index >= RecentFiles.size() || !QuerySave()) return;
    const std::string path = RecentFiles[index];
    OpenWaveFile(path);
}

// A save that fails or is cancelled keeps the document (and the program)
// open: the unsaved edits are never dropped without the user saying so. The
// document being played cannot be given up.
bool Editor::QuerySave() {
    if (Playing) {
        UI().Beep();
        return false;
    }
    if (!CurrentWave) return true;
    WaveFile& wave = *CurrentWave;
    if ((!wave.Deletions.empty() || !wave.Insertions.empty()) &&
        UI().Ask("There are sections marked for deletion and/or silences marked for insertion;\r"
                 "if you proceed they will be lost.\rDo you wish to proceed?",
                 Buttons::YesNo, Look::Confirm) != Answer::Yes)
        return false;
    if (!Prog.SaveEnabled) return true;
    switch (UI().Ask("Save updates to " + wave.FileName + "?", Buttons::YesNoCancel, Look::Confirm)) {
    case Answer::Yes:
        if (!SaveUpdates()) return false;
        Prog.SaveEnabled = false;
        return true;
    case Answer::No:
        Prog.SaveEnabled = false;
        wave.Overlays.Clear();
        wave.UndoList.clear();
        wave.ClearRedo();
        return true;
    default:
        return false;
    }
}

bool Editor::FormClose() {
    if (!QuerySave()) return false;
    RecordFinalSize();
    return true;
}

bool Editor::VerifyDirectOverwrite(bool wholeFile) {
    if (!CurrentWave) return false;
    const WaveFile& wave = *CurrentWave;
    // Overlays a cancelled Save left count too: the file is about to change under them.
    if (!wave.UndoList.empty() || !wave.Overlays.Empty()) {
        ShowMessageText("This operation is not available when there are unsaved changes", MsgKind::Error);
        return false;
    }
    if (wholeFile && (wave.SelStart != 0 || wave.SelEnd != wave.LastSample) &&
        UI().Ask("This operation would normally be applied to the entire file;\r"
                 "are you sure you wish to apply it to this selection?",
                 Buttons::YesNo, Look::Confirm) != Answer::Yes)
        return false;
    return UI().Ask("NOTE CAREFULLY: This operation will overwrite the original file on disk and CANNOT be "
                    "undone. Proceed?",
                    Buttons::YesNo, Look::Warning) == Answer::Yes;
}

// The path goes to the top, absolute, so that the entry opens from any
// folder; an earlier place among the first eight is given up, otherwise the
// ninth and oldest entry drops out.
void Editor::AddRecentFile(const std::string& name) {
    const std::string path = AbsolutePath(name);
    size_t place = 8;
    for (size_t i = 0; i < std::min<size_t>(8, RecentFiles.size()); ++i)
        if (RecentFiles[i] == path) place = i;
    if (place < RecentFiles.size()) RecentFiles.erase(RecentFiles.begin() + static_cast<ptrdiff_t>(place));
    RecentFiles.insert(RecentFiles.begin(), path);
    if (RecentFiles.size() > 9) RecentFiles.resize(9);
    WriteRecentFiles();
    RecentFilesChanged();
}

void Editor::SortMarkers() {
    std::stable_sort(Markers.begin(), Markers.end());
}

void Editor::Contents1Click() {
    UI().ShowHelp("Contents");
}

void Editor::Undo1Click() {
    if (!CurrentWave) return;
    CurrentWave->Undo();
    // Overlays a cancelled Save left are still unsaved, though no longer undoable.
    if (CurrentWave->UndoList.empty() && CurrentWave->Overlays.Empty()) Prog.SaveEnabled = false;
    RefreshDisplay();
}

void Editor::Redo1Click() {
    if (!CurrentWave) return;
    CurrentWave->Redo();
    if (!CurrentWave->UndoList.empty()) Prog.SaveEnabled = true;
    RefreshDisplay();
}

} // namespace vornel
