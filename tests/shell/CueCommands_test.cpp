// The commands of the Cue Points and Markers menus as the user runs them:
// placing, deleting and visiting cues, visiting and clearing markers, and
// marker files.
#include <gtest/gtest.h>

#include <deque>
#include <filesystem>

#include "core/Globals.h"
#include "core/Settings.h"
#include "shell/Editor.h"
#include "shell/Setstore.h"
#include "support/ScriptedServices.h"
#include "support/WavFixture.h"

#include "EditorFixture.h"

namespace vornel {
namespace {

using test::ScriptedServices;
using test::TempDir;

const char* const Taken = "A cue point already exists on this frame";

// An editor whose cue dialogs answer from scripts and note what they were shown.
class CueEditor : public Editor {
public:
    std::optional<AddCueChoice> AskAddCue(int32_t margin) override {
        Margins.push_back(margin);
        return Next(AddCues);
    }
    std::optional<GotoCueChoice> AskGotoCue(const std::vector<std::string>& lines) override {
        Lines = lines;
        return Next(GotoCues);
    }
    template <class T> static std::optional<T> Next(std::deque<std::optional<T>>& answers) {
        if (answers.empty()) return std::nullopt;
        auto answer = answers.front();
        answers.pop_front();
        return answer;
    }

    std::deque<std::optional<AddCueChoice>> AddCues;
    std::deque<std::optional<GotoCueChoice>> GotoCues;
    std::vector<int32_t> Margins;
    std::vector<std::string> Lines;
};

class CueCommandsTest : public test::EditorTest<CueEditor> {
protected:
    void SetUp() override {
        test::WriteWav(path, test::Ramp(300000));
        ASSERT_TRUE(editor.OpenWaveFile(path));
    }
    // Add Cue Point at a selection start with one dialog answer.
    void AddAt(int32_t selStart, CueKind kind, int32_t margin = 200, bool setStart = true) {
        Wave().SelStart = selStart;
        editor.AddCues.push_back(Editor::AddCueChoice{kind, margin, setStart});
        editor.AddCue1Click();
        editor.AddCues.clear(); // an answer the dialog never asked for is dropped
    }
    std::vector<int32_t> Positions() {
        std::vector<int32_t> p;
        for (const Cue& c : Wave().Cues) p.push_back(c.Position);
        return p;
    }

    std::string path = dir / "side.wav";
};

TEST_F(CueCommandsTest, AddCuePointRoundsUpToAFrameAndTakesTheMargin) {
    struct Case {
        int32_t selStart;
        CueKind kind;
        int32_t margin;
        int32_t position;
    } cases[] = {
        {1000, CueKind::TrackIndex1, 200, 1176}, // two frames
        {88200, CueKind::NewTrack, 200, 79380},  // 135 frames
        {88200, CueKind::NewTrack, 150, 81585},  // off a frame boundary
        {5000, CueKind::NewTrack, 200, 0},       // the margin is longer than the time before it
    };
    for (const Case& c : cases) {
        Wave().Cues.clear();
        AddAt(c.selStart, c.kind, c.margin);
        ASSERT_EQ(Positions(), std::vector<int32_t>{c.position}) << c.selStart << " " << c.margin;
        EXPECT_EQ(Wave().SelStart, c.position);
    }
    EXPECT_TRUE(ui.Messages.empty());
}

TEST_F(CueCommandsTest, ANewMarginIsStoredInTheSettingsAtOnce) {
    AddAt(88200, CueKind::NewTrack, 150);
    EXPECT_EQ(Config.safetymargin, 150);
    Settings stored;
    ReadOptionsFrom(OpenSettings(), stored);
    EXPECT_EQ(stored.safetymargin, 150);
    AddAt(200000, CueKind::Index, 150);
    EXPECT_EQ(editor.Margins, (std::vector<int32_t>{200, 150})); // the dialog starts with the stored margin
}

TEST_F(CueCommandsTest, ATakenFrameWarnsAndAddsNothing) {
    AddAt(1000, CueKind::TrackIndex1);
    AddAt(600, CueKind::Index); // rounds to the same frame: no dialog is shown
    EXPECT_EQ(editor.Margins.size(), 1u);
    EXPECT_EQ(ui.LastMessage(), Taken);
    // The margin moves a new track onto a taken position.
    AddAt(88200, CueKind::TrackIndex1);
    AddAt(88200 + 8820, CueKind::NewTrack);
    EXPECT_EQ(ui.Messages.size(), 2u);
    EXPECT_EQ(Positions(), (std::vector<int32_t>{1176, 88200}));
    // Cancel adds nothing either.
    Wave().SelStart = 150000;
    editor.AddCue1Click();
    EXPECT_EQ(Wave().Cues.size(), 2u);
}

TEST_F(CueCommandsTest, KindsNumberingAndStartMark) {
    AddAt(10000, CueKind::TrackIndex1);
    AddAt(20000, CueKind::Index, 200, false);
    EXPECT_EQ(Wave().SelStart, 20000); // "Set Start Mark" off leaves the mark alone
    AddAt(30000, CueKind::TrackIndex0);
    AddAt(40000, CueKind::Index);
    EXPECT_EQ(Wave().SelStart, 40572); // 40000 rounded up
    EXPECT_EQ(Positions(), (std::vector<int32_t>{10584, 20580, 30576, 40572}));
    Wave().PageLength = 44100;
    editor.GotoCues.push_back(Editor::GotoCueChoice{2, true});
    editor.GotoCuePoint1Click();
    EXPECT_EQ(editor.Lines, (std::vector<std::string>{" track 2, index 1 ", " track 2, index 2 ",
                                                      " track 3, index 0 ", " track 3, index 1 "}));
    EXPECT_EQ(Wave().SelStart, 30576);
}

TEST_F(CueCommandsTest, GotoCuePointPutsTheCueThreeQuartersAcross) {
    Wave().Cues = {{100000, true, false}, {2000, false, false}};
    Wave().PageLength = 44100;
    editor.GotoCues.push_back(Editor::GotoCueChoice{0, false});
    editor.GotoCuePoint1Click();
    EXPECT_EQ(Wave().PageStart, 66925);
    EXPECT_EQ(Wave().SelStart, -1); // "Set Start Mark" was off
    editor.GotoCues.push_back(Editor::GotoCueChoice{1, true});
    editor.GotoCuePoint1Click();
    EXPECT_EQ(Wave().PageStart, 0);
    EXPECT_EQ(Wave().SelStart, 2000);
}

TEST_F(CueCommandsTest, DeleteCuePointsInTheSelection) {
    Wave().Cues = {{588, true, false}, {1176, false, false}, {1764, true, true}, {2352, false, false}};
    Wave().SelStart = 1176;
    Wave().SelEnd = 1764;
    editor.RemoveDAOCuePoints1Click();
    EXPECT_EQ(Positions(), (std::vector<int32_t>{588, 2352}));
}

TEST_F(CueCommandsTest, GotoMarkersWalksTheListAndBeepsPastTheEnd) {
    editor.Markers = {50000, 120000};
    Wave().PageLength = 40000;
    editor.GotoFirstMarker1Click();
    EXPECT_EQ(Wave().PageStart, 40000);
    editor.GotoNextMarker1Click();
    EXPECT_EQ(Wave().PageStart, 110000);
    editor.GotoNextMarker1Click();
    editor.GotoNextMarker1Click();
    EXPECT_EQ(ui.Beeps, 2);
    EXPECT_EQ(Wave().PageStart, 110000);
    editor.GotoFirstMarker1Click();
    EXPECT_EQ(Wave().PageStart, 40000);
    EXPECT_EQ(ui.Beeps, 2);
}

TEST_F(CueCommandsTest, ClearMarkers) {
    editor.Markers = {10, 20, 30, 40};
    Wave().SelStart = 20;
    Wave().SelEnd = 30;
    editor.ClearPlaybackMarkers1Click();
    EXPECT_EQ(editor.Markers, (std::vector<int32_t>{10, 40}));
    editor.ClearAllMarkers1Click();
    EXPECT_TRUE(editor.Markers.empty());
}

TEST_F(CueCommandsTest, MarkerFilesRoundTripAndLoadSorted) {
    editor.Markers = {300, 100, 200};
    ui.FileNames.push_back(dir / "side.mkr");
    editor.SaveMarkersinFile1Click();
    EXPECT_EQ(ui.Dialogs.back().Title, "Save Markers");
    EXPECT_EQ(ui.Dialogs.back().FileName, dir / "side.mkr");
    EXPECT_TRUE(ui.Dialogs.back().AskOverwrite);
    EXPECT_EQ(test::ReadFile(dir / "side.mkr").size(), 12u);

    // Loading over existing markers asks first; Cancel keeps them.
    editor.Markers = {7};
    ui.Answers.push_back(Answer::Cancel);
    editor.LoadMarkersfromFile1Click();
    EXPECT_EQ(ui.Questions.back(), "Existing markers will be lost; continue?");
    EXPECT_EQ(editor.Markers, std::vector<int32_t>{7});
    ui.Answers.push_back(Answer::Ok);
    ui.FileNames.push_back(dir / "side.mkr");
    editor.LoadMarkersfromFile1Click();
    EXPECT_EQ(ui.Dialogs.back().Title, "Read Markers");
    EXPECT_EQ(editor.Markers, (std::vector<int32_t>{100, 200, 300}));

    // A file that cannot be opened leaves the list as it was.
    editor.LoadMarkerFile(dir / "missing.mkr");
    EXPECT_EQ(editor.Markers, (std::vector<int32_t>{100, 200, 300}));
    EXPECT_EQ(ui.LastMessage(), "Failed to open file " + (dir / "missing.mkr"));
}

TEST_F(CueCommandsTest, TheCommandLineOpensAMarkerFileBesideItsRecording) {
    test::WriteFile(dir / "side.mkr", {0x10, 0x27, 0, 0, 0xE8, 0x03, 0, 0}); // 10000, 1000
    CueEditor other;
    other.OpenCommandLine({dir / "side.mkr"});
    ASSERT_TRUE(other.HasDocument());
    EXPECT_EQ(other.Markers, (std::vector<int32_t>{1000, 10000}));
}

} // namespace
} // namespace vornel
