// The commands that reshape the sound as the user drives them from the
// menus: Smooth Abrasion, the fades and Replace From File...; Normalise,
// Compress and Equalise with undo and direct, and their answers to the
// direct-overwrite questions.
#include <gtest/gtest.h>

#include <deque>

#include "core/Globals.h"
#include "core/Settings.h"
#include "shell/Editor.h"
#include "support/ScriptedServices.h"
#include "support/WavFixture.h"

#include "EditorFixture.h"

namespace vornel {
namespace {

using test::ScriptedServices;

// Stands in for the user at the replacement dialog and collects the status notes so that tests can
// compare them.
class ScriptedEditor : public Editor {
public:
    std::optional<ReplaceAnswer> AskReplacement(int32_t startAt) override {
        // The offered start is recorded before the queue is examined, so a call without a prepared
        // reply still shows up. An empty queue acts as Cancel.
        StartsOffered.push_back(startAt);
        if (Replies.empty()) return std::nullopt;
        auto reply = Replies.front();
        Replies.pop_front();
        return reply;
    }
    void ShowStatusNote(const std::string& text) override { Notes.push_back(text); }

    std::deque<ReplaceAnswer> Replies;
    std::vector<int32_t> StartsOffered;
    std::vector<std::string> Notes;
};

class ShapeCommandsTest : public test::EditorTest<ScriptedEditor> {
protected:
    // The left lane rises by 100 a sample with 1000 added on odd samples, so sample 15 is 2500
    // between 1400 and 1600. That jaggedness gives smoothing something to change. Samples 10 to 19
    // are selected, both ends included.
    void SetUp() override {
        test::WriteWav(
            path, test::MakeSamples(
                      100, [](int i) { return 100 * i + i % 2 * 1000; }, [](int i) { return -100 * i; }));
        ASSERT_TRUE(editor.OpenWaveFile(path));
        Select(10, 19);
        ui.Messages.clear();
    }
    // Runs a menu command by its item name, as a menu choice does.
    void Run(const std::string& name) {
        // Refreshes the command states first, so the command runs against the present document and
        // selection. The name must exist, as the index is dereferenced unchecked.
        editor.UpdateCommandState();
        editor.RunCommand(*editor.ItemIndex(name));
    }

    std::string path = dir / "side.wav";
};

// Sample 15 lies inside the selection, so a fade from either end changes it. The undo must empty
// the list, because the next command in the loop expects to start from the same sound and a count
// of zero.
TEST_F(ShapeCommandsTest, EachCommandUndoesAsOneStep) {
    for (const char* name :
         {"SmoothSelection1", "FadeIn1", "FadeOut1", "Normalize1", "Compress1", "EqualiseWithUndo1"}) {
        const int16_t before = Read(15, 0);
        Run(name);
        EXPECT_NE(Read(15, 0), before) << name;
        ASSERT_EQ(Wave().UndoList.size(), 1u) << name;
        EXPECT_TRUE(Prog.SaveEnabled);
        Run("Undo1");
        EXPECT_EQ(Read(15, 0), before) << name;
        EXPECT_TRUE(Wave().UndoList.empty());
    }
}

TEST_F(ShapeCommandsTest, NormalisingSilenceSaysWhyInTheStatusLine) {
    test::WriteWav(path, test::MakeSamples(100, test::Level(0), test::Level(0)));
    ASSERT_TRUE(editor.OpenWaveFile(path));
    Select(0, 99);
    Run("Normalize1");
    EXPECT_EQ(editor.Notes,
              (std::vector<std::string>{" Selection is digital silence: nothing to normalise"}));
    EXPECT_TRUE(Wave().UndoList.empty());
}

// The direct forms ask first, whole-file question included, then write the file.
TEST_F(ShapeCommandsTest, DirectOverwritesAskThenWriteTheFile) {
    for (const char* name :
         {"NormalizedirectOverwrite1", "CompressDirectOverwrite1", "EqualiseDirectOverwrite1"}) {
        // Read again for each command, since the one before has already changed the file on disk.
        const std::vector<int16_t> before = test::ReadWavSamples(path);
        ui.Answers = {Answer::Yes, Answer::No}; // apply to the selection, but do not overwrite
        Run(name);
        EXPECT_EQ(test::ReadWavSamples(path), before) << name;
        ui.Answers = {Answer::Yes, Answer::Yes};
        Prog.EditLeft = false;
        Run(name);
        const std::vector<int16_t> after = test::ReadWavSamples(path);
        // The samples are interleaved, left then right, so index 30 is the left value of sample 15
        // and index 31 the right one.
        EXPECT_EQ(after[2 * 15], before[2 * 15]) << name; // "Edit Left" off
        EXPECT_NE(after[2 * 15 + 1], before[2 * 15 + 1]) << name;
        EXPECT_EQ(after[2 * 20 + 1], before[2 * 20 + 1]) << name; // outside the selection
        // The result is now in the file itself, so no overlay may remain on top of it, and Reread
        // is set for the document.
        EXPECT_TRUE(Wave().Overlays.Empty());
        EXPECT_TRUE(Wave().Reread);
        Prog.EditLeft = true;
        ASSERT_EQ(ui.Questions.size() % 2, 0u);
    }
    // Three commands, each run twice with two questions a run, make 12.
    EXPECT_EQ(ui.Questions.size(), 12u);
}

TEST_F(ShapeCommandsTest, ReplaceFromFileCopiesFromTheStartTyped) {
    const std::string other = dir / "other.wav";
    test::WriteWav(other, test::MakeSamples(
                              50, [](int i) { return 7000 + i; }, test::Level(-7)));
    struct Case {
        Editor::ReplaceAnswer Reply;
        int32_t Copied; // from sample 10
        std::string Message;
    };
    // The start counts from 1, so "3" means index 2 and the first value copied is 7002. With true
    // the count comes from the ten selected samples, and with false it is the typed number. A
    // start of 0 copies nothing and gives no message.
    const std::vector<Case> cases = {
        {{"3", true, ""}, 10, ""},
        {{"3", false, "4"}, 4, ""},
        {{"x3", true, ""}, 0, "Start at Sample: is not a whole number"},
        {{"3", false, ""}, 0, "Replace No. of Samples: is not a whole number"},
        {{"0", true, ""}, 0, ""},
    };
    for (const Case& c : cases) {
        // Restores the target, because a successful case has overwritten samples 10 onwards on
        // disk.
        test::WriteWav(path, test::MakeSamples(
                                 100, [](int i) { return 100 * i; }, test::Level(0)));
        ui.Answers = {Answer::Yes};
        ui.FileNames = {other};
        editor.Replies = {c.Reply};
        ui.Messages.clear();
        Run("ReplaceFromFile1");
        // The selection begins at index 10 and is offered to the user counted from 1, as 11.
        EXPECT_EQ(editor.StartsOffered.back(), 11);
        EXPECT_EQ(ui.LastMessage(), c.Message) << c.Reply.StartAt;
        const std::vector<int16_t> after = test::ReadWavSamples(path);
        for (int i = 0; i < 100; ++i) {
            const bool copied = i >= 10 && i < 10 + c.Copied;
            ASSERT_EQ(after[2 * i], copied ? 7000 + 2 + i - 10 : 100 * i) << c.Reply.StartAt << " " << i;
        }
    }
    EXPECT_EQ(ui.Dialogs.back().Title, "Open WAV File");
    EXPECT_TRUE(Wave().UndoList.empty());
}

TEST_F(ShapeCommandsTest, ReplaceFromFileIsRefusedWithUnsavedChangesOrAnotherRate) {
    Run("FadeIn1");
    editor.ReplaceFromFile1Click();
    EXPECT_EQ(ui.LastMessage(), "This operation is not available when there are unsaved changes");
    // Removes the unsaved change, so the second refusal can be due to the sample rate alone.
    Run("Undo1");
    const std::string other = dir / "other.wav";
    test::WavLayout layout;
    layout.Rate = 48000;
    test::WriteWav(other, test::MakeSamples(50, test::Level(1), test::Level(1)), layout);
    ui.Answers = {Answer::Yes};
    ui.FileNames = {other};
    Run("ReplaceFromFile1");
    EXPECT_EQ(ui.LastMessage(), other + " is not a 44.1kHz 16bit stereo WAV file");
    // Both refusals come before the dialog that asks for the start.
    EXPECT_TRUE(editor.StartsOffered.empty());
}

} // namespace
} // namespace vornel
