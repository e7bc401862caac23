// The declick preview command: the selection played over and over with its
// clicks repaired in the sound, and the removal with the values reached.
#include "core/Globals.h"
#include "core/Services.h"
#include "shell/Editor.h"

namespace vornel {

PlayArgs Editor::DeclickPreviewArgs() const {
    PlayArgs args = PlayChoice();
    args.ApplyOverlays = false;
    args.DeclickPreview = true;
    args.Repeat = true;
    return args;
}

// A second preview is never started over a running one, and a press of the
// running one's Remove button stays its own. Only a list the search made is
// removed: a search that could not run leaves the old list, which the user
// did not ask to remove.
void Editor::DeclickPreview1Click() {
    if (Playing || !CurrentWave) return;
    RemoveAfterPreview = false;
    Prog.CancelFlag = true;
    Play(DeclickPreviewArgs());
    if (RemoveAfterPreview && CurrentWave) {
        const GlitchList* old = Clicks.get();
        FindClicks(IncludeUpdates, false);
        CurrentClick = -1;
        if (Clicks && Clicks.get() != old) RemoveAllClicks1Click();
    }
    RefreshDisplay();
}

} // namespace vornel
