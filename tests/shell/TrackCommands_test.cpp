// The commands that take the cues to CD as the user runs them: Write and
// Read Cue Sheet with their dialogs and messages, a sheet named on the
// command line, and Split Tracks with its questions and the unsaved edits.
#include <gtest/gtest.h>

#include <filesystem>

#include "core/Globals.h"
#include "core/Settings.h"
#include "cues/Tracks.h"
#include "shell/Editor.h"
#include "support/ScriptedServices.h"
#include "support/Side.h"
#include "support/WavFixture.h"

#include "EditorFixture.h"

namespace vornel {
namespace {

using test::ScriptedServices;
using test::TempDir;

// An editor whose Existing Cue File and Find Track Gaps dialogs answer from a script.
class SheetEditor : public Editor {
public:
    ExistingCue AskExistingCueFile(const std::string& path) override {
        Asked.push_back(path);
        return Answer;
    }
    std::optional<GapParams> AskTrackGaps(const GapParams& params, int32_t margin) override {
        GapsShown.push_back({params, margin});
        return Gaps;
    }
    ExistingCue Answer = ExistingCue::Cancel;
    std::vector<std::string> Asked;
    std::optional<GapParams> Gaps; // the Find Track Gaps answer
    std::vector<std::pair<GapParams, int32_t>> GapsShown;
};

class TrackCommandsTest : public test::EditorTest<SheetEditor> {
protected:
    void SetUp() override {
        test::WriteWav(path, test::Ramp(n));
        ASSERT_TRUE(editor.OpenWaveFile(path));
    }
    std::string Text(const std::string& file) {
        const std::vector<uint8_t> b = test::ReadFile(file);
        return std::string(b.begin(), b.end());
    }

    const int n = 100000; // 170 frames and 40 samples
    std::string path = dir / "side.wav", sheet = dir / "side.cue";
};

TEST_F(TrackCommandsTest, WriteCueSheetCreatesAppendsOrLeavesTheSheet) {
    Wave().Cues = {{58800, true, false}};
    ui.FileNames = {sheet};
    editor.CreateDAOCueSheet1Click();
    ASSERT_EQ(ui.Dialogs.size(), 1u);
    EXPECT_EQ(ui.Dialogs[0].Title, "Write Cue Sheet");
    EXPECT_EQ(ui.Dialogs[0].Filter, "Cue Sheet Files (*.cue)|*.cue|All Files (*.*)|*.*");
    EXPECT_EQ(ui.Dialogs[0].DefaultExt, "cue");
    EXPECT_EQ(ui.Dialogs[0].FileName, sheet);
    EXPECT_FALSE(ui.Dialogs[0].AskOverwrite);
    EXPECT_TRUE(editor.Asked.empty()); // a new sheet needs no question
    EXPECT_EQ(ui.LastMessage(), "CDRWin Cue Sheet created");
    const std::string created = Text(sheet);
    EXPECT_NE(created.find("  TRACK 02 AUDIO\r\n    INDEX 01 00:01:25\r\n"), std::string::npos) << created;

    ui.FileNames = {sheet};
    editor.CreateDAOCueSheet1Click(); // Cancel in Existing Cue File
    EXPECT_EQ(editor.Asked, std::vector<std::string>{sheet});
    EXPECT_EQ(Text(sheet), created);

    editor.Answer = Editor::ExistingCue::Append;
    ui.FileNames = {sheet};
    editor.CreateDAOCueSheet1Click();
    EXPECT_EQ(ui.LastMessage(), "CDRWin Cue Sheet updated");
    EXPECT_EQ(Text(sheet).substr(0, created.size()), created);
    EXPECT_NE(Text(sheet).find("  TRACK 04 AUDIO"), std::string::npos);

    editor.Answer = Editor::ExistingCue::Overwrite;
    ui.FileNames = {sheet};
    editor.CreateDAOCueSheet1Click();
    EXPECT_EQ(ui.LastMessage(), "CDRWin Cue Sheet created");
    EXPECT_EQ(Text(sheet), created);
}

TEST_F(TrackCommandsTest, ReadCueSheetReplacesTheCuesAndOpensWithItsRecording) {
    Wave().Cues = {{588, false, false}, {58800, true, true}, {60000, false, false}};
    ui.FileNames = {sheet};
    editor.CreateDAOCueSheet1Click();
    Wave().Cues.clear();
    ui.FileNames = {sheet};
    const int before = ui.Invalidations;
    editor.ReadDAOCueSheet1Click();
    EXPECT_EQ(ui.Dialogs.back().Title, "Read Cue Sheet");
    EXPECT_EQ(ui.Dialogs.back().FileName, sheet);
    ASSERT_EQ(Wave().Cues.size(), 3u);
    EXPECT_EQ(Wave().Cues[2].Position, 59976); // the frame holding 60000
    EXPECT_TRUE(Wave().Cues[1].IndexZero);
    EXPECT_GT(ui.Invalidations, before);

    SheetEditor fresh;
    fresh.OpenCommandLine({dir / "side.CUE"});
    ASSERT_TRUE(fresh.HasDocument());
    EXPECT_EQ(fresh.CurrentWave->Cues.size(), 0u); // side.CUE is not side.cue
    std::filesystem::rename(sheet, dir / "side.CUE");
    fresh.OpenCommandLine({dir / "side.CUE"});
    EXPECT_EQ(fresh.CurrentWave->Cues.size(), 3u);
}

TEST_F(TrackCommandsTest, SplitTracksAsksAboutPaddingAndTakesTheUnsavedEdits) {
    Wave().Cues = {{588 * 50, true, false}, {588 * 60, false, false}, {588 * 100, true, false}};
    Wave().SelStart = 10;
    Wave().SelEnd = 19;
    editor.SilenceBtnClick(); // an unsaved edit in track 1
    ui.FileNames = {dir / "cut.wav"};
    ui.Answers = {Answer::Yes};
    editor.SplitTracks1Click();
    ASSERT_EQ(ui.Dialogs.size(), 1u);
    EXPECT_EQ(ui.Dialogs[0].Title, "Choose Base Filename for Track Splitting");
    EXPECT_EQ(ui.Dialogs[0].Filter, "Files (*.wav)|*.wav|All Files (*.*)|*.*");
    EXPECT_EQ(ui.Dialogs[0].FileName, path);
    EXPECT_FALSE(ui.Dialogs[0].AskOverwrite);
    EXPECT_EQ(ui.Questions,
              std::vector<std::string>{"WAV file is not an exact multiple of CD blocks.\rDo you "
                                       "want the last track padded with zeros?"});
    test::Samples ramp = test::Ramp(n);
    test::Samples first(ramp.begin(), ramp.begin() + 2 * 29400);
    std::fill(first.begin() + 20, first.begin() + 40, 0);
    EXPECT_EQ(test::ReadWavSamples(dir / "cut01.wav"), first);
    EXPECT_EQ(test::ReadWavSamples(dir / "cut02.wav").size(), 2u * 588 * 50);
    EXPECT_EQ(test::ReadWavSamples(dir / "cut03.wav").size(), 2u * (n - 58800 + 548)); // padded
    EXPECT_FALSE(std::filesystem::exists(dir / "cut04.wav"));
    EXPECT_FALSE(Wave().Overlays.Empty()); // the document keeps its edits

    ui.FileNames = {std::nullopt};
    ui.Questions.clear();
    editor.SplitTracks1Click(); // Cancel in the file dialog: no question, nothing written
    EXPECT_TRUE(ui.Questions.empty());
}

TEST_F(TrackCommandsTest, FindTrackGapsAddsATrackAtEachPauseAndSaysHowMany) {
    const test::SideSignal side = test::MakeSide(44100);
    test::WriteWav(path, side.samples);
    ASSERT_TRUE(editor.OpenWaveFile(path));
    Config.safetymargin = 100;
    const auto pauses = FindPauses(Wave(), 0, Wave().LastSample, {});
    ASSERT_TRUE(pauses && pauses->size() == 4);
    // A cue placed by hand in the frame the third track's cue would take.
    Wave().Cues = {{GapCuePosition((*pauses)[2], 100, 588) + 1, false, false}};
    editor.Gaps = GapParams{};
    editor.UpdateCommandState();
    editor.RunCommand(*editor.ItemIndex("FindTrackGaps1"));
    ASSERT_EQ(editor.GapsShown.size(), 1u);
    EXPECT_EQ(editor.GapsShown[0].first.LevelDb, -50);
    EXPECT_EQ(editor.GapsShown[0].first.PauseSeconds, 1.5);
    EXPECT_EQ(editor.GapsShown[0].second, 100);
    ASSERT_EQ(Wave().Cues.size(), 4u);
    for (size_t k = 0; k < 4; ++k) {
        EXPECT_EQ(Wave().Cues[k].StartsTrack && !Wave().Cues[k].IndexZero, k != 2) << k;
        EXPECT_LT(Wave().Cues[k].Position, side.trackStarts[k]) << k;
        EXPECT_GT(Wave().Cues[k].Position, side.trackStarts[k] - 4410 - 588 - 441) << k; // 100 ms before
    }
    EXPECT_EQ(editor.StatusNote,
              "Find Track Gaps: 3 track cue points added, 1 on a frame with a cue skipped");

    // The answers are kept for the next run; a selection holding one pause gives one track.
    Wave().Cues.clear();
    Wave().SelStart = side.trackStarts[0] + 44100;
    Wave().SelEnd = side.trackStarts[1] + 44100;
    editor.Gaps = GapParams{-40, 1};
    editor.RunCommand(*editor.ItemIndex("FindTrackGaps1"));
    EXPECT_EQ(Wave().Cues.size(), 1u);
    EXPECT_EQ(editor.StatusNote, "Find Track Gaps: 1 track cue point added");
    editor.Gaps.reset(); // Cancel: nothing found, nothing said
    editor.RunCommand(*editor.ItemIndex("FindTrackGaps1"));
    EXPECT_EQ(editor.GapsShown.back().first.LevelDb, -40);
    EXPECT_EQ(Wave().Cues.size(), 1u);
    EXPECT_EQ(editor.StatusNote, ""); // the next command clears the note
}

} // namespace
} // namespace vornel
