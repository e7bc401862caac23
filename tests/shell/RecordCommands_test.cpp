// Input (Record) New WAV File as the user drives it: the close question, the
// save dialog, the recording dialog (here the engine driven as the dialog
// would, from a WAV file played in as the sound card) and the new file
// opened with its markers.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <thread>

#include "audio/FileDevice.h"
#include "audio/Recorder.h"
#include "core/Globals.h"
#include "core/Settings.h"
#include "shell/Editor.h"
#include "support/ScriptedServices.h"
#include "support/WavFixture.h"

namespace vornel {
namespace {

namespace fs = std::filesystem;
using test::Samples;
using test::ScriptedServices;
using test::TempDir;

// A recording view that acts after each buffer the engine metered.
class ActingView : public RecordingView {
public:
    std::function<void()> AfterBuffer;
    void ShowMeter(int channel, int) override {
        if (channel == 1 && AfterBuffer) AfterBuffer();
    }
};

// An editor whose recording dialog runs the engine on the file device: it
// starts monitoring, then Script acts on the engine after each buffer.
class TestEditor : public Editor {
public:
    std::string Input;
    std::function<void(Recorder&)> Script;
    std::vector<std::string> Dialogs; // the files the dialog was shown for
    int32_t RateShown = 0;
    bool RecordingWhileShown = false;

    void ShowRecordingDialog(const std::string& path, std::vector<int32_t>& markers) override {
        Dialogs.push_back(path);
        RateShown = Prog.SampleRate;
        RecordingWhileShown = Recording;
        FileDevice device("", Input, true);
        ActingView view;
        Recorder engine(device, view, path, markers);
        view.AfterBuffer = [&] { Script(engine); };
        ASSERT_TRUE(engine.StartClick());
        const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (engine.InputRunning && std::chrono::steady_clock::now() < limit) {
            engine.Poll();
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
        ASSERT_FALSE(engine.InputRunning);
    }
};

class RecordCommandsTest : public ::testing::Test {
protected:
    void SetUp() override {
        Config.recdevno = 0;
        Config.recplaybuffs = 4;
        Config.recplaybps = 10;
        Config.markeroffset = 0;
        source = test::Ramp(4410 * 20);
        for (int i = 4410 * 5 + 7; i < 4410 * 5 + 12; ++i) source[2 * i] = 32767; // a clip of five
        test::WriteWav(dir / "in.wav", source);
        editor.Input = dir / "in.wav";
    }
    void TearDown() override {
        Prog = ProgramState{};
        Config = Settings{};
    }

    TempDir dir;
    ScriptedServices ui;
    TestEditor editor;
    Samples source;
    std::string out = dir / "new.wav";
};

// Monitored for two buffers, recorded until the eighth: the clip in the
// fifth buffer, then Space in the seventh (a quarter second back, so before
// the clip) become the new document's markers, sorted.
TEST_F(RecordCommandsTest, TheRecordingOpensWithItsMarkers) {
    Config.recordrate = 1;
    Config.markeroffset = 250;
    test::WriteWav(dir / "in.wav", source, {.Rate = 48000});
    ui.FileNames.push_back(out);
    editor.Script = [](Recorder& r) {
        if (r.BuffersDone == 2) r.StartClick();
        if (r.BuffersDone == 7) r.DropMarker();
        if (r.BuffersDone == 8) r.StopClick();
    };
    editor.Record1Click();

    ASSERT_EQ(ui.Dialogs.size(), 1u);
    EXPECT_EQ(ui.Dialogs[0].Title, "Record New WAV File");
    EXPECT_EQ(ui.Dialogs[0].Filter, WavFilter);
    EXPECT_EQ(ui.Dialogs[0].DefaultExt, "wav");
    EXPECT_TRUE(ui.Dialogs[0].AskOverwrite);
    EXPECT_EQ(editor.RateShown, 48000);
    EXPECT_TRUE(editor.RecordingWhileShown);
    EXPECT_FALSE(editor.Recording);

    ASSERT_TRUE(editor.HasDocument());
    EXPECT_EQ(editor.CurrentWave->FileName, out);
    EXPECT_EQ(editor.RecentFiles, std::vector<std::string>{out});
    const int b = 4800; // a buffer at 48 kHz
    EXPECT_EQ(editor.CurrentWave->NumSamples, 6 * b);
    EXPECT_EQ(test::ReadWavSamples(out), Samples(source.begin() + 2 * 2 * b, source.begin() + 2 * 8 * b));
    const int32_t clip = 4410 * 5 + 10 - 2 * b; // its fourth sample, in the new file
    EXPECT_EQ(editor.Markers, (std::vector<int32_t>{5 * b - 12000, clip}));
}

TEST_F(RecordCommandsTest, RefusingTheCloseQuestionKeepsTheDocument) {
    test::WriteWav(dir / "old.wav", test::Ramp(1000));
    ASSERT_TRUE(editor.OpenWaveFile(dir / "old.wav"));
    Prog.SaveEnabled = true; // an unsaved edit
    ui.Answers.push_back(Answer::Cancel);
    editor.Record1Click();
    EXPECT_TRUE(editor.HasDocument());
    EXPECT_TRUE(ui.Dialogs.empty());
    EXPECT_TRUE(editor.Dialogs.empty());
}

// The document is closed before the save dialog; cancelling it records nothing.
TEST_F(RecordCommandsTest, CancellingTheSaveDialogLeavesNoDocument) {
    test::WriteWav(dir / "old.wav", test::Ramp(1000));
    ASSERT_TRUE(editor.OpenWaveFile(dir / "old.wav"));
    editor.Markers = {5};
    editor.Record1Click();
    EXPECT_FALSE(editor.HasDocument());
    EXPECT_TRUE(editor.Markers.empty());
    EXPECT_TRUE(editor.Dialogs.empty());
}

// Cancel while monitoring writes nothing: a file that was there opens as it
// was, and without one there is no document.
TEST_F(RecordCommandsTest, CancelWhileMonitoringOpensOnlyAFileThatWasThere) {
    editor.Script = [](Recorder& r) {
        if (r.BuffersDone == 3) r.CancelClick();
    };
    ui.FileNames.push_back(out);
    editor.Record1Click();
    EXPECT_FALSE(fs::exists(out));
    EXPECT_FALSE(editor.HasDocument());
    EXPECT_TRUE(editor.RecentFiles.empty()) << "no file, no recent file";

    const Samples before = test::Ramp(2000);
    test::WriteWav(out, before);
    ui.FileNames.push_back(out);
    editor.Record1Click();
    ASSERT_TRUE(editor.HasDocument());
    EXPECT_EQ(test::ReadWavSamples(out), before);
    EXPECT_TRUE(editor.Markers.empty());
    EXPECT_EQ(editor.Dialogs.size(), 2u);
}

} // namespace
} // namespace vornel
