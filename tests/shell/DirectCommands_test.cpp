// The direct commands on a file that cannot be written: after the overwrite
// question is answered Yes they say why, and the document stays as it was.
#include <gtest/gtest.h>

#include <cstdio>
#include <sys/stat.h>
#include <unistd.h>

#include "core/Globals.h"
#include "core/Settings.h"
#include "shell/Editor.h"
#include "support/ScriptedServices.h"
#include "support/WavFixture.h"

namespace vornel {
namespace {

TEST(DirectCommands, AFileThatCannotBeWrittenIsReportedAfterTheQuestion) {
    struct Case {
        const char* Name;
        void (Editor::*Command)();
    };
    // Each of these commands asks before it overwrites the recording and then writes straight into
    // the file.
    const Case cases[] = {
        {"Compress", &Editor::CompressDirectOverwrite1Click},
        {"Equalise", &Editor::EqualiseDirectOverwrite1Click},
        {"Find and Remove All Clicks", &Editor::FindandRemoveAllClicks1Click},
    };
    // Root writes into a read-only file all the same: there only the file gone is tried.
    for (const bool gone : {false, true}) {
        if (!gone && geteuid() == 0) continue;
        for (const Case& c : cases) {
            // Each case gets its own directory and recording, because the one before was deleted
            // or made read-only.
            test::TempDir dir;
            const std::string path = dir / "side.wav";
            test::WriteWav(path, test::MakeSamples(
                                     3000, [](int i) { return i == 1000 ? 9000 : 100; }, test::Level(100)));
            const auto before = test::ReadFile(path);
            test::ScriptedServices ui;
            Editor editor;
            ASSERT_TRUE(editor.OpenWaveFile(path));
            editor.CurrentWave->SelStart = 0;
            editor.CurrentWave->SelEnd = editor.CurrentWave->LastSample;
            // The file is removed or locked only after it has been opened, so that the failure
            // comes from the command and not from OpenWaveFile.
            if (gone)
                std::remove(path.c_str());
            else
                ::chmod(path.c_str(), 0444);
            ui.Messages.clear();
            ui.Answers = {Answer::Yes};
            (editor.*c.Command)();
            // One question and then one error: the user is asked first, and the failure to open
            // for writing shows up only after the Yes.
            EXPECT_EQ(ui.Questions.size(), 1u) << c.Name;
            ASSERT_EQ(ui.Messages.size(), 1u) << c.Name << ": " << ui.LastMessage();
            EXPECT_EQ(ui.Messages[0].Text, "Failed to open file " + path + " for reading and writing")
                << c.Name;
            EXPECT_EQ(ui.Messages[0].Kind, MsgKind::Error) << c.Name;
            ASSERT_TRUE(editor.CurrentWave) << c.Name;
            EXPECT_EQ(editor.CurrentWave->FileName, path);
            EXPECT_TRUE(editor.CurrentWave->UndoList.empty()) << c.Name;
            // The failed Find and Remove must not leave a click list behind either.
            EXPECT_EQ(editor.Clicks, nullptr) << c.Name;
            // With the file gone there are no bytes to compare.
            if (!gone) {
                EXPECT_EQ(test::ReadFile(path), before) << c.Name;
            }
            // The program state and the settings are global, so they are reset before the next
            // case builds its editor.
            Prog = ProgramState{};
            Config = Settings{};
        }
    }
}

} // namespace
} // namespace vornel
