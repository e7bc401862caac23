// The Edit menu's deletion and insertion marks and Execute Deletions/Insertions.
#include <algorithm>

#include "core/Globals.h"
#include "core/Rebuild.h"
#include "core/Services.h"
#include "core/Settings.h"
#include "core/Timefmt.h"
#include "core/Wavefl.h"
#include "repair/Glitch.h"
#include "shell/Editor.h"
#include "shell/Ini.h"

namespace vornel {

// Deletion and insertion marks gather in the document's Deletions and Insertions lists, and the
// audio stays as it is until ExecuteDeletions1Click rebuilds the file from them. Marking and
// clearing work from the current selection, and an insertion goes at its start.
void Editor::MarkforDeletion1Click() {
    if (!CurrentWave || !CurrentWave->HasSelection()) return;
    CurrentWave->MarkDeletion();
    RefreshDisplay();
}

void Editor::ClearDeletionMarks1Click() {
    if (!CurrentWave) return;
    WaveFile& w = *CurrentWave;
    // Only marks wholly inside the selection go: with 100..200 selected, a mark of 120..200 is
    // removed but one of 150..250 stays.
    std::erase_if(w.Deletions, [&](const Deletion& d) { return d.Start >= w.SelStart && d.End <= w.SelEnd; });
    RefreshDisplay();
}

void Editor::InsertSilence1Click() {
    if (!CurrentWave || CurrentWave->SelStart < 0) return;
    const std::optional<InsertLengthAnswer> answer = AskInsertLength();
    if (!answer) return;
    int64_t length = 0;
    if (answer->IsTime) {
        length = ParseTime(answer->Text);
    } else if (const auto n = ParseInteger(answer->Text); n && *n >= INT32_MIN && *n <= INT32_MAX) {
        length = *n;
    } else {
        ShowMessageText("'" + answer->Text + "' is not a valid integer value", MsgKind::Error);
        return;
    }
    // A typed sample count has passed the 32-bit range test above, so the cast keeps its value.
    CurrentWave->AddInsertionMark(CurrentWave->SelStart, static_cast<int32_t>(length));
    RefreshDisplay();
}

void Editor::RemoveSilenceClick() {
    if (!CurrentWave) return;
    WaveFile& w = *CurrentWave;
    // An insertion mark is a single position, so one on either end of the selection is removed
    // too.
    std::erase_if(w.Insertions,
                  [&](const Insertion& m) { return m.Position >= w.SelStart && m.Position <= w.SelEnd; });
    RefreshDisplay();
}

// The new places of the markers, cues and clicks are known before anything
// is written; the rebuilt file is then opened in place of the old one.
void Editor::ExecuteDeletions1Click() {
    if (!CurrentWave || Playing) return;
    WaveFile& w = *CurrentWave;
    if (!w.UndoList.empty()) {
        ShowMessageText("This operation is not available when there are unsaved changes", MsgKind::Error);
        return;
    }
    std::vector<int32_t> markers = MovedMarkers(w, Markers);
    std::vector<Cue> cues = MovedCues(w);
    std::unique_ptr<GlitchList> clicks;
    if (Clicks) {
        clicks = std::make_unique<GlitchList>();
        // Each click is copied, so the current list keeps its old positions if the rebuild fails.
        for (Glitch g : Clicks->Items) {
            g.Position = static_cast<int32_t>(w.NewPosition(g.Position));
            clicks->Items.push_back(g);
        }
    }
    // A copy of the name, since opening the rebuilt file may replace the document that w refers
    // to.
    const std::string path = w.FileName;
    if (!RebuildFile(w, path, TempFolder(w, Config.tmpdir))) {
        RefreshDisplay();
        return;
    }
    // The moved lists are installed only after a successful open, and through CurrentWave rather
    // than w, so that they land on the newly opened document.
    if (OpenWaveFile(path)) {
        Markers = std::move(markers);
        CurrentWave->Cues = std::move(cues);
        Clicks = std::move(clicks);
    }
    RefreshDisplay();
}

} // namespace vornel
