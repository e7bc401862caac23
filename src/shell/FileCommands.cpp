// The commands that commit edits or write WAV data from the open document:
// Save, Save As, Save Selected Samples and Truncate Extra Data.
#include "core/Globals.h"
#include "core/Services.h"
#include "core/Writers.h"
#include "shell/Editor.h"

namespace vornel {

namespace {

// Asks for the name of a new WAV file, proposing the next free name beside
// the document. Nothing when the user cancelled or chose the document itself.
std::optional<std::string> AskNewWavName(const WaveFile& wave, const std::string& title) {
    std::optional<std::string> name =
        UI().AskSaveFileName({title, WavFilter, "wav", NextFreeName(wave.FileName)});
    if (name && SameFile(*name, wave.FileName)) {
        ShowMessageText("New file same as existing file!", MsgKind::Error);
        return std::nullopt;
    }
    return name;
}

} // namespace

void Editor::Save1Click() {
    SaveUpdates();
}

bool Editor::SaveUpdates() {
    if (!CurrentWave || !Prog.SaveEnabled || !CurrentWave->Save()) return false;
    Prog.SaveEnabled = false;
    return true;
}

void Editor::SaveAs1Click() {
    if (!CurrentWave) return;
    const std::optional<std::string> name = AskNewWavName(*CurrentWave, "Save Entire WAV File");
    if (!name) return;
    // The new name is a recent file only once the copy is on the disk.
    if (CopyWholeFile(CurrentWave->FileName, *name, " Writing:")) {
        CurrentWave->FileName = *name;
        SaveUpdates(); // the unsaved overlays go into the copy; the first file keeps its content
        SetCaption("Vornel - " + *name);
        AddRecentFile(*name);
    }
    RefreshDisplay();
}

void Editor::SaveSelectedSamples1Click() {
    if (!CurrentWave || !CurrentWave->HasSelection()) return;
    const WaveFile& wave = *CurrentWave;
    const std::optional<std::string> name = AskNewWavName(wave, "Save Selected Samples in a WAV File");
    if (!name) return;
    const uint64_t needed = 4 * static_cast<uint64_t>(static_cast<int64_t>(wave.SelEnd) - wave.SelStart) + 48;
    if (!EnsureFreeSpace(*name, needed)) return;
    WriteSection(wave, *name, wave.SelStart, 0, wave.SelEnd);
    RefreshDisplay();
}

void Editor::TruncateExtraData1Click() {
    if (!CurrentWave) return;
    std::optional<SpuriousBytes> extra;
    try {
        extra = FindSpuriousBytes(*CurrentWave);
    } catch (const FileOpenError&) {
        UI().Beep();
        return;
    }
    if (!extra) {
        ShowMessageText("File has no spurious bytes", MsgKind::Information);
        return;
    }
    if (!ConfirmTruncation(extra->Count, extra->First)) return;
    if (!RemoveSpuriousBytes(*CurrentWave, *extra)) {
        ShowMessageText("Failed to write to " + CurrentWave->FileName, MsgKind::Error);
        return;
    }
    ShowMessageText(std::to_string(extra->Count) + " spurious bytes removed", MsgKind::Information);
}

} // namespace vornel
