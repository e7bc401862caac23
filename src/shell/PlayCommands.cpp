// The play commands of the main window, the playback cursor and the keys
// that act while playing.
#include <algorithm>

#include "audio/AudioSystem.h"
#include "core/Globals.h"
#include "core/Services.h"
#include "core/Settings.h"
#include "core/Timefmt.h"
#include "shell/Commands.h"
#include "shell/Editor.h"

namespace vornel {

namespace {

// The main window as the playback engine sees it.
class EditorPlayback : public PlaybackHost {
public:
    explicit EditorPlayback(Editor& editor) : e_(editor) {}
    // These setters write straight into the editor's own state, so the timer, key and menu
    // handlers see the engine's changes at once.
    void SetPlaying(bool playing) override { e_.Playing = playing; }
    bool Paused() const override { return e_.Paused; }
    void SetPaused(bool paused) override { e_.Paused = paused; }
    void SetPlayingState(bool done) override { e_.SetPlayingState(done); }
    std::string TimeDisplay() const override { return e_.TimeDisplay; }
    void SetTimeDisplay(const std::string& text) override { e_.ShowTimeDisplay(text); }
    void StartPlaybackTimer(int32_t start, int32_t end) override { e_.StartPlaybackTimer(start, end); }
    void StopPlaybackTimer() override { e_.StopPlaybackTimer(); }
    void SetPlayPosition(int32_t sample) override { e_.PlayPosition = sample; }
    // Only the pointer is kept, and the timer reads through it on each tick, so the list must stay
    // alive until another pointer or null is set.
    void SetSkippedDeletions(const std::vector<Deletion>* marks) override { e_.SkippedDeletions = marks; }
    // Markers dropped while playing were appended.
    void SortMarkers() override { e_.SortMarkers(); }
    // The equaliser's filters start from rest with each preview.
    void OpenPreview(PreviewKind kind) override {
        if (kind == PreviewKind::Equalise) ResetEqualiser(e_.EQState);
        e_.OpenPreview(kind);
    }
    void ClosePreview() override { e_.ClosePreview(); }
    // The editor is itself a DeclickParams, so the pointer shows its current values and not a
    // snapshot.
    const DeclickParams* Declick() const override { return &e_; }
    void ShowClickCount(int32_t clicks) override { e_.ShowPreviewClickCount(clicks); }
    void ShowLastClickCount(int32_t clicks) override { e_.ShowPreviewLastClickCount(clicks); }
    void CompressBuffer(int16_t* block, int32_t count) override { e_.CompressPreviewBuffer(block, count); }
    void EqualiseBuffer(int16_t* block, int32_t count) override { e_.EqualisePreviewBuffer(block, count); }

private:
    Editor& e_;
};

bool InWindow(int32_t x, int32_t width) {
    return 0 <= x && x <= width;
}

} // namespace

void Editor::FindSoundDevices() {
    // The qualification is needed because the member function hides the free function of the same
    // name. A negative index means that no device was found.
    const SoundDevices found = vornel::FindSoundDevices(Audio());
    HaveRecordDevice = found.Record >= 0;
    HavePlayDevice = found.Play >= 0;
}

// Context and selection flags keep their defaults here; the commands below set them on the
// returned copy.
PlayArgs Editor::PlayChoice() const {
    PlayArgs args;
    args.Left = Checked("PlayLeft");
    args.Right = Checked("PlayRight");
    args.Mono = Config.monoplayback;
    return args;
}

void Editor::Play(const PlayArgs& args) {
    // A second start is ignored while Playing is set, and this check also gives StartPlaybackTimer
    // the document it uses without a test of its own.
    if (Playing || !CurrentWave) return;
    // The adapter lives only until this call returns.
    EditorPlayback host(*this);
    vornel::Play(*CurrentWave, host, args);
}

void Editor::PlaySelectionBtnClick() {
    Play(PlayChoice());
}

void Editor::OutputSelectionWithContext1Click() {
    PlayArgs args = PlayChoice();
    args.WithContext = true;
    Play(args);
}

void Editor::PlayContextMinusSelection1Click() {
    PlayArgs args = PlayChoice();
    args.WithContext = true;
    args.SkipSelection = true;
    Play(args);
}

void Editor::StopPlayBtnClick() {
    // This is only a request: the flag is set on the document, and Playing is left for the host's
    // SetPlaying to change.
    if (CurrentWave) CurrentWave->StopPlay = true;
}

void Editor::PauseResume() {
    if (!Playing) return;
    // The flag also holds the cursor, since PlaybackTimerTimer returns early while it is set.
    Paused = !Paused;
    if (Paused)
        Audio().OutPause();
    else
        Audio().OutRestart();
}

void Editor::PlayLeftClick() {
    SetChecked("PlayLeft", !Checked("PlayLeft"));
    RefreshDisplay();
}

void Editor::PlayRightClick() {
    SetChecked("PlayRight", !Checked("PlayRight"));
    RefreshDisplay();
}

void Editor::StartPlaybackTimer(int32_t start, int32_t end) {
    // Clearing comes before the cursor is drawn, because a redraw afterwards could wipe the
    // inverted column and the next inversion would then leave a stray one.
    if (Config.clearmarkers && !Markers.empty()) {
        Markers.clear();
        RefreshDisplay();
    }
    PlayPosition = start;
    // A start left of the page becomes -1, which InWindow rejects, so no column is drawn until the
    // cursor comes into view.
    CursorX = std::max(-1, SampleToX(*CurrentWave, start));
    CursorEndX = SampleToX(*CurrentWave, end);
    SetPlaybackTimer(true);
    if (InWindow(CursorX, ClientWidth)) InvertCursorColumn(CursorX);
}

void Editor::PlaybackTimerTimer() {
    if (Paused || !CurrentWave) return;
    // The position is an estimate advanced by a fixed step per tick; the engine can correct it
    // through SetPlayPosition.
    PlayPosition += Prog.SamplesPerTick;
    // With a deletion from 1000 to 5000, a position of 1200 jumps to 5000. The loop goes on with
    // the new position, so a later entry starting there is skipped as well.
    if (SkippedDeletions)
        for (const Deletion& d : *SkippedDeletions)
            if (d.Start <= PlayPosition && PlayPosition <= d.End) PlayPosition = d.End;
    ShowTimeDisplay(FormatTime(PlayPosition));
    const int32_t x = SampleToX(*CurrentWave, PlayPosition);
    if (x == CursorX) return;
    const int32_t width = ClientWidth;
    // Inverting a column twice restores it, so the old one is erased by the same call that draws
    // the new one. Both tests must match those used for drawing, or a column that was never drawn
    // would be inverted.
    if (InWindow(CursorX, width) && CursorX <= CursorEndX) InvertCursorColumn(CursorX);
    if (InWindow(x, width) && x <= CursorEndX) InvertCursorColumn(x);
    CursorX = x;
}

void Editor::StopPlaybackTimer() {
    SetPlaybackTimer(false);
    // The last column is erased under the same test that let it be drawn, once the timer can no
    // longer move it.
    if (CursorX <= CursorEndX && InWindow(CursorX, ClientWidth)) InvertCursorColumn(CursorX);
}

void Editor::DropPlaybackMarker() {
    // The marker is set back by an offset in milliseconds: at 44100 samples per second, 500 gives
    // 22050 samples. The product is taken in 64 bits because a long offset would overflow 32, and
    // the result is held at 0 near the start.
    const int64_t back = int64_t(Prog.SampleRate) * Config.markeroffset / 1000;
    const int32_t m = static_cast<int32_t>(std::max<int64_t>(0, PlayPosition - back));
    Markers.push_back(m);
    // The marker is stored even without a document; only drawing its line needs one.
    if (!CurrentWave) return;
    const int32_t x = SampleToX(*CurrentWave, m);
    if (InWindow(x, ClientWidth)) DrawMarkerLine(x);
}

// False means playing begins: each command but KillOutput1 is disabled. True means it has ended:
// Untouched commands are enabled again here if they have a handler, and the rest are left to
// UpdateCommandState. Items and the menu table must run in the same order, as they share an index.
void Editor::SetPlayingState(bool done) {
    const auto table = MenuTable();
    for (size_t i = 0; i < table.size(); ++i) {
        if (!done)
            Items[i].Enabled = std::string(table[i].Name) == "KillOutput1";
        else if (table[i].Enabled == When::Untouched)
            Items[i].Enabled = table[i].Run != nullptr;
    }
    if (!done) {
        MacroButtonsEnabled.fill(false);
        OwnButtonsEnabled.assign(OwnButtonsEnabled.size(), false);
    }
    ShowPauseButton(!done);
    if (done)
        UpdateCommandState();
    else
        CommandStateChanged();
}

void Editor::ShowTimeDisplay(const std::string& text) {
    // The text is kept even without a window, so the host's TimeDisplay can still return it.
    TimeDisplay = text;
    if (Window) Window->ShowTimeUnderMouse(text);
}

bool Editor::PlayingKeyDown(DisplayKey key) {
    if (!Playing) return false;
    if (key == DisplayKey::Escape) PauseResume();
    if (key == DisplayKey::Space) DropPlaybackMarker();
    // While playing, every key is reported as handled, including those that do nothing here.
    return true;
}

} // namespace vornel
