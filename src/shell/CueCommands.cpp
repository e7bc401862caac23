// The cue-point commands of the Cue Points menu: Add Cue Point, Delete Cue
// Point(s) and Goto Cue Point.
#include <algorithm>

#include "core/Globals.h"
#include "core/Services.h"
#include "core/Settings.h"
#include "cues/Cuepoints.h"
#include "shell/Editor.h"

namespace vornel {

namespace {

void WarnCueTaken() {
    ShowMessageText("A cue point already exists on this frame", MsgKind::Warning);
}

} // namespace

// A safety margin longer than the time before the cue places the track at
// the start of the file.
void Editor::AddCue1Click() {
    if (!CurrentWave || CurrentWave->SelStart < 0) return;
    WaveFile& w = *CurrentWave;
    const int32_t f = FrameSamples(Prog.SampleRate);
    int32_t p = RoundUpToFrame(w.SelStart, f);
    if (!FreeCueSlot(w.Cues, p)) return WarnCueTaken();
    const std::optional<AddCueChoice> choice = AskAddCue(Config.safetymargin);
    if (!choice) {
        Prog.DialogCancelled = true;
        return;
    }
    if (choice->Margin != Config.safetymargin) {
        Config.safetymargin = choice->Margin;
        WriteOptions();
    }
    if (choice->Kind == CueKind::NewTrack) p = std::max(0, p - MarginSamples(choice->Margin, f));
    if (!InsertCue(w.Cues, p, choice->Kind)) return WarnCueTaken();
    if (choice->SetStartMark) w.SelStart = p;
    RefreshDisplay();
}

void Editor::RemoveDAOCuePoints1Click() {
    if (!CurrentWave) return;
    DeleteCues(CurrentWave->Cues, CurrentWave->SelStart, CurrentWave->SelEnd);
    RefreshDisplay();
}

// The cue ends up about three quarters of the way across the page.
void Editor::GotoCuePoint1Click() {
    if (!CurrentWave || CurrentWave->Cues.empty()) return;
    WaveFile& w = *CurrentWave;
    const std::optional<GotoCueChoice> choice = AskGotoCue(CueListLines(w.Cues));
    if (!choice) Prog.DialogCancelled = true;
    if (!choice || choice->Line >= w.Cues.size()) return;
    const int32_t c = w.Cues[choice->Line].Position;
    w.PageStart = std::max<int32_t>(0, c - w.PageLength + w.PageLength / 4);
    w.MovePage(0);
    if (choice->SetStartMark) w.SelStart = c;
    RefreshDisplay();
}

} // namespace vornel
