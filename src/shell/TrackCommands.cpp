// The commands that take the cues to CD: Write and Read Cue Sheet and Split Tracks.
#include <filesystem>

#include "core/Globals.h"
#include "core/Services.h"
#include "cues/Cuepoints.h"
#include "cues/Cuesheet.h"
#include "cues/Tracks.h"
#include "shell/Editor.h"

namespace vornel {

namespace {

const char* const CueFilter = "Cue Sheet Files (*.cue)|*.cue|All Files (*.*)|*.*";

// The sheet proposed for the document: its name with ".cue", where starting
// the program with NAME.cue looks for it.
std::string CueSheetName(const WaveFile& wave) {
    return std::filesystem::path(wave.FileName).replace_extension(".cue").string();
}

} // namespace

void Editor::CreateDAOCueSheet1Click() {
    if (!CurrentWave) return;
    FileDialogSetup setup{"Write Cue Sheet", CueFilter, "cue", CueSheetName(*CurrentWave)};
    setup.AskOverwrite = false; // the Existing Cue File question asks instead
    const std::optional<std::string> path = UI().AskSaveFileName(setup);
    if (!path) return;
    bool append = false;
    std::error_code error;
    if (std::filesystem::exists(*path, error)) {
        const ExistingCue answer = AskExistingCueFile(*path);
        if (answer == ExistingCue::Cancel) return;
        append = answer == ExistingCue::Append;
    }
    if (WriteCueSheet(*path, CurrentWave->FileName, CurrentWave->Cues, append))
        ShowMessageText(append ? "CDRWin Cue Sheet updated" : "CDRWin Cue Sheet created",
                        MsgKind::Information);
}

void Editor::ReadDAOCueSheet1Click() {
    if (!CurrentWave) return;
    const std::optional<std::string> path =
        UI().AskOpenFileName({"Read Cue Sheet", CueFilter, "cue", CueSheetName(*CurrentWave)});
    if (path) ReadCueSheet(*path);
}

void Editor::ReadCueSheet(const std::string& path) {
    if (!CurrentWave) return;
    ReadCueSheetFile(path, *CurrentWave);
    RefreshDisplay();
}

// The tracks hold the samples as they read now, unsaved edits included.
void Editor::SplitTracks1Click() {
    if (!CurrentWave) return;
    const WaveFile& w = *CurrentWave;
    FileDialogSetup setup{"Choose Base Filename for Track Splitting",
                          "Files (*.wav)|*.wav|All Files (*.*)|*.*", "wav", w.FileName};
    setup.AskOverwrite = false; // each existing track file is asked about
    const std::optional<std::string> name = UI().AskSaveFileName(setup);
    if (!name) return;
    const int32_t f = FrameSamples(Prog.SampleRate);
    const bool pad = w.NumSamples % f != 0 &&
                     UI().Ask("WAV file is not an exact multiple of CD blocks.\rDo you want the last track "
                              "padded with zeros?",
                              Buttons::YesNo, Look::Confirm) == Answer::Yes;
    TrackSplit(w, *name).Run(pad);
    RefreshDisplay();
}

} // namespace vornel
