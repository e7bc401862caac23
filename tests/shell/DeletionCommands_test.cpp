// The Edit menu's deletion and insertion commands and Execute
// Deletions/Insertions as the user drives them.
#include <gtest/gtest.h>

#include <deque>

#include "core/Globals.h"
#include "core/Settings.h"
#include "repair/Glitch.h"
#include "shell/Editor.h"
#include "support/ScriptedServices.h"
#include "support/WavFixture.h"

#include "EditorFixture.h"

namespace vornel {
namespace {

class LengthEditor : public Editor {
public:
    // Each entry is one showing of the dialog, and a nullopt entry is a Cancel. An empty queue
    // cancels as well.
    std::deque<std::optional<InsertLengthAnswer>> Answers;
    std::optional<InsertLengthAnswer> AskInsertLength() override {
        if (Answers.empty()) return std::nullopt;
        auto a = Answers.front();
        Answers.pop_front();
        return a;
    }
};

class DeletionCommandsTest : public test::EditorTest<LengthEditor> {
protected:
    void SetUp() override {
        path = dir / "side.wav";
        test::WriteWav(path, test::Ramp(44100));
        ASSERT_TRUE(editor.OpenWaveFile(path));
        // Starts the message list empty, so that a test can count just the messages of its own
        // commands.
        ui.Messages.clear();
    }
    std::string path;
};

TEST_F(DeletionCommandsTest, MarksAreAddedAndClearedWithinTheSelection) {
    Select(100, 199);
    editor.MarkforDeletion1Click();
    Select(1000, 2000);
    editor.MarkforDeletion1Click();
    // 100 to 199 lies wholly within 50 to 1500 and is cleared. 1000 to 2000 reaches past the end
    // of the selection and stays.
    Select(50, 1500);
    editor.ClearDeletionMarks1Click(); // only the mark wholly inside
    ASSERT_EQ(Wave().Deletions.size(), 1u);
    EXPECT_EQ(Wave().Deletions[0].Start, 1000);

    // The flag tells how the text is read: with true "0:01.000" is a time and gives 44100 samples,
    // with false "250" is a sample count. "25x" is refused with a message and nullopt is a Cancel,
    // so four runs add two marks.
    editor.Answers = {Editor::InsertLengthAnswer{"0:01.000", true}, Editor::InsertLengthAnswer{"250", false},
                      Editor::InsertLengthAnswer{"25x", false}, std::nullopt};
    Select(300, 400);
    for (int i = 0; i < 4; ++i) editor.InsertSilence1Click();
    ASSERT_EQ(Wave().Insertions.size(), 2u);
    EXPECT_EQ(Wave().Insertions[0].Length, 44100);
    EXPECT_EQ(Wave().Insertions[1].Length, 250);
    EXPECT_EQ(ui.LastMessage(), "'25x' is not a valid integer value");
    // Both insertions sit at 300, the start of the earlier selection. A selection from 301 misses
    // them by one sample, and one of just 300 to 300 removes both.
    Select(301, 5000);
    editor.RemoveSilenceClick();
    EXPECT_EQ(Wave().Insertions.size(), 2u);
    Select(300, 300);
    editor.RemoveSilenceClick();
    EXPECT_TRUE(Wave().Insertions.empty());
}

TEST_F(DeletionCommandsTest, ExecuteReopensTheRebuiltFileWithTheMarksMoved) {
    // Cuts 100 samples, and ten samples of silence go in at 50. A position from 50 to 99 therefore
    // moves up by 10, and one after 199 moves down by 90.
    Select(100, 199);
    editor.MarkforDeletion1Click();
    Wave().AddInsertionMark(50, 10);
    Wave().Cues = {{1176, true, false}};
    editor.Markers = {40, 150, 300};
    editor.Clicks = std::make_unique<GlitchList>();
    editor.Clicks->Add(150, 1, 1);
    editor.Clicks->Add(300, 0, 0);

    editor.ExecuteDeletions1Click();
    ASSERT_TRUE(editor.CurrentWave);
    EXPECT_EQ(Wave().NumSamples, 44100 - 100 + 10);
    EXPECT_TRUE(Wave().Deletions.empty());
    EXPECT_TRUE(Wave().Insertions.empty());
    // 40 lies before both marks and stays, 150 is inside the cut and is dropped, and 300 becomes
    // 300 + 10 - 100 = 210.
    EXPECT_EQ(editor.Markers, (std::vector<int32_t>{40, 210}));
    ASSERT_EQ(Wave().Cues.size(), 1u);
    EXPECT_EQ(Wave().Cues[0].Position, 1176); // 1086 rounded up to two frames
    ASSERT_TRUE(editor.Clicks);
    // Unlike a marker, a click inside the cut is kept: 150 moves to 109, the new place of old
    // sample 99, the last one before the cut.
    EXPECT_EQ(editor.Clicks->Items, (std::vector<Glitch>{{109, 1, 1}, {210, 0, 0}}));
    const test::Samples s = test::ReadWavSamples(path);
    // The samples are interleaved, so index 2 * n is the left sample of frame n. The silence fills
    // 50 to 59.
    EXPECT_EQ(s[2 * 55], 0);    // inside the silence
    EXPECT_EQ(s[2 * 70], 60);   // sample 60 of the ramp
    EXPECT_EQ(s[2 * 210], 300); // sample 300 of the ramp
    // Only the recording may be left in the directory: the temporary file of the rebuild must be
    // gone.
    EXPECT_EQ(dir.Names(), std::vector<std::string>{"side.wav"});
}

TEST_F(DeletionCommandsTest, UnsavedChangesStopTheRebuild) {
    Select(100, 199);
    editor.MarkforDeletion1Click();
    // This overlay, closed into an undo group, is the unsaved change that blocks the command.
    Wave().Overlays.AddLine(10, 20, 0, 0, 0);
    Wave().CloseUndoGroup(1);
    const auto before = test::ReadFile(path);
    editor.ExecuteDeletions1Click();
    EXPECT_EQ(ui.LastMessage(), "This operation is not available when there are unsaved changes");
    EXPECT_EQ(test::ReadFile(path), before);
    EXPECT_EQ(Wave().Deletions.size(), 1u);
}

TEST_F(DeletionCommandsTest, DeletingEverySampleIsRefusedAndTheFileKept) {
    // Two marks that meet at 20000 and 20001 cover all 44100 samples together, though neither does
    // so alone.
    Select(0, 20000);
    editor.MarkforDeletion1Click();
    Select(20001, 44099);
    editor.MarkforDeletion1Click();
    const auto before = test::ReadFile(path);
    editor.ExecuteDeletions1Click();
    ASSERT_EQ(ui.Messages.size(), 1u);
    EXPECT_EQ(ui.Messages[0].Text,
              "Every sample is marked for deletion: the file would be left with no samples");
    EXPECT_EQ(ui.Messages[0].Kind, MsgKind::Warning);
    EXPECT_EQ(test::ReadFile(path), before);
    ASSERT_TRUE(editor.CurrentWave);
    EXPECT_EQ(Wave().NumSamples, 44100);
    EXPECT_EQ(Wave().Deletions.size(), 2u);
    EXPECT_EQ(dir.Names(), std::vector<std::string>{"side.wav"});
}

TEST_F(DeletionCommandsTest, TheTemporaryFileGoesIntoTmpdirWhenSet) {
    test::TempDir other;
    Config.tmpdir = other.Path();
    Select(0, 99);
    editor.MarkforDeletion1Click();
    editor.ExecuteDeletions1Click();
    EXPECT_EQ(Wave().NumSamples, 44000);
    EXPECT_TRUE(other.Names().empty());
    // A directory that does not exist makes the rebuild fail with its name in the message, which
    // shows that tmpdir is where the temporary file is created.
    Config.tmpdir = other / "missing";
    Select(0, 99);
    editor.MarkforDeletion1Click();
    editor.ExecuteDeletions1Click();
    EXPECT_EQ(ui.LastMessage(), "Failed to create a temporary file in directory " + (other / "missing"));
    EXPECT_EQ(Wave().Deletions.size(), 1u); // the marks stay for another try
}

} // namespace
} // namespace vornel
