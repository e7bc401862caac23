// The declicking commands of the editor: finding clicks, repairing them by
// interpolation, walking through the click list and click files.
#include <algorithm>
#include <cstdio>
#include <filesystem>

#include "core/Files.h"
#include "core/Globals.h"
#include "core/Services.h"
#include "repair/Clickfile.h"
#include "repair/FindClicks.h"
#include "repair/Goclick.h"
#include "repair/Repair.h"
#include "shell/Editor.h"

namespace vornel {

int32_t Editor::FindClicks(bool includeUpdates, bool repairInPlace) {
    if (!CurrentWave) return 0;
    ShowClickCountLabel(true);
    const int32_t n = vornel::FindClicks(*CurrentWave, *this, Clicks, includeUpdates, repairInPlace,
                                         [this](const std::string& text) { SetClickCountLabel(text); });
    ShowClickCountLabel(false);
    return n;
}

// Parameters the scan cannot run with are refused before anything else
// happens: no result dialog, no overwrite question.
void Editor::FindAllClicks1Click() {
    if (!ScanParamsUsable(*this)) return;
    FindClicks(IncludeUpdates, false);
    CurrentClick = -1;
    if (Clicks && ShowFindResult(Clicks->Count())) RemoveAllClicks1Click();
    RefreshDisplay();
}

void Editor::FindandRemoveAllClicks1Click() {
    if (!CurrentWave || !ScanParamsUsable(*this) || !VerifyDirectOverwrite(false)) return;
    const int32_t n = FindClicks(false, true);
    CurrentClick = -1;
    CurrentWave->Reread = true; // the file itself has changed under the display cache
    if (n >= 0) ShowMessageText(std::to_string(n) + " Clicks Removed", MsgKind::Information);
    RefreshDisplay();
}

void Editor::RemoveCurrentClick1Click() {
    if (!CurrentWave) return;
    int16_t n = 0;
    try {
        n = RemoveClick(*CurrentWave, *this, Clicks.get(), CurrentClick, nullptr);
    } catch (const FileOpenError& e) {
        ShowMessageText("Failed to open file " + e.Path, MsgKind::Error);
        return;
    }
    if (n > 0) CurrentWave->CloseUndoGroup(n);
}

void Editor::RemoveAllClicks1Click() {
    if (!CurrentWave || !Clicks) return;
    RemoveAllClicks(*CurrentWave, *this, *Clicks, [this](bool shown) { ShowClickCountLabel(shown); });
    RefreshDisplay();
}

namespace {

// A length of samples as m:ss.fff.
std::string Duration(int64_t samples) {
    const int64_t rate = std::max(Prog.SampleRate, 1);
    const int64_t millis = samples * 1000 / rate;
    char text[40];
    std::snprintf(text, sizeof text, "%lld:%02lld.%03lld", static_cast<long long>(millis / 60000),
                  static_cast<long long>(millis / 1000 % 60), static_cast<long long>(millis % 1000));
    return text;
}

// The AR curve is for hand-made selections of a few thousand samples: its
// work grows with the square of the length.
constexpr int64_t LongestArSelection = 8192;

} // namespace

// A curve over a long selection replaces the music by one slow swing that
// may reach full scale, a thump when played: over more than a second it
// asks first, No being the default.
void Editor::InterpolateSelection(bool left, bool right, bool bezier, bool ar) {
    if (!CurrentWave) return;
    const WaveFile& w = *CurrentWave;
    const int64_t n = static_cast<int64_t>(w.SelEnd) - w.SelStart + 1;
    if (ar && n > LongestArSelection) {
        ShowMessageText("AR Interpolate rebuilds at most " + std::to_string(LongestArSelection) + " samples",
                        MsgKind::Warning);
        return;
    }
    if (w.SelStart >= 0 && w.SelStart < w.SelEnd && n > Prog.SampleRate &&
        UI().Ask("Replace " + std::to_string(n) + " samples (" + Duration(n) +
                     ") with an interpolated curve?",
                 Buttons::YesNo, Look::Warning) != Answer::Yes)
        return;
    Interpolate(*CurrentWave, left, right,
                ar       ? RepairCurve::AR
                : bezier ? RepairCurve::Bezier
                         : RepairCurve::Line);
}

void Editor::SilenceBtnClick() {
    if (CurrentWave) Silence(*CurrentWave);
}

void Editor::ShowCurrentClick() {
    if (CurrentClick >= 0)
        GoToClick(*CurrentWave, *this, Clicks->Items[CurrentClick]);
    else
        ShowMessageText("No more potential clicks", MsgKind::Warning);
    RefreshDisplay();
}

void Editor::FindNextClick1Click() {
    if (!CurrentWave || !Clicks) return;
    CurrentClick = NextClickIndex(CurrentClick, Clicks->Count());
    ShowCurrentClick();
}

void Editor::GotoPreviousClick1Click() {
    if (!CurrentWave || !Clicks) return;
    CurrentClick = PreviousClickIndex(CurrentClick, Clicks->Count());
    ShowCurrentClick();
}

void Editor::GotoSpecificClick1Click() {
    if (!CurrentWave || !Clicks) return;
    const std::optional<std::string> text = AskClickNumber();
    if (!text) {
        Prog.DialogCancelled = true;
        return;
    }
    const std::optional<int32_t> k = ParseClickNumber(*text);
    if (!k) {
        ShowMessageText("'" + *text + "' is not a valid integer value", MsgKind::Error);
        return;
    }
    if (*k < 0 || *k >= Clicks->Count()) {
        ShowMessageText("Invalid Click Number", MsgKind::Error);
        return;
    }
    CurrentClick = *k;
    GoToClick(*CurrentWave, *this, Clicks->Items[CurrentClick]);
    RefreshDisplay();
}

void Editor::ClearStoredClicks1Click() {
    Clicks.reset();
    CurrentClick = -1;
    RefreshDisplay();
}

// The click file proposed for the document: its name without extension, then
// ".clk", in the document's folder, so that the dialogs open beside the
// recording, where starting the program with NAME.clk looks for it.
static std::string ClickFileName(const WaveFile* wave) {
    return wave ? std::filesystem::path(wave->FileName).replace_extension(".clk").string() : std::string();
}

void Editor::SaveClicksinFile1Click() {
    if (!Clicks || Clicks->Empty()) return;
    const auto path = UI().AskSaveFileName({"Save Clicks", "Click Files (*.clk) |*.clk|All Files (*.*)|*.*",
                                            "clk", ClickFileName(CurrentWave.get())});
    if (!path || (CurrentWave && !OutputIsNotInput(*path, CurrentWave->FileName))) return;
    UI().SetCursor(CursorKind::Hourglass);
    SaveClickFile(*path, *Clicks);
    RestoreCursor();
}

void Editor::LoadClicksfromFile1Click() {
    if (!CurrentWave) return;
    if (Clicks && UI().Ask("Existing list of clicks will be lost; continue?", Buttons::OkCancel,
                           Look::Warning) != Answer::Ok)
        return;
    const auto path = UI().AskOpenFileName({"Load Clicks", "Click Files (*.clk)|*.clk|All Files (*.*)|*.*",
                                            "clk", ClickFileName(CurrentWave.get())});
    if (path) LoadClickFile(*path);
}

// A file that cannot be read is reported and the list stays as it was.
void Editor::LoadClickFile(const std::string& path) {
    UI().SetCursor(CursorKind::Hourglass);
    std::unique_ptr<GlitchList> loaded = ReadClickFile(path);
    RestoreCursor();
    if (!loaded) return;
    Clicks = std::move(loaded);
    CurrentClick = -1;
    RefreshDisplay();
}

} // namespace vornel
