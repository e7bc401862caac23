// The commands that take the cues to CD: Find Track Gaps, Write and Read Cue
// Sheet and Split Tracks.
#include <filesystem>

#include "core/Globals.h"
#include "core/Services.h"
#include "core/Settings.h"
#include "cues/Cuepoints.h"
#include "cues/Cuesheet.h"
#include "cues/Gaps.h"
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

// What the status line says after Find Track Gaps.
std::string GapNote(const GapCues& counts) {
    std::string note = "Find Track Gaps: " + std::to_string(counts.Added) +
                       (counts.Added == 1 ? " track cue point added" : " track cue points added");
    if (counts.Skipped > 0) note += ", " + std::to_string(counts.Skipped) + " on a frame with a cue skipped";
    return note;
}

} // namespace

// Each pause between two tracks in the selection (or the whole file) gets a
// track cue the safety margin before the sound that follows it.
void Editor::FindTrackGaps1Click() {
    if (!CurrentWave) return;
    WaveFile& w = *CurrentWave;
    const std::optional<GapParams> params = AskTrackGaps(TrackGaps, Config.safetymargin);
    if (!params) return;
    TrackGaps = *params;
    const bool selection = w.SelStart >= 0 && w.SelStart < w.SelEnd;
    std::optional<std::vector<Pause>> pauses;
    try {
        pauses = FindPauses(w, selection ? w.SelStart : 0, selection ? w.SelEnd : w.LastSample, *params);
    } catch (const FileOpenError&) {
        UI().Beep();
        return;
    }
    if (!pauses) return; // cancelled: nothing added
    StatusNote = GapNote(AddGapCues(w.Cues, *pauses, Config.safetymargin, FrameSamples(Prog.SampleRate)));
    RefreshDisplay();
}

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
