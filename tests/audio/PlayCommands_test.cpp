// The play commands of the editor, the playback cursor, markers dropped while
// playing and the keys that act during playback.
#include "PlayFixture.h"

#include <filesystem>

#include "audio/AudioSystem.h"
#include "audio/NullDevice.h"
#include "shell/CommandState.h"
#include "shell/Commands.h"
#include "shell/Editor.h"

using namespace vornel;
using namespace vornel::test;

namespace {

// The editor with the window hooks the playback uses recorded.
class WatchedEditor : public Editor {
public:
    // One entry for each call, so a run that shows the button at its start and hides it at its end
    // logs true, then false.
    std::vector<bool> PauseShown;
    // Inverting a column twice restores it, so the log holds draws and erasures alike: a column
    // that appears twice in a row was drawn and then erased.
    std::vector<int32_t> Inverted, MarkerLines;
    std::vector<bool> Timer;
    void ShowPauseButton(bool shown) override { PauseShown.push_back(shown); }
    void SetPlaybackTimer(bool enabled) override { Timer.push_back(enabled); }
    void InvertCursorColumn(int32_t x) override { Inverted.push_back(x); }
    void DrawMarkerLine(int32_t x) override { MarkerLines.push_back(x); }
};

// Searches the menu table by name, so the tests don't depend on the order of its entries. An
// unknown name fails the test without stopping it, and the caller goes on with entry 0.
size_t IndexOf(const std::string& name) {
    for (size_t i = 0; i < MenuTable().size(); ++i)
        if (name == MenuTable()[i].Name) return i;
    ADD_FAILURE() << "no entry " << name;
    return 0;
}

// A test that runs a command through the table first opens the editor and installs a device, then
// calls FindSoundDevices and UpdateCommandState, in that order: the enabled state of the play
// commands follows the devices found. Finish comes last and gives back what was heard.
class PlayCommandsTest : public PlayTest {
protected:
    void SetUp() override {
        PlayTest::SetUp();
        Prog.CancelFlag = true;
    }
    void TearDown() override {
        // Drops the back-end a test left installed before the base fixture tears down.
        InstallAudio(nullptr);
        PlayTest::TearDown();
    }

    // The editor with a document of n ramp samples selected from first to last.
    void OpenEditor(int n, int32_t first, int32_t last) {
        OpenDocument(n);
        // The editor gets a WaveFile of its own on the same in.wav. The selection is set on both
        // objects, so that the fixture's wave describes the same range as the editor's document. A
        // failed open leaves only this helper, not the test that called it.
        editor.CurrentWave = std::make_unique<WaveFile>();
        ASSERT_TRUE(editor.CurrentWave->Open(dir / "in.wav", false, 0));
        editor.CurrentWave->SelStart = wave.SelStart = first;
        editor.CurrentWave->SelEnd = wave.SelEnd = last;
    }

    // Installs a file device as the program's back-end; returns it. Only a
    // device in real time is sure to keep the engine waiting.
    FileDevice& FileAudio(bool fast = true) {
        // The number goes up with each call, so a test that installs several devices writes each
        // run to a new file.
        outPath = dir / ("out" + std::to_string(++outputs) + ".wav");
        auto file = std::make_unique<FileDevice>(outPath, "", fast);
        // The reference is taken before the move, which leaves the pointer empty. The audio system
        // owns the device from then on, so the reference holds only until another back-end is
        // installed.
        FileDevice& device = *file;
        InstallAudio(std::move(file));
        return device;
    }

    Samples Finish() {
        InstallAudio(std::make_unique<NullDevice>()); // closes the file
        return Rendered();
    }

    // Geometry of a page where column x shows samples 100x .. 100x + 99.
    void HundredSamplesAColumn() {
        WaveFile& w = *editor.CurrentWave;
        w.ExpandX = false;
        w.SamplesPerPixel = 100;
        w.CacheFirst = 0;
        editor.ClientWidth = 800;
    }

    WatchedEditor editor;
};

} // namespace

TEST_F(PlayCommandsTest, ThePlayCommandsAreInTheTableAndNeedAPlayDevice) {
    const std::vector<std::pair<const char*, Handler>> built = {
        {"OutputSelection1", &Editor::PlaySelectionBtnClick},
        {"OutputSelectionWithContext1", &Editor::OutputSelectionWithContext1Click},
        {"PlayContextMinusSelection1", &Editor::PlayContextMinusSelection1Click},
        {"KillOutput1", &Editor::StopPlayBtnClick},
        {"PlayLeft", &Editor::PlayLeftClick},
        {"PlayRight", &Editor::PlayRightClick},
    };
    for (auto [name, handler] : built) EXPECT_TRUE(MenuTable()[IndexOf(name)].Run == handler) << name;

    OpenEditor(1000, 10, 500);
    InstallAudio(std::make_unique<NullDevice>());
    editor.FindSoundDevices();
    EXPECT_FALSE(editor.HavePlayDevice);
    EXPECT_FALSE(editor.HaveRecordDevice);
    editor.UpdateCommandState();
    EXPECT_FALSE(editor.ItemEnabled(IndexOf("OutputSelection1")));
    FileAudio();
    editor.FindSoundDevices();
    EXPECT_TRUE(editor.HavePlayDevice);
    EXPECT_FALSE(editor.HaveRecordDevice);
    editor.UpdateCommandState();
    for (const char* name : {"OutputSelection1", "OutputSelectionWithContext1", "PlayContextMinusSelection1"})
        EXPECT_TRUE(editor.ItemEnabled(IndexOf(name))) << name;
}

TEST_F(PlayCommandsTest, EachCommandPlaysWhatItNames) {
    struct Case {
        const char* Command;
        bool Left, Right, Mono;
        int32_t From, To;     // the heard range
        // With the defaults 0 and -1 the condition for skipping holds for no sample.
        int32_t SkipFrom = 0; // a skipped stretch inside it, when SkipTo > 0
        int32_t SkipTo = -1;
    };
    // The context is 22050 samples on either side, half a second at 44100 Hz, so 30000 to 60000
    // widens to 7950 to 82050, still inside the 100000 samples of the document. Without the
    // selection, 7950 to 29999 and 60001 to 82050 remain, since both ends of a range count.
    const std::vector<Case> cases = {
        {"OutputSelection1", true, true, false, 30000, 60000},
        {"OutputSelectionWithContext1", true, true, false, 30000 - 22050, 60000 + 22050},
        {"PlayContextMinusSelection1", true, true, false, 30000 - 22050, 60000 + 22050, 30000, 60000},
        {"OutputSelection1", true, false, true, 30000, 60000},
        {"OutputSelection1", false, true, false, 30000, 60000},
    };
    OpenEditor(100000, 30000, 60000);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Command);
        // Each case needs a new device, because Finish has replaced the last one with a null
        // device.
        FileAudio();
        editor.SetChecked("PlayLeft", c.Left);
        editor.SetChecked("PlayRight", c.Right);
        Config.monoplayback = c.Mono;
        editor.FindSoundDevices();
        editor.UpdateCommandState();
        editor.RunCommand(IndexOf(c.Command));
        Samples expected;
        for (int32_t i = c.From; i <= c.To; ++i) {
            if (c.SkipFrom <= i && i <= c.SkipTo) continue;
            const int16_t l = source[2 * i], r = source[2 * i + 1];
            // A channel that is on keeps its own sample. One that is off takes the other channel's
            // sample in mono and is silent otherwise: left only with mono gives l, l, while right
            // only without mono gives 0, r.
            expected.push_back(c.Left ? l : c.Mono ? r : 0);
            expected.push_back(c.Right ? r : c.Mono ? l : 0);
        }
        EXPECT_TRUE(Finish() == expected);
    }
    EXPECT_EQ(editor.PauseShown,
              (std::vector<bool>{true, false, true, false, true, false, true, false, true, false}));
    EXPECT_FALSE(editor.Playing);
}

TEST_F(PlayCommandsTest, WhilePlayingOnlyStopIsEnabled) {
    OpenEditor(50000, 0, 3 * 4410 - 1);
    FileAudio(false);
    editor.FindSoundDevices();
    editor.UpdateCommandState();
    // A copy, since the items change during the run and must be back to these states after it.
    const std::vector<ItemState> before = editor.Items;
    const size_t stop = IndexOf("KillOutput1");
    bool checked = false;
    ui.OnPoll = [&](int) {
        // The states are checked at the first poll only; the flag also proves after the run that a
        // poll took place.
        if (checked) return;
        checked = true;
        for (size_t i = 0; i < editor.Items.size(); ++i)
            if (!MenuTable()[i].Separator()) {
                EXPECT_EQ(editor.ItemEnabled(i), i == stop) << MenuTable()[i].Name;
            }
        for (size_t b = 0; b < ButtonTable().size(); ++b)
            EXPECT_EQ(editor.ButtonEnabled(b), std::string(ButtonTable()[b].Name) == "StopPlayBtn")
                << ButtonTable()[b].Name;
        editor.RunCommand(IndexOf("Open1")); // a shortcut reaching it is refused
    };
    ui.FileNames.push_back(dir / "in.wav");
    editor.RunCommand(IndexOf("OutputSelection1"));
    EXPECT_TRUE(checked);
    for (size_t i = 0; i < editor.Items.size(); ++i)
        EXPECT_EQ(editor.Items[i].Enabled, before[i].Enabled) << MenuTable()[i].Name;
}

TEST_F(PlayCommandsTest, PlayLeftAndRightToggleTheirChecks) {
    EXPECT_TRUE(editor.Checked("PlayLeft") && editor.Checked("PlayRight"));
    editor.PlayLeftClick();
    EXPECT_FALSE(editor.Checked("PlayLeft"));
    EXPECT_FALSE(editor.PlayChoice().Left);
    editor.PlayLeftClick();
    editor.PlayRightClick();
    EXPECT_TRUE(editor.Checked("PlayLeft"));
    EXPECT_FALSE(editor.PlayChoice().Right);
    EXPECT_GE(ui.Invalidations, 3);
}

TEST_F(PlayCommandsTest, NothingPlaysWhilePlayingOrWithoutADocument) {
    FileAudio();
    editor.PlaySelectionBtnClick(); // no document
    OpenEditor(10000, 0, 5000);
    editor.Playing = true;
    editor.PlaySelectionBtnClick();
    EXPECT_TRUE(editor.PauseShown.empty());
    // The output file is missing because neither refused call got as far as opening the device.
    EXPECT_FALSE(std::filesystem::exists(outPath)); // the device was never opened
}

// Esc pauses the device and Space drops a marker while the engine waits; a
// stop while paused still ends the run.
TEST_F(PlayCommandsTest, KeysWhilePlayingPauseDropMarkersAndStop) {
    Config.playstopreset = false;
    Config.playstopwait = true;
    // With no offset the marker must fall exactly on the position where the pause froze playback.
    Config.markeroffset = 0;
    OpenEditor(3 * 44100, 0, 3 * 44100 - 1);
    FileAudio(false);
    EXPECT_FALSE(editor.PlayingKeyDown(DisplayKey::Escape)); // not playing
    int32_t frozen = -1;
    ui.OnPoll = [&](int) {
        // Escape sets Paused, so this branch is not entered again and later polls go to the one
        // below. That one lets the poll count pass 50 before it stops, so the stop arrives while
        // the device is still paused.
        if (!editor.Paused && editor.PlayPosition >= 4410) {
            EXPECT_TRUE(editor.PlayingKeyDown(DisplayKey::Escape));
            frozen = editor.PlayPosition;
            EXPECT_TRUE(editor.PlayingKeyDown(DisplayKey::Space));
            EXPECT_TRUE(editor.PlayingKeyDown(DisplayKey::Other));
        } else if (editor.Paused && ui.Polls > 50) {
            editor.StopPlayBtnClick();
        }
    };
    editor.PlaySelectionBtnClick();
    EXPECT_FALSE(editor.Playing);
    EXPECT_FALSE(editor.Paused);
    EXPECT_EQ(editor.Markers, std::vector<int32_t>{frozen});
    EXPECT_GE(frozen, 4410);
    const Samples heard = Finish();
    EXPECT_LT(heard.size(), source.size());
    // Compares just the length that was heard, which must match the source from its first sample
    // on.
    EXPECT_TRUE(std::equal(heard.begin(), heard.end(), source.begin()));
}

TEST_F(PlayCommandsTest, TheCursorMovesByTicksAndSkipsDeletions) {
    OpenEditor(100000, 1000, 50000);
    HundredSamplesAColumn();
    editor.StartPlaybackTimer(1000, 50000);
    EXPECT_EQ(editor.Timer, std::vector<bool>{true});
    EXPECT_EQ(editor.CursorX, 10);
    EXPECT_EQ(editor.CursorEndX, 500);
    EXPECT_EQ(editor.Inverted, std::vector<int32_t>{10});

    // A tick adds 4410 samples: 1000 becomes 5410, which lies in column 54. 5410 / 44100 is
    // 0.12267 seconds, and the display cuts it to .122 rather than rounding.
    editor.PlaybackTimerTimer();
    EXPECT_EQ(editor.PlayPosition, 5410);
    EXPECT_EQ(editor.TimeDisplay, "00:00.122");
    EXPECT_EQ(editor.Inverted, (std::vector<int32_t>{10, 10, 54})); // erased, then drawn

    editor.Paused = true;
    editor.PlaybackTimerTimer();
    EXPECT_EQ(editor.PlayPosition, 5410);
    editor.Paused = false;

    const std::vector<Deletion> marks = {{9000, 20000}};
    // The editor keeps a pointer to the list, so marks has to outlive the ticks that read it.
    editor.SkippedDeletions = &marks;
    // 5410 + 4410 = 9820 falls between 9000 and 20000, so the position jumps to the end of the
    // mark, column 200.
    editor.PlaybackTimerTimer();
    EXPECT_EQ(editor.PlayPosition, 20000); // 9820 lies in the mark
    EXPECT_EQ(editor.CursorX, 200);
    // Stopping inverts column 200 once more, which erases the cursor.
    editor.StopPlaybackTimer();
    EXPECT_EQ(editor.Timer, (std::vector<bool>{true, false}));
    EXPECT_EQ(editor.Inverted.back(), 200);
}

TEST_F(PlayCommandsTest, TheCursorIsNotDrawnOutsideTheWindowOrPastTheEnd) {
    OpenEditor(200000, 0, 100000);
    HundredSamplesAColumn();
    // Column 0 now shows sample 5000, so sample 0 has no column and CursorX is -1. 60000 lies in
    // column (60000 - 5000) / 100 = 550.
    editor.CurrentWave->CacheFirst = 5000; // the range starts left of the window
    editor.StartPlaybackTimer(0, 100000);
    EXPECT_EQ(editor.CursorX, -1);
    EXPECT_TRUE(editor.Inverted.empty());
    editor.StartPlaybackTimer(60000, 61000); // columns 550 to 560
    // Forgets the draw at the start, so that the next entry can only come from the tick.
    editor.Inverted.clear();
    editor.PlayPosition = 61000;
    editor.PlaybackTimerTimer();                           // 65410 lies past the end column
    EXPECT_EQ(editor.Inverted, std::vector<int32_t>{550}); // the cursor is erased and not drawn again
    // The cursor is already erased, so stopping must not invert column 550 again, which would
    // bring it back.
    editor.StopPlaybackTimer();
    EXPECT_EQ(editor.Inverted.size(), 1u);
}

TEST_F(PlayCommandsTest, MarkersDropAtThePositionLessTheOffset) {
    OpenEditor(100000, 0, 1000);
    HundredSamplesAColumn();
    // The offset is in milliseconds: 300 of them are 13230 samples at 44100 Hz. The first marker
    // lands on 30870, column 308; the second would be 1000 - 13230, below zero, and is held at 0.
    Config.markeroffset = 300;
    editor.PlayPosition = 44100;
    editor.DropPlaybackMarker();
    editor.PlayPosition = 1000;
    editor.DropPlaybackMarker();
    EXPECT_EQ(editor.Markers, (std::vector<int32_t>{44100 - 13230, 0}));
    EXPECT_EQ(editor.MarkerLines, (std::vector<int32_t>{308, 0}));
}

TEST_F(PlayCommandsTest, ClearMarkersOptionEmptiesThemWhenPlayStarts) {
    OpenEditor(10000, 0, 1000);
    editor.Markers = {5, 6};
    // With the option still off, starting the timer keeps both markers; the second start, with it
    // on, empties the list.
    editor.StartPlaybackTimer(0, 1000);
    EXPECT_EQ(editor.Markers.size(), 2u);
    Config.clearmarkers = true;
    editor.StartPlaybackTimer(0, 1000);
    EXPECT_TRUE(editor.Markers.empty());
}
