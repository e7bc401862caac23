// Save, Save As, Save Selected Samples and Truncate Extra Data as the user
// drives them: dialog answers come from the scripted services.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <optional>

#include "core/Globals.h"
#include "core/Settings.h"
#include "core/Writers.h"
#include "cues/Markerfile.h"
#include "repair/Clickfile.h"
#include "shell/Editor.h"
#include "shell/Setstore.h"
#include "support/ScriptedServices.h"
#include "support/WavFixture.h"

#include "EditorFixture.h"

namespace vornel {
namespace {

namespace fs = std::filesystem;
using test::ScriptedServices;
using test::TempDir;

// An editor whose "Confirm Truncation" dialog answers from the test.
class TestEditor : public Editor {
public:
    // The answer ConfirmTruncation gives: true lets the extra bytes be removed, false keeps them.
    bool RemoveThem = true;
    // One entry per question asked, holding the byte count and the first bytes shown, so a test
    // can also prove that no question came.
    std::vector<std::pair<uint32_t, std::vector<uint8_t>>> Truncations;
    bool ConfirmTruncation(uint32_t count, const std::vector<uint8_t>& firstBytes) override {
        Truncations.emplace_back(count, firstBytes);
        return RemoveThem;
    }
};

// Reads a little-endian 32-bit value at p; p + 3 must lie inside b, as nothing checks it. The top
// byte is made unsigned before its shift because a byte of 0x80 or more would not fit a signed int
// once moved up by 24 bits.
uint32_t Get32(const std::vector<uint8_t>& b, size_t p) {
    return b[p] | b[p + 1] << 8 | b[p + 2] << 16 | static_cast<uint32_t>(b[p + 3]) << 24;
}

// Each test starts with side1.wav open: 3000 stereo frames whose left sample i has the value i,
// which is why checks such as sample 350 being 350 show untouched audio.
class FileCommandsTest : public test::EditorTest<TestEditor> {
protected:
    void SetUp() override {
        original = test::WavBytes(test::Ramp(3000));
        path = dir / "side1.wav";
        test::WriteFile(path, original);
        ASSERT_TRUE(editor.OpenWaveFile(path));
        // Drops whatever opening the file reported, so the tests see only the messages of their
        // own commands.
        ui.Messages.clear();
    }
    // One editing action: a left silence over first..last.
    void Silence(int32_t first, int32_t last) {
        // The range is inclusive. Closing the group makes the overlay one undo step; a test that
        // calls AddLine alone leaves the undo list and the Save state as they were.
        Wave().Overlays.AddLine(first, last, 0, 0, 0);
        Wave().CloseUndoGroup(1);
    }
    // Sample i of a WAV file with a 44-byte header.
    static int16_t Left(const std::vector<uint8_t>& file, int32_t i) {
        // A frame is four bytes, left sample first: sample 150 sits at 44 + 600, bytes 644 and
        // 645. The cast restores the sign of negative samples.
        return static_cast<int16_t>(file[44 + 4 * i] | file[45 + 4 * i] << 8);
    }
    std::string path;
    std::vector<uint8_t> original;
};

TEST_F(FileCommandsTest, SaveWritesTheEditsAndDisablesSave) {
    Silence(100, 199);
    ASSERT_TRUE(Prog.SaveEnabled);
    editor.Save1Click();
    EXPECT_FALSE(Prog.SaveEnabled);
    // Once the edits are in the file the overlays must go, or they would be applied again on top
    // of the saved audio.
    EXPECT_TRUE(Wave().Overlays.Empty());
    EXPECT_EQ(Left(test::ReadFile(path), 150), 0);

    // With Save disabled the command writes nothing.
    Wave().Overlays.AddLine(300, 399, 0, 0, 0);
    // The overlay was added behind the editor's back, so SaveEnabled is still false. That flag,
    // and not the presence of overlays, decides whether SaveUpdates writes.
    EXPECT_FALSE(editor.SaveUpdates());
    EXPECT_EQ(Left(test::ReadFile(path), 350), 350);
}

TEST_F(FileCommandsTest, CancelledSaveKeepsSaveEnabled) {
    Silence(100, 199);
    // Makes the save stop as if the user had cancelled its progress display.
    ui.CancelAfterSteps = 0;
    editor.Save1Click();
    EXPECT_TRUE(Prog.SaveEnabled);
    EXPECT_EQ(Wave().Overlays.Count(), 1u);
    // The undo list is gone while the overlay stays, so an empty undo list does not mean that
    // there is nothing to save.
    EXPECT_TRUE(Wave().UndoList.empty());

    // The idle refresh keeps Save for the edits left over, Undo has nothing to take back.
    editor.UpdateCommandState();
    EXPECT_TRUE(editor.ItemEnabled(*editor.ItemIndex("Save1")));
    EXPECT_FALSE(editor.ItemEnabled(*editor.ItemIndex("Undo1")));

    // A direct overwrite would change the file under them.
    EXPECT_FALSE(editor.VerifyDirectOverwrite(false));
    EXPECT_EQ(ui.LastMessage(), "This operation is not available when there are unsaved changes");

    // A new edit taken back leaves them unsaved still; closing asks about them.
    Silence(300, 399);
    // Takes back only the silence over 300..399; the older one over 100..199 has no undo entry any
    // more and stays.
    editor.Undo1Click();
    editor.UpdateCommandState();
    EXPECT_TRUE(Prog.SaveEnabled);
    // Lifts the cancellation, so the save started by the closing question can run to its end.
    ui.CancelAfterSteps = -1;
    ui.Answers.push_back(Answer::Yes);
    EXPECT_TRUE(editor.FormClose());
    ASSERT_EQ(ui.Questions.size(), 1u);
    EXPECT_EQ(ui.Questions[0], "Save updates to " + path + "?");
    // The overlay left from the cancelled save reaches the file, the one taken back does not.
    EXPECT_EQ(Left(test::ReadFile(path), 150), 0);
    EXPECT_EQ(Left(test::ReadFile(path), 350), 350);
}

TEST_F(FileCommandsTest, SaveAsWithoutEditsCopiesTheFile) {
    const std::string copy = dir / "copy.wav";
    ui.FileNames.push_back(copy);
    editor.SaveAs1Click();

    ASSERT_EQ(ui.Dialogs.size(), 1u);
    EXPECT_EQ(ui.Dialogs[0].Title, "Save Entire WAV File");
    EXPECT_EQ(ui.Dialogs[0].Filter, "WAV Files (*.wav)|*.wav|All Files (*.*)|*.*");
    EXPECT_EQ(ui.Dialogs[0].DefaultExt, "wav");
    // The suggested name is the open file's with a 1 put before the extension, side1 becoming
    // side11, so accepting it does not name the open file.
    EXPECT_EQ(ui.Dialogs[0].FileName, dir / "side11.wav");
    EXPECT_EQ(test::ReadFile(copy), original);
    EXPECT_EQ(Wave().FileName, copy);
    EXPECT_EQ(editor.Caption, "Vornel - " + copy);
    EXPECT_EQ(editor.RecentFiles.front(), copy);
    EXPECT_FALSE(Prog.SaveEnabled);
    // Without edits there is only the copying pass; edits would add a second pass captioned "
    // Updating:".
    EXPECT_EQ(ui.Captions, std::vector<std::string>{" Writing:"});
}

TEST_F(FileCommandsTest, SaveAsWithEditsPutsThemIntoTheCopyOnly) {
    Silence(100, 199);
    const std::string copy = dir / "copy.wav";
    ui.FileNames.push_back(copy);
    editor.SaveAs1Click();

    // The edits go into the copy after it has been made, so the old file must keep every byte.
    EXPECT_EQ(test::ReadFile(path), original);
    const auto saved = test::ReadFile(copy);
    EXPECT_EQ(Left(saved, 150), 0);
    // Sample 200 is the first one after the inclusive range 100..199, which catches an edit
    // written one sample too far.
    EXPECT_EQ(Left(saved, 200), 200);
    EXPECT_FALSE(Prog.SaveEnabled);
    EXPECT_TRUE(Wave().Overlays.Empty());
    EXPECT_EQ(ui.Captions, (std::vector<std::string>{" Writing:", " Updating:"}));
}

TEST_F(FileCommandsTest, SaveAsOntoTheOpenFileIsRefused) {
    Silence(100, 199);
    // The second name spells the same file differently, so comparing the two names as plain text
    // would not be enough to refuse it.
    for (const std::string& name : {path, dir.Path() + "/./side1.wav"}) {
        ui.FileNames.push_back(name);
        editor.SaveAs1Click();
        EXPECT_EQ(ui.LastMessage(), "New file same as existing file!");
        EXPECT_EQ(ui.Messages.back().Kind, MsgKind::Error);
    }
    EXPECT_EQ(test::ReadFile(path), original);
    EXPECT_EQ(Wave().Overlays.Count(), 1u);
    EXPECT_EQ(editor.RecentFiles.size(), 1u);
}

TEST_F(FileCommandsTest, SaveAsCancelledInTheCopyKeepsTheDocument) {
    Silence(100, 199);
    const std::string copy = dir / "copy.wav";
    ui.FileNames.push_back(copy);
    // Stops the work during the first pass, when a partly written copy may already exist; it has
    // to be removed again.
    ui.CancelAfterSteps = 1;
    editor.SaveAs1Click();

    EXPECT_FALSE(fs::exists(copy));
    EXPECT_EQ(Wave().FileName, path);
    EXPECT_TRUE(Prog.SaveEnabled);
    EXPECT_EQ(Wave().Overlays.Count(), 1u);
    EXPECT_EQ(editor.RecentFiles, std::vector<std::string>{path});
}

// A copy that could not be made names no recent file: the document goes on
// as it was, edits and all.
TEST_F(FileCommandsTest, SaveAsThatFailsAddsNoRecentFile) {
    Silence(100, 199);
    // Three ways to fail: a folder that does not exist, a disk that takes nothing, and one that is
    // full after 5000 of the 12044 bytes (44 + 3000 * 4).
    const struct {
        std::string Target;
        int64_t Room; // bytes the disk takes, -1 for no limit
    } cases[] = {{dir.Path() + "/missing/copy.wav", -1}, {dir / "copy.wav", 0}, {dir / "copy.wav", 5000}};
    for (const auto& c : cases) {
        ui.Messages.clear();
        ui.FileNames.push_back(c.Target);
        {
            // The optional ends with this block, so the write limit covers only the command and is
            // gone before the checks; with Room at -1 no limit is set up at all.
            std::optional<test::FailingWrites> full;
            if (c.Room >= 0) full.emplace(c.Room);
            editor.SaveAs1Click();
        }
        ASSERT_FALSE(ui.Messages.empty()) << c.Target << " " << c.Room;
        EXPECT_EQ(ui.Messages.back().Kind, MsgKind::Error);
        EXPECT_FALSE(fs::exists(c.Target));
        EXPECT_EQ(editor.RecentFiles, std::vector<std::string>{path}) << c.Target << " " << c.Room;
        EXPECT_EQ(Wave().FileName, path);
        EXPECT_EQ(editor.Caption, "Vornel - " + path + " (44100 samp/sec)");
        EXPECT_TRUE(Prog.SaveEnabled);
    }
    // Only the open file is in the folder: neither a partial copy nor a temporary file was left by
    // any of the three failures.
    EXPECT_EQ(dir.Names(), std::vector<std::string>{"side1.wav"});
}

TEST_F(FileCommandsTest, SaveAsDialogCancelledDoesNothing) {
    // No file name has been queued, which the scripted dialog answers as Cancel.
    editor.SaveAs1Click();
    EXPECT_EQ(ui.Dialogs.size(), 1u);
    EXPECT_TRUE(ui.Captions.empty());
    EXPECT_EQ(editor.RecentFiles.size(), 1u);
}

// The saved file must hold what reading the document with its overlays gives, while the document
// itself and its unsaved state stay as they are.
TEST_F(FileCommandsTest, SaveSelectedWritesTheSelectionAsRead) {
    struct Case {
        const char* Name;
        int Overlays;
    };
    for (Case c : {Case{"one overlay", 1}, Case{"two overlays", 2}}) {
        SCOPED_TRACE(c.Name);
        Silence(1500, 1600);
        if (c.Overlays == 2) {
            // This overlay starts before the selection, so only its part from 1000 to 1100 may
            // appear, as frames 0 to 100 of the new file.
            Wave().Overlays.AddLine(900, 1100, 0, 7, 7);
            Wave().CloseUndoGroup(1);
        }
        Wave().SelStart = 1000;
        Wave().SelEnd = 1999;
        const std::string out = dir / (std::string("sel") + std::to_string(c.Overlays) + ".wav");
        ui.FileNames.push_back(out);
        editor.SaveSelectedSamples1Click();

        EXPECT_EQ(ui.Dialogs.back().Title, "Save Selected Samples in a WAV File");
        const auto b = test::ReadFile(out);
        // Samples 1000 to 1999 are 1000 frames because both ends count: 4000 data bytes plus the
        // 44-byte header. The data length is stored at offset 40.
        ASSERT_EQ(b.size(), 4044u);
        EXPECT_EQ(Get32(b, 40), 4000u);
        auto s = Wave().OpenStream();
        // Chosen around the overlay edges: the silence over 1500..1600 becomes frames 500..600, so
        // 499 and 601 lie just outside it, 100 ends the other overlay and 999 is the last frame.
        for (int32_t i : {0, 100, 499, 500, 600, 601, 999}) {
            int16_t l, r;
            Wave().ReadSample(s.get(), 1000 + i, AllOverlays, l, r);
            EXPECT_EQ(Left(b, i), l) << i;
        }
        EXPECT_EQ(Left(b, 550), 0);
        EXPECT_EQ(test::ReadFile(path), original); // the document is not changed
        EXPECT_TRUE(Prog.SaveEnabled);
        EXPECT_TRUE(ui.Messages.empty());
        // Both lists are emptied together, so the next case starts unedited and no undo entry
        // remains for an overlay that is gone.
        Wave().Overlays.Clear();
        Wave().UndoList.clear();
    }
}

TEST_F(FileCommandsTest, SaveSelectedNeedsASelectionAndANewName) {
    // Equal ends count as no selection here, and the command gives up before it shows a dialog.
    Wave().SelStart = Wave().SelEnd = 10;
    editor.SaveSelectedSamples1Click();
    EXPECT_TRUE(ui.Dialogs.empty());

    // Now there is a selection, so the dialog appears and the check of the chosen name is what
    // refuses.
    Wave().SelEnd = 20;
    ui.FileNames.push_back(path);
    editor.SaveSelectedSamples1Click();
    EXPECT_EQ(ui.LastMessage(), "New file same as existing file!");
    EXPECT_EQ(test::ReadFile(path), original);
}

TEST_F(FileCommandsTest, TruncateRemovesThreeSpuriousBytes) {
    test::WavLayout layout;
    layout.Trailer = {'L', 'I', 'S'};
    test::WriteWav(path, test::Ramp(3000), layout);
    // The RIFF length of a clean file, which is its size less 8: 12036. With the three extra bytes
    // the file has r + 11 = 12047 bytes, after truncation r + 8 = 12044.
    const uint32_t r = 3000 * 4 + 44 - 8;

    // Declining must leave the file alone and say nothing; the same file then serves for the
    // accepted run.
    editor.RemoveThem = false;
    editor.TruncateExtraData1Click();
    ASSERT_EQ(editor.Truncations.size(), 1u);
    EXPECT_EQ(editor.Truncations[0].first, 3u);
    EXPECT_EQ(editor.Truncations[0].second, layout.Trailer);
    EXPECT_EQ(test::ReadFile(path).size(), r + 11);
    EXPECT_TRUE(ui.Messages.empty());

    editor.RemoveThem = true;
    editor.TruncateExtraData1Click();
    const auto b = test::ReadFile(path);
    EXPECT_EQ(b.size(), r + 8);
    // Offset 4 holds the RIFF length, which has to match the shortened file.
    EXPECT_EQ(Get32(b, 4), r);
    EXPECT_EQ(ui.LastMessage(), "3 spurious bytes removed");
    EXPECT_EQ(ui.Messages.back().Kind, MsgKind::Information);

    editor.TruncateExtraData1Click();
    EXPECT_EQ(ui.LastMessage(), "File has no spurious bytes");
    EXPECT_EQ(ui.Messages.back().Kind, MsgKind::Information);
    // Still two: a file without extra bytes is reported without asking.
    EXPECT_EQ(editor.Truncations.size(), 2u);
}

TEST_F(FileCommandsTest, AFullDiskFailsEveryWriteAndLeavesTheOldFiles) {
    Silence(100, 199);
    // Filler that stands for an earlier version of each output file, so a half-written replacement
    // would show.
    const std::vector<uint8_t> old(64, 'o');
    const std::string copy = dir / "copy.wav", part = dir / "part.wav", clk = dir / "c.clk",
                      mkr = dir / "m.mkr", settings = dir / "VORNEL.DAT";
    for (const std::string& f : {copy, part, clk, mkr, settings}) test::WriteFile(f, old);
    Wave().SelStart = 10;
    Wave().SelEnd = 2000;
    GlitchList clicks;
    for (int i = 0; i < 10; ++i) clicks.Add(5 * i, 1, 0);
    IniFile ini(settings);
    // Long enough that the settings text cannot fit into the 30 bytes allowed in the second round.
    ini.WriteString("S", "k", std::string(100, 'v'));
    struct Case {
        std::string Name, Target;
        std::function<void()> Run;
        // The usual start of the message; Save As alone replaces it, as its copying step words the
        // failure differently.
        std::string Failure = "Failed to write to ";
    };
    const std::vector<Case> cases = {
        {"Save", path, [&] { editor.Save1Click(); }},
        {"Save As", copy,
         [&] {
             ui.FileNames.push_back(copy);
             editor.SaveAs1Click();
         },
         "Failed to write file "},
        {"Save Selected Samples", part,
         [&] {
             ui.FileNames.push_back(part);
             editor.SaveSelectedSamples1Click();
         }},
        {"click file", clk, [&] { EXPECT_FALSE(SaveClickFile(clk, clicks)); }},
        {"marker file", mkr, [&] { EXPECT_FALSE(SaveMarkerFile(mkr, std::vector<int32_t>(10, 7))); }},
        {"settings", settings, [&] { EXPECT_FALSE(SaveSettings(ini)); }},
    };
    // With 0 the first byte already fails; with 30 the write breaks off midway, for the WAV files
    // still inside the 44-byte header.
    for (int64_t room : {0, 30}) {
        for (const Case& c : cases) {
            ui.Messages.clear();
            {
                const test::FailingWrites full(room);
                c.Run();
            }
            ASSERT_FALSE(ui.Messages.empty()) << c.Name << " " << room;
            EXPECT_EQ(ui.Messages[0].Text, c.Failure + c.Target) << c.Name << " " << room;
            EXPECT_EQ(ui.Messages[0].Kind, MsgKind::Error);
            // Save targets the open recording, which never held the filler; the save at the end of
            // the test covers it instead.
            if (c.Target != path) {
                EXPECT_EQ(test::ReadFile(c.Target), old) << c.Name;
            }
        }
        EXPECT_TRUE(Prog.SaveEnabled); // the edit is still to be saved
        EXPECT_EQ(Wave().FileName, path);
    }
    // No temporary file may remain beside the targets after the twelve failed writes.
    EXPECT_EQ(dir.Names(), (std::vector<std::string>{"VORNEL.DAT", "c.clk", "copy.wav", "m.mkr", "part.wav",
                                                     "side1.wav"}));
    // With the limit gone the same edit still saves, so the failed attempts lost nothing.
    editor.Save1Click();
    EXPECT_EQ(Left(test::ReadFile(path), 150), 0);
}

TEST_F(FileCommandsTest, NoOutputMayBeTheOpenFile) {
    // Clicks, markers and a selection give every command below something to write, so each gets as
    // far as its file dialog.
    editor.Clicks = std::make_unique<GlitchList>();
    editor.Clicks->Add(5, 1, 0);
    editor.Markers = {1, 2};
    Wave().SelStart = 10;
    Wave().SelEnd = 20;
    // The link has a different name but leads to the open file, so the refusal must follow links
    // and not just compare paths.
    fs::create_symlink(path, dir / "link.wav");
    const std::string refused =
        "Cannot write to " + (dir / "link.wav") + ": it is the file being worked on (" + path + ")";
    // The click and marker commands name both paths in their refusal; the two WAV commands use the
    // short text.
    const std::vector<std::pair<std::function<void()>, std::string>> commands = {
        {[&] { editor.SaveClicksinFile1Click(); }, refused},
        {[&] { editor.SaveMarkersinFile1Click(); }, refused},
        {[&] { editor.SaveSelectedSamples1Click(); }, "New file same as existing file!"},
        {[&] { editor.SaveAs1Click(); }, "New file same as existing file!"},
    };
    for (const auto& [run, message] : commands) {
        ui.FileNames.push_back(dir / "link.wav");
        run();
        EXPECT_EQ(ui.LastMessage(), message);
        EXPECT_EQ(test::ReadFile(path), original);
    }
}

TEST_F(FileCommandsTest, TruncateOnAFullDiskSaysSo) {
    test::WavLayout layout;
    layout.Trailer = {'L', 'I', 'S'};
    test::WriteWav(path, test::Ramp(3000), layout);
    // RemoveThem is true by default, so the command passes the question and fails only when it
    // writes.
    const test::FailingWrites full(0);
    editor.TruncateExtraData1Click();
    EXPECT_EQ(ui.LastMessage(), "Failed to write to " + path);
    EXPECT_EQ(ui.Messages.back().Kind, MsgKind::Error);
}

TEST_F(FileCommandsTest, TruncateOnAMissingFileBeeps) {
    // The file disappears while the document is open; the command has to notice this before it
    // asks anything.
    fs::remove(path);
    editor.TruncateExtraData1Click();
    EXPECT_EQ(ui.Beeps, 1);
    EXPECT_TRUE(editor.Truncations.empty());
}

} // namespace
} // namespace vornel
