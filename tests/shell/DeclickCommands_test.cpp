// The declicking commands of the editor: Find All Clicks with its result,
// Find and Remove All Clicks, walking the click list and click files.
#include <gtest/gtest.h>

#include <deque>

#include "core/Globals.h"
#include "core/Settings.h"
#include "repair/Clickfile.h"
#include "shell/Editor.h"
#include "support/ScriptedServices.h"
#include "support/WavFixture.h"

#include "EditorFixture.h"

namespace vornel {
namespace {

using test::ScriptedServices;
using test::TempDir;

// An editor whose dialogs answer from scripts.
class ScriptedEditor : public Editor {
public:
    // Notes each count and answers with RemoveFromResult. Its default of false stands for closing
    // the result dialog without its Remove button.
    bool ShowFindResult(int32_t count) override {
        ResultCounts.push_back(count);
        return RemoveFromResult;
    }
    // Hands out the scripted texts in order. An empty queue gives nullopt, which stands for
    // Cancel, so a test needs no entry for it.
    std::optional<std::string> AskClickNumber() override {
        if (ClickNumbers.empty()) return std::nullopt;
        auto text = ClickNumbers.front();
        ClickNumbers.pop_front();
        return text;
    }
    void SetClickCountLabel(const std::string& text) override { Labels.push_back(text); }

    std::vector<int32_t> ResultCounts;
    bool RemoveFromResult = false;
    std::deque<std::string> ClickNumbers;
    std::vector<std::string> Labels;
};

// Opens a recording with three known clicks, so a search over all of it should count 3 and list
// them as indices 0, 1 and 2.
class DeclickCommandsTest : public test::EditorTest<ScriptedEditor> {
protected:
    void SetUp() override {
        // Instant-rise clicks at 1000 (left, up), 3000 (right, down) and 5000 (left, up).
        test::WriteWav(path, test::MakeSamples(
                                 8000, [](int i) { return i == 1000 || i == 5000 ? 9000 : 100; },
                                 [](int i) { return i == 3000 ? -9000 : 100; }));
        ASSERT_TRUE(editor.OpenWaveFile(path));
        editor.CurrentWave->SelStart = 0;
        // The whole file is selected because a search with SelEnd equal to SelStart does not scan
        // but shows the old list again.
        editor.CurrentWave->SelEnd = editor.CurrentWave->LastSample;
        // The page positions expected below rest on this length: half a page is 1000 samples.
        editor.CurrentWave->PageLength = 2000;
        // A new editor starts with csSpike, while the clicks in this recording are instant rises.
        editor.Shape = csInstantRise;
    }
    int16_t Left(int32_t i) { return Read(i, 0); }

    std::string path = dir / "rec.wav";
};

TEST_F(DeclickCommandsTest, ParametersStartAtTheirDefaults) {
    // A separate editor is needed here because SetUp has already changed Shape on the fixture's
    // own. The default window of 50 is well above the least the scan accepts, ClickWidth 6 plus 3.
    const Editor fresh;
    EXPECT_EQ(fresh.WindowSize, 50);
    EXPECT_EQ(fresh.ClickWidth, 6);
    EXPECT_EQ(fresh.RepairWidth, 12);
    EXPECT_EQ(fresh.RelAmplitude, 600);
    EXPECT_EQ(fresh.RelOffset, 50);
    EXPECT_EQ(fresh.ClickDisplayWidth, 30);
    EXPECT_EQ(fresh.Shape, csSpike);
    EXPECT_TRUE(fresh.UseBezier && fresh.IncludeUpdates && fresh.DeclickOn && fresh.ProcessLeft &&
                fresh.ProcessRight);
    EXPECT_EQ(fresh.Clicks, nullptr);
    EXPECT_EQ(fresh.CurrentClick, -1);
}

TEST_F(DeclickCommandsTest, FindAllClicksShowsTheResultAndItsRemoveButtonRepairsAsOneUndoStep) {
    // A leftover index from an earlier list: the new search has to reset it to -1.
    editor.CurrentClick = 2;
    editor.RemoveFromResult = true;
    editor.UpdateCommandState();
    // Runs the command through its menu item, found by name, instead of calling the handler
    // directly.
    editor.RunCommand(*editor.ItemIndex("FindAllClicks1"));
    EXPECT_EQ(editor.ResultCounts, std::vector<int32_t>{3});
    EXPECT_EQ(editor.CurrentClick, -1);
    EXPECT_EQ(editor.Labels.back(), "#Clicks Found: 3");
    EXPECT_EQ(ui.LastMessage(), "3 Clicks Removed");
    // The three repairs form one group with a count of 3. Undo is therefore checked at sample 1000
    // and redo at 5000: one step must move all the clicks together.
    ASSERT_EQ(Wave().UndoList.size(), 1u);
    EXPECT_EQ(Wave().UndoList[0].Count, 3);
    EXPECT_EQ(Left(1000), 100);
    editor.Undo1Click();
    EXPECT_EQ(Left(1000), 9000);
    editor.Redo1Click();
    EXPECT_EQ(Left(5000), 100);
    EXPECT_EQ(editor.Clicks->Count(), 3); // removal leaves the list standing
}

TEST_F(DeclickCommandsTest, WithoutASelectionTheOldListIsShownAgain) {
    editor.FindAllClicks1Click();
    // Makes the selection empty. The second call must still report 3, which comes from the stored
    // list and not from a new scan.
    Wave().SelEnd = Wave().SelStart;
    editor.FindAllClicks1Click();
    EXPECT_EQ(editor.ResultCounts, (std::vector<int32_t>{3, 3}));
}

TEST_F(DeclickCommandsTest, ParametersTheScanCannotRunWithAreRefusedBeforeAnyDialog) {
    editor.FindAllClicks1Click();
    ASSERT_EQ(editor.ResultCounts.size(), 1u);
    const std::vector<uint8_t> before = test::ReadFile(path);
    // With ClickWidth 6 the window must be more than 9, so 9 is the largest value refused.
    editor.WindowSize = 9; // not above ClickWidth + 3
    editor.FindAllClicks1Click();
    EXPECT_EQ(editor.ResultCounts.size(), 1u); // no result dialog for the old list
    ASSERT_EQ(ui.Messages.size(), 1u);
    EXPECT_EQ(ui.Messages[0].Kind, MsgKind::Error);
    EXPECT_EQ(ui.Messages[0].Text, "Search Window Size (9) must be more than Max/Rel Click Width (6) plus 3");
    // The Yes is queued so that a wrongly offered overwrite would go through and change the file.
    // The empty question list and the equal bytes below show that it never came to that.
    ui.Answers = {Answer::Yes};
    editor.FindandRemoveAllClicks1Click();
    EXPECT_TRUE(ui.Questions.empty()); // the overwrite is not even offered
    EXPECT_EQ(ui.Messages.size(), 2u);
    EXPECT_EQ(ui.LastMessage(), ui.Messages[0].Text);
    EXPECT_EQ(editor.Clicks->Count(), 3);
    EXPECT_EQ(test::ReadFile(path), before);
}

TEST_F(DeclickCommandsTest, CommandsAreEnabledByTheClickList) {
    // The items are looked up once and their indices reused. UpdateCommandState runs before each
    // look at ItemEnabled, so the answers reflect the click list as it is then.
    const size_t removeAll = *editor.ItemIndex("RemoveAllClicks1");
    const size_t removeCurrent = *editor.ItemIndex("RemoveCurrentClick1");
    editor.UpdateCommandState();
    EXPECT_FALSE(editor.ItemEnabled(removeAll));
    editor.FindAllClicks1Click();
    editor.UpdateCommandState();
    EXPECT_TRUE(editor.ItemEnabled(removeAll));
    // A search leaves CurrentClick at -1, so there is a list to remove but no current click until
    // Next has chosen one.
    EXPECT_FALSE(editor.ItemEnabled(removeCurrent));
    editor.FindNextClick1Click();
    editor.UpdateCommandState();
    EXPECT_TRUE(editor.ItemEnabled(removeCurrent));
}

TEST_F(DeclickCommandsTest, NextAndPreviousWalkTheListAndWarnAtItsEnds) {
    editor.FindAllClicks1Click();
    editor.FindNextClick1Click();
    EXPECT_EQ(editor.CurrentClick, 0);
    // The selection reaches 33 samples to each side of the click, here 967 to 1033.
    EXPECT_EQ(Wave().SelStart, 1000 - 33);
    EXPECT_EQ(Wave().SelEnd, 1000 + 33);
    // The page is placed with the click at its middle: 1000 - 1000 gives 0 here, and the click at
    // 5000 gives 4000 below.
    EXPECT_EQ(Wave().PageStart, 0);
    editor.FindNextClick1Click();
    editor.FindNextClick1Click();
    EXPECT_EQ(Wave().PageStart, 4000);
    EXPECT_TRUE(ui.Messages.empty());
    // The fourth step goes past index 2, the last one. It warns and sets CurrentClick to -1, and
    // from there Previous starts again at the last click.
    editor.FindNextClick1Click();
    EXPECT_EQ(editor.CurrentClick, -1);
    EXPECT_EQ(ui.LastMessage(), "No more potential clicks");
    EXPECT_EQ(ui.Messages.back().Kind, MsgKind::Warning);
    editor.GotoPreviousClick1Click();
    EXPECT_EQ(editor.CurrentClick, 2);
    editor.RemoveCurrentClick1Click();
    EXPECT_EQ(Left(5000), 100);
    // Removing a single click makes an undo group of its own.
    EXPECT_EQ(Wave().UndoList.size(), 1u);
}

TEST_F(DeclickCommandsTest, GotoSpecificClickTakesOnlyNumbersOfTheList) {
    editor.FindAllClicks1Click();
    editor.CurrentClick = 1;
    const int32_t selStart = Wave().SelStart;
    // Click numbers count from 1. For a list of three, "4" is past the end, "0" is before the
    // start and "two" is no number, while "3" selects index 2.
    editor.ClickNumbers = {"4", "0", "two", "3"};
    editor.GotoSpecificClick1Click();
    EXPECT_EQ(ui.LastMessage(), "Invalid Click Number");
    editor.GotoSpecificClick1Click();
    EXPECT_EQ(ui.LastMessage(), "Invalid Click Number");
    editor.GotoSpecificClick1Click();
    EXPECT_EQ(ui.Messages.back().Kind, MsgKind::Error);
    EXPECT_EQ(ui.Messages.size(), 3u);
    // The refused entries must leave both the current click and the selection where they were.
    EXPECT_EQ(editor.CurrentClick, 1);
    EXPECT_EQ(Wave().SelStart, selStart);
    editor.GotoSpecificClick1Click();
    EXPECT_EQ(editor.CurrentClick, 2);
    EXPECT_EQ(Wave().SelStart, 5000 - 33);
    editor.GotoSpecificClick1Click(); // Cancel
    EXPECT_EQ(editor.CurrentClick, 2);
}

TEST_F(DeclickCommandsTest, ClickFilesRoundTripWithTheirDialogsAndQuestion) {
    editor.FindAllClicks1Click();
    const std::string file = dir / "rec.clk";
    ui.FileNames = {file};
    editor.SaveClicksinFile1Click();
    ASSERT_EQ(ui.Dialogs.size(), 1u);
    EXPECT_EQ(ui.Dialogs[0].Title, "Save Clicks");
    EXPECT_EQ(ui.Dialogs[0].Filter, "Click Files (*.clk) |*.clk|All Files (*.*)|*.*");
    EXPECT_EQ(ui.Dialogs[0].DefaultExt, "clk");
    EXPECT_EQ(ui.Dialogs[0].FileName, dir / "rec.clk"); // beside the recording
    // Three clicks in 18 bytes come to six bytes a click.
    EXPECT_EQ(test::ReadFile(file).size(), 18u);
    // A copy, because clearing the stored clicks below drops the list itself.
    const std::vector<Glitch> saved = editor.Clicks->Items;

    // Replacing an existing list asks first; Cancel keeps it.
    editor.ClearStoredClicks1Click();
    EXPECT_EQ(editor.Clicks, nullptr);
    // An empty list is not the same as none: once Clicks is set, loading asks its question even
    // though there is nothing in the list to lose.
    editor.Clicks = std::make_unique<GlitchList>();
    ui.Answers = {Answer::Cancel};
    editor.LoadClicksfromFile1Click();
    EXPECT_EQ(ui.Questions.back(), "Existing list of clicks will be lost; continue?");
    EXPECT_TRUE(editor.Clicks->Empty());
    ui.Answers = {Answer::Ok};
    ui.FileNames = {file};
    editor.LoadClicksfromFile1Click();
    EXPECT_EQ(ui.Dialogs.back().Title, "Load Clicks");
    EXPECT_EQ(ui.Dialogs.back().Filter, "Click Files (*.clk)|*.clk|All Files (*.*)|*.*");
    EXPECT_EQ(ui.Dialogs.back().FileName, dir / "rec.clk");
    EXPECT_EQ(editor.Clicks->Items, saved);
    EXPECT_EQ(editor.CurrentClick, -1);

    // A file that cannot be read is reported and the list stays.
    editor.CurrentClick = 0;
    editor.LoadClickFile(dir / "missing.clk");
    EXPECT_EQ(ui.Messages.back().Kind, MsgKind::Error);
    EXPECT_EQ(editor.Clicks->Items, saved);
    // The index was set to 0 before the failed load, so a reset to -1, as a successful load leaves
    // it, would show here.
    EXPECT_EQ(editor.CurrentClick, 0);
}

TEST_F(DeclickCommandsTest, OpeningAClickFileFromTheCommandLineLoadsIt) {
    GlitchList clicks;
    clicks.Add(42, 1, 1);
    ASSERT_TRUE(SaveClickFile(dir / "rec.clk", clicks));
    ScriptedEditor other;
    other.OpenCommandLine({dir / "rec.clk"});
    ASSERT_NE(other.Clicks, nullptr);
    EXPECT_EQ(other.Clicks->Items, clicks.Items);
    // Click positions belong to one recording, so opening a wave file drops the loaded list.
    other.OpenWaveFile(path);
    EXPECT_EQ(other.Clicks, nullptr);
}

TEST_F(DeclickCommandsTest, FindAndRemoveAllClicksRewritesTheFileAfterConfirmation) {
    // An overlay closed into an undo group counts as an unsaved change, and the command then
    // refuses to run.
    ASSERT_TRUE(Wave().Overlays.AddLine(10, 20, 0, 0, 0));
    Wave().CloseUndoGroup(1);
    editor.FindandRemoveAllClicks1Click();
    EXPECT_EQ(ui.LastMessage(), "This operation is not available when there are unsaved changes");
    // Takes the overlay back and empties both the undo and the redo list, so the next calls start
    // without pending changes.
    Wave().Undo();
    Wave().UndoList.clear();
    Wave().ClearRedo();

    ui.Answers = {Answer::No};
    editor.FindandRemoveAllClicks1Click();
    // After a No not even the search has run, so there is still no list.
    EXPECT_EQ(editor.Clicks, nullptr);
    ui.Answers = {Answer::Yes};
    editor.FindandRemoveAllClicks1Click();
    EXPECT_EQ(ui.LastMessage(), "3 Clicks Removed");
    ASSERT_NE(editor.Clicks, nullptr);
    // After the removal the list exists but is empty, unlike Find All Clicks, whose Remove button
    // leaves the found clicks listed.
    EXPECT_TRUE(editor.Clicks->Empty());
    EXPECT_TRUE(Wave().UndoList.empty());
    int16_t l, r;
    // FileOnly leaves the overlays out of the reading, so the value 100 in place of -9000 proves
    // that the repair is in the file itself.
    Wave().ReadSample(nullptr, 3000, FileOnly, l, r);
    EXPECT_EQ(r, 100);
}

// An interpolation over more than a second asks first; only Yes lets it
// replace the audio. Up to a second it runs at once.
TEST(InterpolateSelection, MoreThanASecondIsReplacedOnlyAfterAYes) {
    TempDir dir;
    ScriptedServices ui;
    const std::string path = dir / "long.wav";
    // Both channels repeat short steps, and one file serves all the cases, since the commands put
    // their result in overlays and nothing is saved.
    test::WriteWav(path,
                   test::MakeSamples(
                       300000, [](int i) { return i % 7 * 100; }, [](int i) { return -(i % 5) * 100; }));
    // First and Last are both part of the selection, so its length is Last - First + 1.
    struct Case {
        int32_t First, Last;
        std::deque<Answer> Answers;
        bool Asked, Replaced;
        void (Editor::*Command)();
    };
    // One second is 44100 samples. 1000 to 1000 + 44099 is exactly that and runs at once; one
    // sample more gives 44101 and asks. The last two cases span 220500 samples, five seconds.
    const std::vector<Case> cases = {
        {1000, 1000 + 44099, {}, false, true, &Editor::BezierInterpolateBoth1Click},
        {1000, 1000 + 44100, {Answer::No}, true, false, &Editor::BezierInterpolateBoth1Click},
        {1000, 1000 + 44100, {Answer::Yes}, true, true, &Editor::BezierLeft1Click},
        {0, 220499, {Answer::No}, true, false, &Editor::InterpLeftClick},
        {0, 220499, {Answer::Yes}, true, true, &Editor::InterpBothClick},
    };
    for (const Case& c : cases) {
        // A new editor for each case starts without overlays, so any overlay found afterwards
        // comes from this command.
        ScriptedEditor editor;
        ASSERT_TRUE(editor.OpenWaveFile(path));
        editor.CurrentWave->SelStart = c.First;
        editor.CurrentWave->SelEnd = c.Last;
        ui.Questions.clear();
        ui.Answers = c.Answers;
        (editor.*c.Command)();
        EXPECT_EQ(ui.Questions.size(), c.Asked ? 1u : 0u) << c.Last - c.First + 1;
        EXPECT_EQ(!editor.CurrentWave->Overlays.Empty(), c.Replaced) << c.Last - c.First + 1;
    }
    ASSERT_FALSE(ui.Questions.empty());
    // The question left over is that of the last case: 220500 / 44100 gives the 5.000 seconds in
    // the text.
    EXPECT_EQ(ui.Questions.back(), "Replace 220500 samples (0:05.000) with an interpolated curve?");
    // This test has no fixture, so it puts the global program state back itself.
    Prog = ProgramState{};
}

// The AR entries rebuild the inner samples of a hand-made selection of up to
// 8192 samples (here a flat 100 with a click) on the chosen channels, as one
// undo group; a longer selection is refused with a warning.
TEST_F(DeclickCommandsTest, ArInterpolateRebuildsTheSelectionOnTheChosenChannels) {
    // Left and Right tell which channels must come out repaired. A channel not chosen has to keep
    // its click.
    struct Case {
        int32_t First, Last;
        void (Editor::*Command)();
        bool Left, Right;
    };
    // The third selection, 990 to 3010, holds the left click at 1000 and the right one at 3000.
    // The last, 0 to 8192, is 8193 samples, one over the limit.
    const Case cases[] = {
        {990, 1010, &Editor::ARInterpolateLeft1Click, true, false},
        {2990, 3010, &Editor::ARInterpolateRight1Click, false, true},
        {990, 3010, &Editor::ARInterpolateBoth1Click, true, true},
        {0, 8192, &Editor::ARInterpolateBoth1Click, false, false},
    };
    for (const Case& c : cases) {
        ui.Messages.clear();
        Wave().SelStart = c.First;
        Wave().SelEnd = c.Last;
        (editor.*c.Command)();
        int16_t l, r;
        // (The click at 5000 in the model's context costs a little.)
        Wave().ReadSample(nullptr, 1000, AllOverlays, l, r);
        EXPECT_NEAR(l, c.Left ? 100 : 9000, 5) << c.First << ".." << c.Last;
        Wave().ReadSample(nullptr, 3000, AllOverlays, l, r);
        EXPECT_NEAR(r, c.Right ? 100 : -9000, 5) << c.First << ".." << c.Last;
        const bool changed = c.Left || c.Right;
        EXPECT_EQ(Wave().UndoList.size(), changed ? 1u : 0u);
        // All cases share one document, so a change is undone to bring the clicks back and to keep
        // the next count of undo groups at one.
        if (changed)
            Wave().Undo();
        else
            EXPECT_EQ(ui.LastMessage(), "AR Interpolate rebuilds at most 8192 samples");
    }
}

} // namespace
} // namespace vornel
