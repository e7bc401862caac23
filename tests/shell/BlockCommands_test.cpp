// The Blocks menu driven through the editor: the parameter dialog, the
// preceding-block and compatible-block copies, the overlay block, which
// entries are enabled when, and what forgets a found block.
#include <gtest/gtest.h>

#include <optional>

#include "core/Globals.h"
#include "core/Settings.h"
#include "core/Timefmt.h"
#include "repair/Glitch.h"
#include "shell/Editor.h"
#include "support/ScriptedServices.h"
#include "support/WavFixture.h"

#include "EditorFixture.h"

namespace vornel {
namespace {

// An editor whose parameter dialog answers from a script and records what it was shown.
class ScriptedEditor : public Editor {
public:
    bool ShowSetCompatParam(CompatAnswer& answer) override {
        Shown = answer;
        if (!Answer) return false;
        answer = *Answer;
        return true;
    }
    std::optional<CompatAnswer> Answer, Shown;
};

// Two seconds: left = i, right = -i (mod 30000).
class BlockCommands : public test::EditorTest<ScriptedEditor> {
protected:
    void SetUp() override {
        test::WriteWav(dir / "a.wav", test::Ramp(88200));
        ASSERT_TRUE(editor.OpenWaveFile(dir / "a.wav"));
    }
    bool Enabled(const char* name) {
        editor.UpdateCommandState();
        return editor.ItemEnabled(*editor.ItemIndex(name));
    }
};

TEST_F(BlockCommands, TheParameterDialogShowsAndTakesTheSettings) {
    EXPECT_EQ(Prog.CompatSearchRange, 4410); // a tenth of a second of the file opened
    editor.Answer = Editor::CompatAnswer{"1:02.5", " 20 ", true};
    editor.SetCompatibleBlockParams1Click();
    ASSERT_TRUE(editor.Shown);
    EXPECT_EQ(editor.Shown->TimeLimit, FormatTime(4410));
    EXPECT_EQ(editor.Shown->RelSize, "50");
    EXPECT_FALSE(editor.Shown->Forwards);
    EXPECT_EQ(Prog.CompatSearchRange, 62 * 44100 + 22050);
    EXPECT_EQ(editor.CompatRelSize, 20);
    EXPECT_TRUE(editor.CompatForwards);

    for (const char* bad : {"abc", "", "40000"}) {
        editor.Answer = Editor::CompatAnswer{"5", bad, false};
        editor.SetCompatibleBlockParams1Click();
        EXPECT_EQ(ui.LastMessage(), "'" + std::string(bad) + "' is not a valid integer value");
        EXPECT_EQ(editor.CompatRelSize, 20);
        EXPECT_EQ(Prog.CompatSearchRange, 62 * 44100 + 22050);
    }
    editor.Answer.reset(); // Cancel
    editor.SetCompatibleBlockParams1Click();
    EXPECT_TRUE(editor.CompatForwards);
}

TEST_F(BlockCommands, CopyPrecedingBlockNeedsRoomBeforeTheSelection) {
    editor.SmoothEdgesClick(); // off: the plain copy
    EXPECT_FALSE(editor.Checked("SmoothEdges"));
    Select(1000, 1099);
    editor.CopyPrecedingBlock1Click();
    EXPECT_EQ(Read(1000, 0), 900);
    EXPECT_EQ(Read(1099, 0), 999);
    EXPECT_EQ(Read(1000, 1), -1000);
    editor.CopyPrecedingBlockRight1Click();
    EXPECT_EQ(Read(1050, 1), -950);
    EXPECT_EQ(Wave().UndoList.size(), 2u);

    Select(100, 199); // its own length from the start: nothing happens
    editor.CopyPrecedingBlock1Click();
    EXPECT_EQ(Read(150, 0), 150);
    EXPECT_EQ(Wave().UndoList.size(), 2u);
}

TEST_F(BlockCommands, AFoundBlockEnablesItsCopiesUntilSomethingForgetsIt) {
    EXPECT_FALSE(Enabled("CopyCompatibleBlock1"));
    Select(30010, 30109);
    Prog.EditRight = false;
    // The ramp's ends recur a whole ramp (30000 samples) earlier, and nowhere nearer within 1 percent.
    editor.CompatRelSize = 1;
    Prog.CompatSearchRange = 44100;
    editor.FindCompatibleBlock1Click();
    ASSERT_EQ(Wave().CompatOffset, -30000);
    EXPECT_TRUE(Enabled("CopyCompatibleBlock1"));
    EXPECT_TRUE(Enabled("CopyCompatibleBlockRight1"));
    EXPECT_TRUE(Enabled("ResetCompatibleBlock1"));

    Prog.EditRight = true;
    Wave().Overlays.AddLine(30010, 30109, 0, 5, 5); // damage over the selection, made after the find
    editor.CopyCompatibleBlock1Click();             // smoothed, and one undo group with the joins
    EXPECT_EQ(Read(30050, 0), 50);
    ASSERT_EQ(Wave().UndoList.size(), 1u);
    editor.Undo1Click();
    EXPECT_EQ(Read(30050, 0), 5);

    editor.ResetCompatibleBlock1Click();
    EXPECT_FALSE(Enabled("CopyCompatibleBlock1"));

    // Going to a click, setting up an overlay block and a new selection each forget it.
    auto find = [&] {
        Select(30010, 30109);
        Prog.EditLeft = Prog.EditRight = false; // the first candidate matches
        editor.FindCompatibleBlock1Click();
        Prog.EditLeft = Prog.EditRight = true;
        ASSERT_NE(Wave().CompatStart, -1);
    };
    find();
    editor.Clicks = std::make_unique<GlitchList>();
    editor.Clicks->Items.push_back({45000, 0, 1});
    editor.FindNextClick1Click();
    EXPECT_EQ(Wave().CompatStart, -1);
    find();
    editor.SetupOverlayBlockClick();
    EXPECT_EQ(Wave().CompatStart, -1);
    find();
    Wave().SetSelStartX(10);
    EXPECT_EQ(Wave().CompatStart, -1);
}

TEST_F(BlockCommands, TheOverlayBlockMovesAndIsCopiedBackToWhereItWasLifted) {
    EXPECT_TRUE(Enabled("SetCompatibleBlockParams1"));
    EXPECT_FALSE(Enabled("SetupOverlayBlock"));
    Select(1000, 1099);
    EXPECT_TRUE(Enabled("SetupOverlayBlock"));
    EXPECT_FALSE(Enabled("DiscardOverlayBlock"));
    editor.SetupOverlayBlockClick();
    const WaveFile& w = Wave();
    EXPECT_TRUE(w.OverlayActive);
    EXPECT_EQ(w.OverlaySource, 1000);
    EXPECT_EQ(w.OverlayLength, 100);
    for (const char* name :
         {"DiscardOverlayBlock", "BackbyBlockWidth", "ForwardbyBlockWidth", "BackOneSample",
          "ForwardOneSample", "CopyOverlayLeft", "CopyOverlayRight", "ReselectOriginalBlock"})
        EXPECT_TRUE(Enabled(name)) << name;

    editor.BackbyBlockWidthClick();
    editor.BackbyBlockWidthClick();
    editor.ForwardOneSampleClick();
    editor.ForwardOneSampleClick();
    editor.BackOneSampleClick();
    EXPECT_EQ(w.OverlayPos, 801);
    Select(5000, 5010); // elsewhere; copying still goes to the lifted block's place
    editor.CopyOverlayLeftClick();
    EXPECT_EQ(Read(1010, 0), 811);
    EXPECT_EQ(Read(1050, 0), 851);
    EXPECT_EQ(Read(1050, 1), -1050);
    EXPECT_EQ(Read(5005, 0), 5005); // the joins smoothed are those of the copy, not of the selection
    ASSERT_EQ(w.UndoList.size(), 1u);
    EXPECT_TRUE(w.OverlayActive); // copying does not end it

    editor.ReselectOriginalBlockClick();
    EXPECT_EQ(w.SelStart, 1000);
    EXPECT_EQ(w.SelEnd, 1099);

    // Partly before the file: what lies outside reads as silence.
    for (int k = 0; k < 9; ++k) editor.BackbyBlockWidthClick();
    EXPECT_EQ(w.OverlayPos, -99);
    editor.SmoothEdgesClick();
    editor.CopyOverlayRightClick();
    EXPECT_EQ(Read(1000, 1), 0);
    EXPECT_EQ(Read(1099, 1), 0);
    EXPECT_EQ(Read(1100, 1), 0); // the sample after the block takes the last value copied, 0
    Wave().OverlayPos = 0;
    editor.CopyOverlayRightClick();
    EXPECT_EQ(Read(1099, 1), -99);

    editor.DiscardOverlayBlockClick();
    EXPECT_FALSE(w.OverlayActive);
    EXPECT_EQ(w.OverlaySource, 1000); // the other fields keep their values
    EXPECT_FALSE(Enabled("CopyOverlayLeft"));
}

TEST_F(BlockCommands, ChannelCopiesFollowTheSelection) {
    EXPECT_FALSE(Enabled("CopyLefttoRight1"));
    Select(2000, 2999);
    EXPECT_TRUE(Enabled("CopyLefttoRight1"));
    editor.CopyLefttoRight1Click();
    EXPECT_EQ(Read(2500, 1), 2500);
    EXPECT_EQ(Read(2500, 0), 2500);
    EXPECT_EQ(Wave().UndoList.size(), 1u);
    editor.Undo1Click();
    editor.CopyRighttoLeft1Click();
    EXPECT_EQ(Read(2500, 0), -2500);
    EXPECT_EQ(Read(2500, 1), -2500);
}

} // namespace
} // namespace vornel
