// The command states while playing: the idle refresh leaves them as playback
// set them, and the document being played cannot be replaced or given up.
#include <gtest/gtest.h>

#include "core/Globals.h"
#include "core/Settings.h"
#include "shell/Commands.h"
#include "shell/Editor.h"
#include "support/ScriptedServices.h"
#include "support/WavFixture.h"

namespace vornel {
namespace {

class PlayingStateTest : public ::testing::Test {
protected:
    // A document with a selection, one unsaved edit, a marker, a macro and a play device.
    void SetUp() override {
        test::WriteWav(dir / "a.wav", test::Ramp(2000));
        test::WriteWav(dir / "b.wav", test::Ramp(100));
        editor.CurrentWave = std::make_unique<WaveFile>();
        ASSERT_TRUE(editor.CurrentWave->Open(dir / "a.wav", false, 0));
        WaveFile& w = *editor.CurrentWave;
        w.SelStart = 100;
        w.SelEnd = 900;
        ASSERT_TRUE(w.Overlays.AddLine(10, 20, 0, 0, 0));
        w.CloseUndoGroup(1);
        editor.Markers = {50};
        editor.Macros[0] = MacroDefinition{"", {"File | Save"}};
        editor.HavePlayDevice = true;
        editor.UpdateCommandState();
    }
    void TearDown() override {
        Prog = ProgramState();
        Config = Settings();
    }

    std::vector<bool> EnabledItems() const {
        std::vector<bool> enabled;
        for (size_t i = 0; i < MenuTable().size(); ++i) enabled.push_back(editor.ItemEnabled(i));
        return enabled;
    }
    std::vector<bool> EnabledButtons() const {
        std::vector<bool> enabled;
        for (size_t b = 0; b < ButtonTable().size(); ++b) enabled.push_back(editor.ButtonEnabled(b));
        return enabled;
    }
    bool Enabled(const char* name) const { return editor.ItemEnabled(*editor.ItemIndex(name)); }

    test::ScriptedServices ui;
    test::TempDir dir;
    Editor editor;
};

TEST_F(PlayingStateTest, TheRefreshWhilePlayingLeavesOnlyStop) {
    ASSERT_TRUE(Enabled("Save1") && Enabled("OutputSelection1") && Enabled("Options2"));
    ASSERT_FALSE(Enabled("KillOutput1"));
    const std::vector<bool> items = EnabledItems(), buttons = EnabledButtons();

    const auto onlyStop = [this] {
        for (size_t i = 0; i < MenuTable().size(); ++i)
            EXPECT_EQ(editor.ItemEnabled(i), std::string(MenuTable()[i].Name) == "KillOutput1")
                << MenuTable()[i].Name;
        for (size_t b = 0; b < ButtonTable().size(); ++b)
            EXPECT_EQ(editor.ButtonEnabled(b), std::string(ButtonTable()[b].Name) == "StopPlayBtn")
                << ButtonTable()[b].Name;
    };
    editor.SetPlayingState(false); // before the engine raises Playing
    onlyStop();
    editor.Playing = true;
    editor.UpdateCommandState(); // a message box shown while playing runs the idle handler
    onlyStop();
    EXPECT_TRUE(Prog.SaveEnabled); // the edit is still unsaved

    editor.Playing = false;
    editor.SetPlayingState(true);
    EXPECT_EQ(EnabledItems(), items);
    EXPECT_EQ(EnabledButtons(), buttons);
}

TEST_F(PlayingStateTest, ThePlayedDocumentCannotBeReplacedOrGivenUp) {
    const WaveFile* played = editor.CurrentWave.get();
    editor.RecentFiles = {dir / "b.wav"};
    ui.FileNames.push_back(dir / "b.wav");
    editor.Playing = true;

    editor.OpenBtnClick();
    editor.OpenRecentFile(0);
    EXPECT_FALSE(editor.OpenWaveFile(dir / "b.wav"));
    EXPECT_FALSE(editor.QuerySave());

    EXPECT_EQ(editor.CurrentWave.get(), played);
    EXPECT_EQ(editor.CurrentWave->FileName, dir / "a.wav");
    EXPECT_EQ(editor.Markers, std::vector<int32_t>{50});
    EXPECT_TRUE(ui.Dialogs.empty());
    EXPECT_TRUE(ui.Questions.empty()); // no save question drops the edit meanwhile
    EXPECT_FALSE(editor.CurrentWave->UndoList.empty());
    EXPECT_EQ(ui.Beeps, 3);
}

} // namespace
} // namespace vornel
