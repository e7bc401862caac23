// The Blocks menu: the compatible-block search and its parameters, copies of
// the preceding block, of the found block, of the overlay block's placement
// and of one channel onto the other, and the overlay block itself.
#include <algorithm>
#include <climits>

#include "core/Globals.h"
#include "core/Services.h"
#include "core/Timefmt.h"
#include "core/Wavefl.h"
#include "repair/Compat.h"
#include "shell/Editor.h"
#include "shell/Ini.h"

namespace vornel {

void Editor::CopyEarlierBlock(int32_t start, int32_t end, int32_t dest, bool left, bool right) {
    if (CurrentWave)
        vornel::CopyEarlierBlock(*CurrentWave, start, end, dest, left, right, Checked("SmoothEdges"));
}

void Editor::CopyOtherChannel(int32_t start, int32_t end, bool fromLeft) {
    if (CurrentWave) vornel::CopyOtherChannel(*CurrentWave, start, end, fromLeft, Checked("SmoothEdges"));
}

// The block just before the selection, when the file holds one of its length.
void Editor::CopyPrecedingBlock1Click() {
    if (!CurrentWave) return;
    const int32_t a = CurrentWave->SelStart, z = CurrentWave->SelEnd, n = z - a + 1;
    if (a < z && n < a) CopyEarlierBlock(a - n, a - 1, a, true, false);
}

void Editor::CopyPrecedingBlockRight1Click() {
    if (!CurrentWave) return;
    const int32_t a = CurrentWave->SelStart, z = CurrentWave->SelEnd, n = z - a + 1;
    if (a < z && n < a) CopyEarlierBlock(a - n, a - 1, a, false, true);
}

void Editor::CopyLefttoRight1Click() {
    if (CurrentWave && CurrentWave->SelStart >= 0 && CurrentWave->SelStart < CurrentWave->SelEnd)
        CopyOtherChannel(CurrentWave->SelStart, CurrentWave->SelEnd, true);
}

void Editor::CopyRighttoLeft1Click() {
    if (CurrentWave && CurrentWave->SelStart >= 0 && CurrentWave->SelStart < CurrentWave->SelEnd)
        CopyOtherChannel(CurrentWave->SelStart, CurrentWave->SelEnd, false);
}

// A size that is not a whole number of 16 bits is reported and nothing changes.
void Editor::SetCompatibleBlockParams1Click() {
    CompatAnswer answer{FormatTime(Prog.CompatSearchRange), std::to_string(CompatRelSize), CompatForwards};
    if (!ShowSetCompatParam(answer)) {
        Prog.DialogCancelled = true;
        return;
    }
    const std::optional<long long> size = ParseInteger(answer.RelSize);
    if (!size || *size < INT16_MIN || *size > INT16_MAX) {
        ShowMessageText("'" + answer.RelSize + "' is not a valid integer value", MsgKind::Error);
        return;
    }
    CompatRelSize = static_cast<int16_t>(*size);
    Prog.CompatSearchRange = ParseTime(answer.TimeLimit);
    CompatForwards = answer.Forwards;
}

void Editor::ResetCompatibleBlock1Click() {
    if (!CurrentWave) return;
    CurrentWave->ClearCompatBlock();
    RefreshDisplay();
}

void Editor::FindNextCompatibleBlock() {
    if (!CurrentWave) {
        UI().Beep();
        return;
    }
    vornel::FindNextCompatibleBlock(*CurrentWave, *this);
}

void Editor::FindCompatibleBlock1Click() {
    FindNextCompatibleBlock();
}

void Editor::CopyCompatibleBlock1Click() {
    if (CurrentWave && CurrentWave->CompatStart != -1)
        CopyEarlierBlock(CurrentWave->CompatStart, CurrentWave->CompatEnd, CurrentWave->SelStart, true,
                         false);
}

void Editor::CopyCompatibleBlockRight1Click() {
    if (CurrentWave && CurrentWave->CompatStart != -1)
        CopyEarlierBlock(CurrentWave->CompatStart, CurrentWave->CompatEnd, CurrentWave->SelStart, false,
                         true);
}

void Editor::SetupOverlayBlockClick() {
    if (!CurrentWave) return;
    WaveFile& w = *CurrentWave;
    if (w.SelStart < 0 || w.SelStart >= w.SelEnd) return;
    w.OverlayActive = true;
    w.OverlaySource = w.SelStart;
    w.OverlayLength = w.SelEnd - w.SelStart + 1;
    w.OverlayPos = w.SelStart;
    w.ClearCompatBlock();
    RefreshDisplay();
}

void Editor::DiscardOverlayBlockClick() {
    if (!CurrentWave) return;
    CurrentWave->OverlayActive = false;
    RefreshDisplay();
}

// The columns of the new placement follow from those the block was last
// drawn on; a block not drawn yet repaints the whole width.
void Editor::MoveOverlay(int32_t k) {
    if (!CurrentWave || !CurrentWave->OverlayActive) return;
    WaveFile& w = *CurrentWave;
    // Anywhere, as long as the block's last sample stays a sample index.
    w.OverlayPos = static_cast<int32_t>(
        std::clamp<int64_t>(int64_t{w.OverlayPos} + k, INT32_MIN, int64_t{INT32_MAX} - w.OverlayLength));
    if (w.OverlayLastX < w.OverlayFirstX) {
        InvalidateColumns(0, DisplayWidth());
        return;
    }
    const int64_t shift =
        w.ExpandX ? int64_t{k} * w.PixelsPerSample : int64_t{k} / std::max(w.SamplesPerPixel, 1);
    const int64_t first = std::min<int64_t>(w.OverlayFirstX, w.OverlayFirstX + shift);
    const int64_t last = std::max<int64_t>(w.OverlayLastX, w.OverlayLastX + shift);
    InvalidateColumns(static_cast<int32_t>(std::max<int64_t>(first, -1)),
                      static_cast<int32_t>(std::min<int64_t>(last, DisplayWidth())));
}

void Editor::BackbyBlockWidthClick() {
    if (CurrentWave) MoveOverlay(-CurrentWave->OverlayLength);
}

void Editor::ForwardbyBlockWidthClick() {
    if (CurrentWave) MoveOverlay(CurrentWave->OverlayLength);
}

void Editor::CopyOverlayLeftClick() {
    if (!CurrentWave || !CurrentWave->OverlayActive) return;
    const WaveFile& w = *CurrentWave;
    CopyEarlierBlock(w.OverlayPos, w.OverlayPos + w.OverlayLength - 1, w.OverlaySource, true, false);
}

void Editor::CopyOverlayRightClick() {
    if (!CurrentWave || !CurrentWave->OverlayActive) return;
    const WaveFile& w = *CurrentWave;
    CopyEarlierBlock(w.OverlayPos, w.OverlayPos + w.OverlayLength - 1, w.OverlaySource, false, true);
}

// The selection moves, so a block found for the other selection goes.
void Editor::ReselectOriginalBlockClick() {
    if (!CurrentWave || !CurrentWave->OverlayActive) return;
    WaveFile& w = *CurrentWave;
    w.SelStart = w.OverlaySource;
    w.SelEnd = w.OverlaySource + w.OverlayLength - 1;
    w.ClearCompatBlock();
    RefreshDisplay();
}

void Editor::SmoothEdgesClick() {
    SetChecked("SmoothEdges", !Checked("SmoothEdges"));
}

} // namespace vornel
