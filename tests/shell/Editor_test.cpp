// Start-up, opening, the save question and the direct-overwrite check.
#include <gtest/gtest.h>

#include <filesystem>

#include "core/Globals.h"
#include "core/Settings.h"
#include "shell/Editor.h"
#include "support/ScriptedServices.h"
#include "support/WavFixture.h"

namespace vornel {
namespace {

// The question texts are compared whole with what the editor asked, so the carriage returns and
// the punctuation count too.
const char* const MarksQuestion =
    "There are sections marked for deletion and/or silences marked for insertion;\r"
    "if you proceed they will be lost.\rDo you wish to proceed?";
const char* const NoteCarefully =
    "NOTE CAREFULLY: This operation will overwrite the original file on disk and CANNOT be undone. Proceed?";
const char* const WholeFileQuestion = "This operation would normally be applied to the entire file;\r"
                                      "are you sure you wish to apply it to this selection?";

// Records the window hooks and the files the command line hands to the loaders.
class RecordingEditor : public Editor {
public:
    // Entries are a word for the loader followed by the path, in the order of the calls. The
    // overrides read nothing, so the companion files need not exist.
    std::vector<std::string> loaded;
    // The last entry is the state the panel was left in, which is what the tests look at.
    std::vector<bool> statusPanel;
    void LoadMarkerFile(const std::string& path) override { loaded.push_back("markers " + path); }
    void ReadCueSheet(const std::string& path) override { loaded.push_back("cues " + path); }
    void LoadClickFile(const std::string& path) override { loaded.push_back("clicks " + path); }
    void ShowStatusPanel(bool visible) override { statusPanel.push_back(visible); }
};

// Each test gets a new editor and folder, and the files are written by the test itself, so no test
// relies on another's leftovers.
class EditorTest : public ::testing::Test {
protected:
    void TearDown() override {
        // Prog and Config are globals that outlive the fixture. Without the reset a test that
        // changes them would alter the start of the next one.
        Prog = ProgramState();
        Config = Settings();
    }
    // The file holds samples 0 to 999. The name may contain a subfolder, which the test has to
    // create first.
    std::string Wav(const std::string& name, uint32_t rate = 44100) {
        test::WavLayout layout;
        layout.Rate = rate;
        test::WriteWav(dir / name, test::Ramp(1000), layout);
        return dir / name;
    }
    // Opens a file and makes one recorded edit.
    void OpenAndEdit() {
        // A failed open leaves this helper at once, so the lines below do not touch a missing
        // document.
        ASSERT_TRUE(editor.OpenWaveFile(Wav("a.wav")));
        // The line runs from 0 to 0, so it silences samples 10 to 20 of the left channel.
        ASSERT_TRUE(editor.CurrentWave->Overlays.AddLine(10, 20, 0, 0, 0));
        // Closing the group makes the line one step for Undo.
        editor.CurrentWave->CloseUndoGroup(1);
    }

    // Members are destroyed in reverse order, so the editor goes first, while the folder and the
    // scripted services still exist.
    test::ScriptedServices ui;
    test::TempDir dir;
    RecordingEditor editor;
};

TEST_F(EditorTest, CommandLineParametersJoinWithSingleBlanks) {
    std::filesystem::create_directory(dir / "My Music");
    const std::string path = Wav("My Music/side1.wav");
    // A path with a blank and no quotes arrives as two parameters. Joined by one blank they give
    // "My Music/side1.wav" below the test's folder again.
    editor.FormCreate({dir / "My", "Music/side1.wav"});
    ASSERT_TRUE(editor.HasDocument());
    EXPECT_EQ(editor.CurrentWave->FileName, path);
    EXPECT_TRUE(ui.Messages.empty());
}

TEST_F(EditorTest, CompanionFilesOpenTheirWavFileFirst) {
    const std::string wav = Wav("take1.wav");
    // The extensions are written in different cases, so they have to be matched without regard to
    // case.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"take1.mkr", "markers "}, {"take1.Cue", "cues "}, {"take1.CLK", "clicks "}};
    for (const auto& [name, loader] : cases) {
        // A new editor for each case keeps the list of loaded files to the one entry compared
        // below.
        RecordingEditor fresh;
        fresh.FormCreate({dir / name});
        ASSERT_TRUE(fresh.HasDocument()) << name;
        EXPECT_EQ(fresh.CurrentWave->FileName, wav);
        EXPECT_EQ(fresh.loaded, std::vector<std::string>{loader + (dir / name)});
    }
}

TEST_F(EditorTest, CompanionFileWithoutItsWavFileLoadsNothing) {
    editor.FormCreate({dir / "gone.mkr"});
    EXPECT_FALSE(editor.HasDocument());
    EXPECT_TRUE(editor.loaded.empty());
    // The message names the WAV file derived from the parameter, not the marker file that was
    // given.
    EXPECT_EQ(ui.LastMessage(), "Failed to open file " + (dir / "gone.wav"));
}

TEST_F(EditorTest, MissingFileLeavesAnEmptyWindow) {
    editor.FormCreate({dir / "missing.wav"});
    EXPECT_FALSE(editor.HasDocument());
    ASSERT_EQ(ui.Messages.size(), 1u);
    EXPECT_EQ(ui.Messages[0].Text, "Failed to open file " + (dir / "missing.wav"));
    EXPECT_EQ(ui.Messages[0].Kind, MsgKind::Error);
    EXPECT_EQ(editor.Caption, "Vornel");
    EXPECT_EQ(editor.statusPanel.back(), false);
    // A path enters the recent files only when its file was opened.
    EXPECT_TRUE(editor.RecentFiles.empty());
}

TEST_F(EditorTest, FormCreateSetsTheStartingState) {
    // These values all differ from the starting ones, so the checks below can only pass if
    // FormCreate sets them itself.
    Prog.SampleRate = 48000;
    Prog.UseFrames = true;
    Prog.SaveEnabled = true;
    Prog.RefreshHeld = Prog.RefreshPending = true;
    editor.FormCreate({});
    EXPECT_EQ(Prog.SampleRate, 44100);
    EXPECT_EQ(Prog.CompatSearchRange, 4410);
    EXPECT_FALSE(Prog.UseFrames);
    EXPECT_FALSE(editor.Checked("FrameOpt"));
    EXPECT_FALSE(Prog.SaveEnabled);
    EXPECT_FALSE(Prog.RefreshHeld || Prog.RefreshPending);
    EXPECT_FALSE(editor.ProgramDir.empty());
    EXPECT_EQ(editor.ProgramDir.back(), '/');
    EXPECT_FALSE(editor.HasDocument());
}

TEST_F(EditorTest, CaptionNamesPathAndRate) {
    const std::string path = Wav("b.wav", 48000);
    ASSERT_TRUE(editor.OpenWaveFile(path));
    EXPECT_EQ(editor.Caption, "Vornel - " + path + " (48000 samp/sec)");
    EXPECT_EQ(editor.RecentFiles.front(), path);
    // The panel is shown once a file is open; after a failed open at start-up it is hidden.
    EXPECT_EQ(editor.statusPanel.back(), true);
}

TEST_F(EditorTest, OpenSelectSelectsTheWholeFile) {
    Config.openselect = true;
    ASSERT_TRUE(editor.OpenWaveFile(Wav("a.wav")));
    EXPECT_EQ(editor.CurrentWave->SelStart, 0);
    // The selection includes its last sample, so 1000 samples end at 999.
    EXPECT_EQ(editor.CurrentWave->SelEnd, 999);
}

TEST_F(EditorTest, OpeningEmptiesTheMarkers) {
    editor.Markers = {1, 2};
    editor.OpenWaveFile(Wav("a.wav"));
    EXPECT_TRUE(editor.Markers.empty());
}

TEST_F(EditorTest, QuerySaveWithNothingUnsavedAsksNothing) {
    // The first call has no document at all, the second one without edits. Both must answer true,
    // as that is what lets the caller go on.
    EXPECT_TRUE(editor.QuerySave());
    ASSERT_TRUE(editor.OpenWaveFile(Wav("a.wav")));
    EXPECT_TRUE(editor.QuerySave());
    EXPECT_TRUE(ui.Questions.empty());
}

// QuerySave asks about the marks first and about saving second. A No to the first or a Cancel to
// the second returns false, and the caller must then keep the document.
TEST_F(EditorTest, NoToTheMarksQuestionStopsBeforeTheSaveQuestion) {
    OpenAndEdit();
    editor.CurrentWave->Insertions.push_back({5, 10});
    ui.Answers = {Answer::No};
    EXPECT_FALSE(editor.QuerySave());
    // The whole list is compared, which shows that the save question was not asked after the No.
    EXPECT_EQ(ui.Questions, std::vector<std::string>{MarksQuestion});
    ui.Answers = {Answer::Yes, Answer::Cancel};
    EXPECT_FALSE(editor.QuerySave());
    EXPECT_EQ(ui.Questions.back(), "Save updates to " + editor.CurrentWave->FileName + "?");
}

TEST_F(EditorTest, NoToTheSaveQuestionDropsTheEdits) {
    OpenAndEdit();
    editor.CurrentWave->Undo();
    editor.CurrentWave->Redo();
    // The single edit now waits in the redo list, so the test also shows that No empties that
    // list.
    editor.CurrentWave->Undo();
    // Turned on by hand, so that the false expected below has to come from QuerySave.
    Prog.SaveEnabled = true;
    ui.Answers = {Answer::No};
    EXPECT_TRUE(editor.QuerySave());
    const WaveFile& w = *editor.CurrentWave;
    EXPECT_FALSE(Prog.SaveEnabled);
    EXPECT_TRUE(w.Overlays.Empty());
    EXPECT_TRUE(w.UndoList.empty());
    EXPECT_TRUE(w.RedoList.empty());
}

TEST_F(EditorTest, NoThenCancelledOpenKeepsTheDocumentWithoutEdits) {
    OpenAndEdit();
    ui.Answers = {Answer::No};
    // No file name is scripted, so the dialog ends as if cancelled. The edits were dropped before
    // it opened and do not come back.
    editor.OpenBtnClick();
    ASSERT_EQ(ui.Dialogs.size(), 1u);
    EXPECT_EQ(ui.Dialogs[0].Title, "Open WAV File");
    EXPECT_EQ(ui.Dialogs[0].DefaultExt, "wav");
    EXPECT_EQ(ui.Dialogs[0].Filter, WavFilter);
    ASSERT_TRUE(editor.HasDocument());
    // The menu items take their enabled state from this call, so it comes before they are
    // examined.
    editor.UpdateCommandState();
    EXPECT_TRUE(editor.CurrentWave->Overlays.Empty());
    for (const char* name : {"Save1", "Undo1", "Redo1"})
        EXPECT_FALSE(editor.ItemEnabled(*editor.ItemIndex(name)));
}

TEST_F(EditorTest, YesSavesTheEditsIntoTheFile) {
    OpenAndEdit();
    ui.Answers = {Answer::Yes};
    EXPECT_TRUE(editor.QuerySave());
    EXPECT_FALSE(Prog.SaveEnabled);
    const std::vector<uint8_t> bytes = test::ReadFile(dir / "a.wav");
    // The header takes 44 bytes and each sample 4, two for the left and two for the right. Sample
    // 15 starts at 44 + 60 = 104, in the middle of the silenced stretch.
    const size_t sample15 = 44 + 4 * 15;
    EXPECT_EQ(bytes[sample15] | bytes[sample15 + 1] << 8, 0) << "the line from 0 to 0 is in the file";
}

TEST_F(EditorTest, FailedSaveKeepsTheDocumentOpen) {
    OpenAndEdit();
    // With the file gone the save has nothing to write into. QuerySave must then return false and
    // keep the edits, since they exist nowhere else.
    std::filesystem::remove(dir / "a.wav");
    ui.Answers = {Answer::Yes};
    EXPECT_FALSE(editor.QuerySave());
    EXPECT_TRUE(Prog.SaveEnabled);
    EXPECT_FALSE(editor.CurrentWave->Overlays.Empty());
}

TEST_F(EditorTest, OpeningReplacesTheDocumentOnlyWhenQuerySaveAllows) {
    OpenAndEdit();
    const std::string other = Wav("other.wav");
    ui.Answers = {Answer::Cancel};
    // The name stays queued through the cancelled attempt, where no dialog opens, and is used by
    // the second one.
    ui.FileNames = {other};
    editor.OpenBtnClick();
    EXPECT_TRUE(ui.Dialogs.empty());
    EXPECT_EQ(editor.CurrentWave->FileName, dir / "a.wav");
    ui.Answers = {Answer::No};
    editor.OpenBtnClick();
    EXPECT_EQ(editor.CurrentWave->FileName, other);
}

TEST_F(EditorTest, RecentFileEntriesOpenAfterTheSaveQuestion) {
    const std::string first = Wav("first.wav");
    ASSERT_TRUE(editor.OpenWaveFile(first));
    // The list counts from 0 with the newest first, so entry 1 is first.wav. A cancelled open
    // leaves the order as it was, which is why the second call can use the same index.
    OpenAndEdit(); // a.wav is now the newest entry, first.wav the second
    ui.Answers = {Answer::Cancel};
    editor.OpenRecentFile(1);
    EXPECT_EQ(editor.CurrentWave->FileName, dir / "a.wav");
    ui.Answers = {Answer::No};
    editor.OpenRecentFile(1);
    EXPECT_EQ(editor.CurrentWave->FileName, first);
    EXPECT_EQ(editor.RecentFiles.front(), first);
    // An index beyond the list is ignored and the document stays.
    editor.OpenRecentFile(5); // no such entry
    EXPECT_EQ(editor.CurrentWave->FileName, first);
}

TEST_F(EditorTest, VerifyDirectOverwriteOnTheWholeFileAsksOnlyTheNote) {
    ASSERT_TRUE(editor.OpenWaveFile(Wav("a.wav")));
    editor.CurrentWave->SelStart = 0;
    editor.CurrentWave->SelEnd = editor.CurrentWave->LastSample;
    ui.Answers = {Answer::Yes};
    EXPECT_TRUE(editor.VerifyDirectOverwrite(true));
    EXPECT_EQ(ui.Questions, std::vector<std::string>{NoteCarefully});
    // Without the whole-file flag the note is still asked, and a No to it refuses the operation.
    ui.Answers = {Answer::No};
    EXPECT_FALSE(editor.VerifyDirectOverwrite(false));
}

TEST_F(EditorTest, VerifyDirectOverwriteOnPartOfTheFileAsksFirst) {
    ASSERT_TRUE(editor.OpenWaveFile(Wav("a.wav")));
    struct Case {
        int32_t start, end;
        bool whole;
        std::vector<Answer> answers;
        std::vector<std::string> questions;
        bool result;
    };
    // The first question comes only when the operation is meant for the whole file and the
    // selection does not cover it. No selection, given as -1, counts as such a case, and a No ends
    // the questions at once.
    const Case cases[] = {
        {10, 20, true, {Answer::Yes, Answer::Yes}, {WholeFileQuestion, NoteCarefully}, true},
        {10, 20, true, {Answer::No}, {WholeFileQuestion}, false},
        {-1, -1, true, {Answer::Yes, Answer::No}, {WholeFileQuestion, NoteCarefully}, false},
        {10, 20, false, {Answer::Yes}, {NoteCarefully}, true},
    };
    for (const Case& c : cases) {
        editor.CurrentWave->SelStart = c.start;
        editor.CurrentWave->SelEnd = c.end;
        ui.Questions.clear();
        // Assigning replaces the whole queue, so an answer left over from one case cannot serve
        // the next.
        ui.Answers.assign(c.answers.begin(), c.answers.end());
        EXPECT_EQ(editor.VerifyDirectOverwrite(c.whole), c.result);
        EXPECT_EQ(ui.Questions, c.questions);
    }
}

TEST_F(EditorTest, VerifyDirectOverwriteRefusesUnsavedChanges) {
    OpenAndEdit();
    // Two Yes answers stand ready, so the refusal cannot come from an answer, and the empty list
    // of questions shows that it comes before any is asked.
    ui.Answers = {Answer::Yes, Answer::Yes};
    EXPECT_FALSE(editor.VerifyDirectOverwrite(true));
    EXPECT_TRUE(ui.Questions.empty());
    EXPECT_EQ(ui.LastMessage(), "This operation is not available when there are unsaved changes");
    EXPECT_EQ(ui.Messages.back().Kind, MsgKind::Error);
}

TEST_F(EditorTest, UndoAndRedoKeepSaveInStep) {
    OpenAndEdit();
    // The only edit is undone, so nothing is left to save; Redo brings the edit and the need to
    // save back.
    editor.Undo1Click();
    EXPECT_FALSE(Prog.SaveEnabled);
    editor.Redo1Click();
    EXPECT_TRUE(Prog.SaveEnabled);
}

TEST_F(EditorTest, HeldRefreshesRepaintOnceAtTheEnd) {
    // While this is set RefreshDisplay only notes that a repaint is due. ReleaseRefresh then makes
    // one repaint out of the ten requests.
    Prog.RefreshHeld = true;
    for (int i = 0; i < 10; ++i) RefreshDisplay();
    EXPECT_EQ(ui.Invalidations, 0);
    ReleaseRefresh();
    EXPECT_EQ(ui.Invalidations, 1);
}

TEST_F(EditorTest, RecentFilesKeepNineWithTheNewestFirst) {
    for (int i = 1; i <= 9; ++i) editor.AddRecentFile("/m/f" + std::to_string(i));
    // The tenth path pushes out the oldest, f1. Adding f8 again then moves it to the front instead
    // of listing it twice, so the count stays nine and nothing else drops out.
    editor.AddRecentFile("/m/f10");
    EXPECT_EQ(editor.RecentFiles, (std::vector<std::string>{"/m/f10", "/m/f9", "/m/f8", "/m/f7", "/m/f6",
                                                            "/m/f5", "/m/f4", "/m/f3", "/m/f2"}));
    editor.AddRecentFile("/m/f8");
    EXPECT_EQ(editor.RecentFiles, (std::vector<std::string>{"/m/f8", "/m/f10", "/m/f9", "/m/f7", "/m/f6",
                                                            "/m/f5", "/m/f4", "/m/f3", "/m/f2"}));
    // The path is the last of a full list here, and it must move to the front without pushing
    // another out.
    editor.AddRecentFile("/m/f2");
    EXPECT_EQ(editor.RecentFiles.front(), "/m/f2");
    EXPECT_EQ(editor.RecentFiles.size(), 9u);
}

// A file named relative to the folder the program started in is kept by its
// absolute path: the recent entry opens it from anywhere.
TEST_F(EditorTest, AFileOpenedByARelativeNameIsKeptByItsAbsolutePath) {
    const std::string path = Wav("side1.wav");
    std::filesystem::create_directory(dir / "other");
    const std::filesystem::path before = std::filesystem::current_path();
    // From this folder "../side1.wav" leads to the file, and the ".." must be resolved for the
    // name to equal the path written above.
    std::filesystem::current_path(dir / "other");
    editor.FormCreate({"../side1.wav"});
    // From the root the relative name would lead elsewhere, so opening the entry later works only
    // with the absolute path.
    std::filesystem::current_path("/");
    ASSERT_TRUE(editor.HasDocument());
    EXPECT_EQ(editor.CurrentWave->FileName, path);
    EXPECT_EQ(editor.Caption, "Vornel - " + path + " (44100 samp/sec)");
    ASSERT_FALSE(editor.RecentFiles.empty());
    EXPECT_EQ(editor.RecentFiles.front(), path);
    // The document is removed, so the one found below must come from the recent entry.
    editor.CurrentWave.reset();
    editor.OpenRecentFile(0);
    // The working folder belongs to the whole process, so it is put back for the tests that
    // follow.
    std::filesystem::current_path(before);
    ASSERT_TRUE(editor.HasDocument());
    EXPECT_EQ(editor.CurrentWave->FileName, path);
    EXPECT_TRUE(ui.Messages.empty());
}

} // namespace
} // namespace vornel
