// The view commands of the main window: page moves, zoom, the standard detail
// scale, selection commands and the two navigation dialogs, the view history,
// Maximise Amplitude with its Ignore options, the channel edit switches and
// the vertical scale, vertical offset and file segment bars.
#include <algorithm>
#include <optional>

#include "core/Globals.h"
#include "core/Services.h"
#include "core/Settings.h"
#include "core/Wavefl.h"
#include "repair/Glitch.h"
#include "shell/Display.h"
#include "shell/Editor.h"
#include "shell/Ini.h"

namespace vornel {

namespace {

// A sample number counted from 1, as an index within the file; shows the
// conversion error when the text is not a number.
std::optional<int32_t> SampleNumber(const WaveFile& wave, const std::string& text) {
    // Parse failure reaches the user here, so callers only test for an empty result and show no
    // message of their own.
    const auto number = ParseInteger(text);
    if (!number) {
        ShowMessageText("'" + text + "' is not a valid integer value", MsgKind::Error);
        return std::nullopt;
    }
    // Typed numbers count from 1, so "1" gives index 0 and "0" is pulled up to 0 as well; a number
    // past the end gives the last sample. The clamp comes before the narrowing cast, so a huge
    // number cannot wrap. The inner max keeps the upper bound from dropping below 0, which
    // std::clamp does not allow.
    return static_cast<int32_t>(std::clamp<int64_t>(*number - 1, 0, std::max(wave.LastSample, 0)));
}

} // namespace

// Stores the peak in the wave and does not redraw, so a caller that wants it seen refreshes
// afterwards.
void Editor::FindDisplayPeak() {
    if (!CurrentWave) return;
    WaveFile& w = *CurrentWave;
    const bool ignoreLeft = Checked("IgnoreLeft"), ignoreRight = Checked("IgnoreRight");
    // Both sources honour the same two ignore marks. The namespace prefix is needed because this
    // member hides the free function of the same name.
    w.PeakLevel = PeaksShown(w) ? FindColumnPeak(w.PeakColumns.Columns, ignoreLeft, ignoreRight)
                                : vornel::FindDisplayPeak(w.CacheLeft, w.CacheRight, ignoreLeft, ignoreRight);
}

void Editor::RebuildViewMenu() {
    if (!Window) return;
    // With no current file an empty list is sent, so the captions of the previous file do not
    // linger.
    Window->ShowViewHistory(CurrentWave ? CurrentWave->ViewMenuCaptions() : std::vector<std::string>{});
}

void Editor::InvalidateColumns(int32_t a, int32_t b) {
    if (Window) Window->InvalidateColumns(a, b);
}

ClickMark Editor::CurrentClickMark() const {
    // A missing click list or an index outside it gives a default mark, so the item access below
    // stays in range.
    if (!Clicks || CurrentClick < 0 || CurrentClick >= Clicks->Count()) return {};
    const Glitch& g = Clicks->Items[CurrentClick];
    // The mark carries half the width, rounded down: a ClickWidth of 5 gives 2.
    return {g.Channel, g.Position, ClickWidth / 2};
}

ClickStatus Editor::CurrentClickStatus() const {
    if (!Clicks) return {};
    return {Clicks->Count(), CurrentClick};
}

void Editor::StandardDetailScale1Click() {
    if (!CurrentWave) return;
    // A detailscale of 0 stands for as many samples as DisplayWidth() returns; any other value is
    // the page length itself.
    CurrentWave->SetPageLengthCentred(Config.detailscale == 0 ? DisplayWidth() : Config.detailscale);
    RefreshDisplay();
}

void Editor::SelectedSamples1Click() {
    if (!CurrentWave) return;
    CurrentWave->ShowSelection();
    RefreshDisplay();
}

void Editor::SelectDisplayedSamples1Click() {
    if (!CurrentWave) return;
    CurrentWave->SelectDisplayed();
    RefreshDisplay();
}

void Editor::SelectEntireFile1Click() {
    if (!CurrentWave) return;
    // Both ends are inclusive, so a file of 1000 samples is selected from 0 to 999.
    CurrentWave->SelStart = 0;
    CurrentWave->SelEnd = CurrentWave->NumSamples - 1;
    CurrentWave->ClearCompatBlock();
    RefreshDisplay();
}

void Editor::ZoomIn1Click() {
    if (!CurrentWave) return;
    WaveFile& w = *CurrentWave;
    w.SetPageLength(w.PageLength / 2);
    // PageLength is already the halved length here. A page at 1000 of length 800 becomes 400 long:
    // setting 1 moves the start to 1200 and keeps the middle at 1400, setting 2 moves it to 1400
    // and keeps the end at 1800. Any other setting keeps the start.
    if (Config.zoomcenter == 1) w.PageStart += w.PageLength / 2;
    if (Config.zoomcenter == 2) w.PageStart += w.PageLength;
    w.UpdateOverlap();
    RefreshDisplay();
}

void Editor::ZoomOut1Click() {
    if (!CurrentWave) return;
    WaveFile& w = *CurrentWave;
    // Doubling in 64 bits lets a page longer than half of INT32_MAX stop at that limit instead of
    // overflowing.
    w.SetPageLength(static_cast<int32_t>(std::min<int64_t>(int64_t{w.PageLength} * 2, INT32_MAX)));
    // PageLength is already the doubled length. A page at 1200 of length 400 becomes 800 long:
    // setting 1 starts it at 1000 with the middle still at 1400, setting 2 at 800 with the end
    // still at 1600.
    if (Config.zoomcenter == 1) w.PageStart -= w.PageLength / 4;
    if (Config.zoomcenter == 2) w.PageStart -= w.PageLength / 2;
    // Near the beginning the shift can go below 0; the page then starts at 0 and its middle or end
    // is not kept.
    w.PageStart = std::max(w.PageStart, 0);
    w.UpdateOverlap();
    RefreshDisplay();
}

void Editor::EntireFile1Click() {
    if (!CurrentWave) return;
    CurrentWave->ShowEntireFile();
    RefreshDisplay();
}

void Editor::MaximiseVerticalScale1Click() {
    if (!CurrentWave) return;
    CurrentWave->MaxAmplitude = !CurrentWave->MaxAmplitude;
    // The peak is brought up to date before the redraw, whichever way the switch went.
    FindDisplayPeak();
    SetChecked("MaximiseVerticalScale1", CurrentWave->MaxAmplitude);
    RefreshDisplay();
}

// One lane may be left out of the peak, not both: the other's check mark refuses with a beep.
void Editor::ToggleIgnore(const char* item, const char* other) {
    if (Checked(other)) {
        UI().Beep();
        return;
    }
    // The mark has to change first, because FindDisplayPeak reads the check marks to decide which
    // lane to leave out.
    SetChecked(item, !Checked(item));
    FindDisplayPeak();
    RefreshDisplay();
}

void Editor::IgnoreLeftClick() {
    ToggleIgnore("IgnoreLeft", "IgnoreRight");
}

void Editor::IgnoreRightClick() {
    ToggleIgnore("IgnoreRight", "IgnoreLeft");
}

void Editor::ResetVerticalAdjusters1Click() {
    if (Window) Window->SetVerticalAdjusters(87, 0);
    // The handlers are called directly, so the stored positions are reset even without a window.
    // Position 87 gives 14 rows and a VertScale of 14 * 14 / 2 + 1 = 99.
    vscalebarChange(87);
    voffsetbarChange(0);
}

void Editor::FrameOptClick() {
    Prog.UseFrames = !Prog.UseFrames;
    SetChecked("FrameOpt", Prog.UseFrames);
    RebuildViewMenu();
    RefreshDisplay();
}

void Editor::PreviousView1Click() {
    if (!CurrentWave) return;
    CurrentWave->PrevView();
    RebuildViewMenu();
    RefreshDisplay();
}

void Editor::NextView1Click() {
    if (!CurrentWave) return;
    CurrentWave->NextView();
    RebuildViewMenu();
    RefreshDisplay();
}

void Editor::GoViewClick(int n) {
    if (!CurrentWave) return;
    CurrentWave->GoView(n);
    RebuildViewMenu();
    RefreshDisplay();
}

void Editor::BeginningofFile1Click() {
    if (!CurrentWave) return;
    CurrentWave->PageStart = 0;
    RefreshDisplay();
}

void Editor::EndofFile1Click() {
    if (!CurrentWave) return;
    // A file shorter than a page would give a negative start: a LastSample of 299 with a page of
    // 400 gives -101, which becomes 0.
    CurrentWave->PageStart = std::max(CurrentWave->LastSample - CurrentWave->PageLength, 0);
    RefreshDisplay();
}

void Editor::NextPage1Click() {
    if (!CurrentWave) return;
    // The step leaves OverlapSamples of the old page in view: a page of 1000 with an overlap of
    // 100 moves by 900.
    CurrentWave->MovePage(CurrentWave->PageLength - CurrentWave->OverlapSamples);
    RefreshDisplay();
}

void Editor::PreviousPage1Click() {
    if (!CurrentWave) return;
    // The same step as for the next page with its sign turned, so 100 - 1000 moves back by 900.
    CurrentWave->MovePage(CurrentWave->OverlapSamples - CurrentWave->PageLength);
    RefreshDisplay();
}

void Editor::NextFragment1Click() {
    if (!CurrentWave) return;
    // The fragment is a percentage of the page: 25 on a page of 1000 moves 250 samples. The
    // product is formed in 64 bits because a long page times the percentage can exceed 32 bits,
    // and the division drops any remainder.
    CurrentWave->MovePage(static_cast<int32_t>(int64_t{Config.fragment} * CurrentWave->PageLength / 100));
    RefreshDisplay();
}

void Editor::PreviousFragment1Click() {
    if (!CurrentWave) return;
    CurrentWave->MovePage(-static_cast<int32_t>(int64_t{Config.fragment} * CurrentWave->PageLength / 100));
    RefreshDisplay();
}

void Editor::StartofSelection1Click() {
    if (!CurrentWave) return;
    CurrentWave->PageStart = std::max(CurrentWave->SelStart, 0);
    RefreshDisplay();
}

void Editor::EndofSelection1Click() {
    if (!CurrentWave) return;
    // Places the selection's end at the right edge of the page: an end of 5000 with a page of 2000
    // starts the page at 3000. An end nearer than one page to the beginning starts it at 0.
    CurrentWave->PageStart = std::max(CurrentWave->SelEnd - CurrentWave->PageLength, 0);
    RefreshDisplay();
}

void Editor::Goto1Click() {
    if (!CurrentWave || !Window) return;
    std::string text;
    int mark = 0;
    if (!Window->AskGotoTime(text, mark)) {
        // A dismissed dialog leaves the view alone and is noted in Prog, where code outside this
        // command can see it.
        Prog.DialogCancelled = true;
        return;
    }
    // Mark 0 passes the time on as the selection start and 1 as its end; with any other value both
    // flags are false.
    CurrentWave->GotoTime(text, mark == 0, mark == 1);
    RefreshDisplay();
}

void Editor::MarkRegion1Click() {
    if (!CurrentWave || !Window) return;
    WaveFile& w = *CurrentWave;
    std::string start, end;
    bool bySample = false;
    if (!Window->AskMarkRegion(start, end, bySample)) {
        Prog.DialogCancelled = true;
        return;
    }
    if (bySample) {
        const auto first = SampleNumber(w, start);
        if (first) w.SelStart = *first;
        // The end is parsed only after a good start, so two bad texts bring up one message, not
        // two.
        const auto last = first ? SampleNumber(w, end) : std::nullopt;
        if (last) w.SelEnd = *last;
        // A good start is already in the selection when the end fails, so the display is refreshed
        // to show it.
        if (!first || !last) {
            RefreshDisplay();
            return;
        }
    } else {
        w.GotoTime(start, true, false);
        w.GotoTime(end, false, true);
    }
    w.ShowSelection();
    RefreshDisplay();
}

void Editor::RetainRegion1Click() {
    if (!CurrentWave) return;
    // The region is kept in the wave itself, so every open file remembers its own.
    CurrentWave->SavedSelStart = CurrentWave->SelStart;
    CurrentWave->SavedSelEnd = CurrentWave->SelEnd;
}

void Editor::RestoreRegion1Click() {
    // A saved start of -1 means that no region was retained.
    if (!CurrentWave || CurrentWave->SavedSelStart == -1) return;
    CurrentWave->SelStart = CurrentWave->SavedSelStart;
    CurrentWave->SelEnd = CurrentWave->SavedSelEnd;
    CurrentWave->ClearCompatBlock(); // the block was found for the other selection
    RefreshDisplay();
}

void Editor::SelectionDetails1Click() {
    if (!CurrentWave) return;
    const WaveFile& w = *CurrentWave;
    // Indexes are shown counted from 1 and both ends belong to the selection: 0 to 999 reads as 1
    // to 1000 with length 1000.
    ShowMessageText("Selection is from sample " + std::to_string(w.SelStart + 1) + " to " +
                        std::to_string(w.SelEnd + 1) +
                        " (length: " + std::to_string(w.SelEnd - w.SelStart + 1) + ")",
                    MsgKind::Information);
}

void Editor::EditLeftClick() {
    Prog.EditLeft = !Prog.EditLeft;
    SetChecked("EditLeft", Prog.EditLeft);
}

void Editor::EditRightClick() {
    Prog.EditRight = !Prog.EditRight;
    SetChecked("EditRight", Prog.EditRight);
}

void Editor::vscalebarChange(int position) {
    // The position is kept even with no file open, before the early return.
    VScalePosition = position;
    if (!CurrentWave) return;
    const int rows = 100 - position + 1;
    // Squaring makes the steps fine near position 100 and coarse near 0: position 100 gives 1 row
    // and a scale of 1, position 0 gives 101 rows and 5101.
    CurrentWave->VertScale = rows * rows / 2 + 1;
    RefreshDisplay();
}

void Editor::voffsetbarChange(int position) {
    // Unlike the vertical scale, the offset is held by the editor and not by the wave, so it needs
    // no open file.
    VOffsetPosition = position;
    RefreshDisplay();
}

void Editor::filesegbarScroll(int position) {
    if (!CurrentWave) return;
    // The check comes before PageStart is touched, so a refused scroll leaves the page where it
    // was.
    if (Busy(Window, *CurrentWave)) {
        UI().Beep(); // the bar goes back to the page at the next refresh
        return;
    }
    // One bar step covers ScrollScale samples: position 50 at a scale of 100 is sample 5000. The
    // 64-bit product is capped before it is narrowed.
    CurrentWave->PageStart =
        static_cast<int32_t>(std::min<int64_t>(int64_t{position} * Prog.ScrollScale, INT32_MAX));
    // A move by zero puts the assigned start through the same routine as the other page moves.
    CurrentWave->MovePage(0);
    RefreshDisplay();
}

} // namespace vornel
