/*
 * Keeps the installed interface services with the global state and settings, and passes messages,
 * repaints and progress on to those services. Long operations poll Progress::Going(), which can
 * change while Step lets messages run.
 */
#include "core/Services.h"

#include "core/Globals.h"
#include "core/Settings.h"

namespace vornel {

const char* const WavFilter = "WAV Files (*.wav)|*.wav|All Files (*.*)|*.*";

ProgramState Prog;
Settings Config;

namespace {
NullServices nullServices;
Services* installed = &nullServices;
} // namespace

Services& UI() { return *installed; }
// The caller keeps ownership, so it must install another set or nullptr before destroying this
// one.
void InstallServices(Services* services) { installed = services ? services : &nullServices; }

void ShowMessageText(const std::string& text, MsgKind kind) { UI().ShowMessage(text, kind); }

void RefreshDisplay() {
    if (Prog.RefreshHeld)
        Prog.RefreshPending = true;
    else
        UI().Invalidate();
}

// However many repaints were requested during the hold, one Invalidate follows.
void ReleaseRefresh() {
    Prog.RefreshHeld = false;
    if (Prog.RefreshPending) {
        Prog.RefreshPending = false;
        UI().Invalidate();
    }
}

void RestoreCursor() {
    if (Prog.RedrawMode)
        UI().SetCursor(Config.redrawcursor == 1 ? CursorKind::Cross : CursorKind::UpArrow);
    else
        UI().SetCursor(CursorKind::Default);
}

Progress::Progress(const std::string& caption) {
    UI().SetCursor(CursorKind::Hourglass);
    UI().ProgressStart(caption);
    // True means carry on; setting it here clears an earlier cancel.
    Prog.CancelFlag = true;
    Step(0);
}

Progress::~Progress() {
    UI().ProgressEnd();
    RestoreCursor();
}

void Progress::Step(int percent) {
    if (percent != percent_) {
        percent_ = percent;
        UI().ProgressSet(percent);
    }
    // Runs even when the percentage is unchanged, so Cancel stays responsive.
    UI().ProcessMessages();
}

void Progress::Caption(const std::string& caption) {
    UI().ProgressStart(caption);
    // No percentage equals -1, so Step(0) is sure to set the gauge.
    percent_ = -1;
    Step(0);
}

void Progress::Status(const std::string& caption) {
    UI().ProgressText(caption);
}

bool Progress::Going() { return Prog.CancelFlag; }

} // namespace vornel
