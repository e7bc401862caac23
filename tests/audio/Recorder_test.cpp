// The recording engine driven through the file device playing a WAV file in
// as the sound card: what reaches the file and its header, pause and resume,
// time limits, markers at clips and by hand, the meters, a full disk, and the
// endings where the device cannot start or falls silent.
#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <functional>
#include <sys/resource.h>
#include <thread>

#include "audio/FileDevice.h"
#include "audio/NullDevice.h"
#include "audio/Recorder.h"
#include "core/Globals.h"
#include "core/Settings.h"
#include "support/ScriptedServices.h"
#include "support/WavFixture.h"

using namespace vornel;
using namespace vornel::test;

namespace {

// What the engine showed, and an action after every buffer it metered.
class WatchedView : public RecordingView {
public:
    bool Meters = true, Counter = true;
    int Lit[2] = {0, 0};
    bool Lamp[2] = {false, false};
    std::string Peak[2];
    std::vector<std::string> Counters;
    int Stops = 0;
    std::function<void()> AfterBuffer;

    bool MetersOff() const override { return !Meters; }
    bool CounterOff() const override { return !Counter; }
    void ShowMeter(int channel, int lit) override {
        Lit[channel] = lit;
        if (channel == 1 && AfterBuffer) AfterBuffer();
    }
    void ShowClipLamp(int channel, bool lit) override { Lamp[channel] = lit; }
    void ShowPeak(int channel, const std::string& text) override { Peak[channel] = text; }
    void ShowCounter(const std::string& text) override { Counters.push_back(text); }
    void InputStopped() override { ++Stops; }
};

// An input device that opens and starts (or fails to start) but never fills a buffer.
class SilentInput : public NullDevice {
public:
    int StartResult = WaveOk;
    int InNumDevs() override { return 1; }
    int InOpen(int, const WaveFormat&, InputNotify) override {
        inOpen_ = true;
        return WaveOk;
    }
    int InStart() override { return StartResult; }
    int InStop() override { return WaveOk; }
    int InReset() override {
        for (WaveHeader* h : queued_) h->Finish();
        queued_.clear();
        return WaveOk;
    }
    int InClose() override {
        inOpen_ = false;
        return WaveOk;
    }

protected:
    int QueueIn(WaveHeader& h) override {
        queued_.push_back(&h);
        return WaveOk;
    }

private:
    std::vector<WaveHeader*> queued_;
};

// Full scale for `length` samples from `at` in the channels chosen.
void Clip(Samples& s, int at, int length, bool left, bool right, int16_t value = 32767) {
    for (int i = at; i < at + length; ++i) {
        if (left) s[2 * i] = value;
        if (right) s[2 * i + 1] = value;
    }
}

Samples Part(const Samples& s, size_t first, size_t count) {
    return Samples(s.begin() + 2 * first, s.begin() + 2 * (first + count));
}

uint32_t Le32(const std::vector<uint8_t>& b, size_t at) {
    return b[at] | b[at + 1] << 8 | b[at + 2] << 16 | uint32_t(b[at + 3]) << 24;
}

class RecorderTest : public ::testing::Test {
protected:
    void SetUp() override {
        Config.recdevno = 0;
        Config.recplaybuffs = 4;
        Config.recplaybps = 10;
        Prog.AdoptRate(44100);
    }
    void TearDown() override {
        Prog = ProgramState{};
        Config = Settings{};
    }

    // The source played in as the sound card, as fast as the engine takes it.
    void Source(Samples samples) {
        source = std::move(samples);
        WriteWav(dir / "in.wav", source, {.Rate = uint32_t(Prog.SampleRate)});
        device = std::make_unique<FileDevice>("", dir / "in.wav", true);
        recorder = std::make_unique<Recorder>(*device, view, out, markers);
    }
    // Polls until the input has stopped.
    void RunToEnd() {
        const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (recorder->InputRunning && std::chrono::steady_clock::now() < limit) {
            recorder->Poll();
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
        ASSERT_FALSE(recorder->InputRunning);
    }
    // Starts recording at once, as the batch tool does.
    void Record(std::optional<int32_t> limit = std::nullopt) {
        ASSERT_TRUE(recorder->StartClick());
        ASSERT_TRUE(recorder->StartClick(limit));
        RunToEnd();
    }
    // The header fields the engine writes and patches.
    void ExpectHeader(int32_t rate, uint32_t dataBytes) {
        const std::vector<uint8_t> bytes = ReadFile(out);
        ASSERT_EQ(bytes.size(), 44 + dataBytes);
        EXPECT_EQ(Le32(bytes, 4), dataBytes + 36);
        EXPECT_EQ(Le32(bytes, 24), uint32_t(rate));
        EXPECT_EQ(Le32(bytes, 28), uint32_t(rate) * 4);
        EXPECT_EQ(Le32(bytes, 40), dataBytes);
    }

    TempDir dir;
    std::string out = dir / "out.wav";
    ScriptedServices ui;
    WatchedView view;
    std::vector<int32_t> markers;
    Samples source;
    std::unique_ptr<FileDevice> device;
    std::unique_ptr<Recorder> recorder;
};

TEST_F(RecorderTest, RecordingIsTheSourceSampleForSampleAtBothRates) {
    for (int32_t rate : {44100, 48000}) {
        SCOPED_TRACE(rate);
        view = WatchedView{};
        Prog.AdoptRate(rate);
        const int n = rate / 10 * 3 + 1234; // the file ends inside the fourth buffer
        Source(Ramp(n));
        Record();
        EXPECT_TRUE(recorder->InputEnded);
        EXPECT_EQ(recorder->DataBytes, 4u * n);
        ExpectHeader(rate, 4 * n);
        EXPECT_EQ(ReadWavSamples(out), source);
        EXPECT_EQ(view.Stops, 1);
        EXPECT_TRUE(ui.Messages.empty()) << ui.LastMessage();
    }
}

// Monitored for one buffer, recorded for three, paused for three, resumed
// for two: the paused buffers are not written, and the counter and the
// markers go on from where the pause began.
TEST_F(RecorderTest, PauseAndResumeLeaveNoGapInCounterOrMarkers) {
    Config.recplaybps = 1;
    Config.markeroffset = 250;
    const int b = 44100;
    Samples s = Ramp(12 * b);
    Clip(s, 7 * b + 100, 6, true, false); // in the eighth buffer, the fifth recorded
    Source(s);
    view.AfterBuffer = [&] {
        const int32_t n = recorder->BuffersDone;
        if (n == 1 || n == 4 || n == 7) recorder->StartClick(); // record, pause, resume
        if (n == 8) recorder->DropMarker();
        if (n == 9) recorder->StopClick();
    };
    ASSERT_TRUE(recorder->StartClick());
    RunToEnd();

    Samples expected = Part(s, 1 * b, 3 * b);
    const Samples resumed = Part(s, 7 * b, 2 * b);
    expected.insert(expected.end(), resumed.begin(), resumed.end());
    EXPECT_EQ(ReadWavSamples(out), expected);
    ExpectHeader(44100, 4 * 5 * b);
    EXPECT_EQ(view.Counters, (std::vector<std::string>{"00:01", "00:02", "00:03", "00:04", "00:05"}));
    // The clip's fourth sample in the file, then Space a quarter second before the fourth second's end.
    EXPECT_EQ(markers, (std::vector<int32_t>{3 * b + 103, 4 * b - b / 4}));
    EXPECT_EQ(expected[2 * (3 * b + 103)], 32767);
    EXPECT_EQ(expected[2 * (3 * b + 99)], s[2 * (7 * b + 99)]);
}

// The limit's buffers and no more; the message names the limit as m:ss.
TEST_F(RecorderTest, TimeLimitWritesExactlyItsBuffers) {
    Config.recplaybps = 20;
    Source(Ramp(44100 * 66));
    Record(65);
    EXPECT_TRUE(recorder->TimeLimitStop);
    EXPECT_EQ(recorder->DataBytes, 4u * 65 * 44100);
    EXPECT_EQ(ReadWavSamples(out), Part(source, 0, 65 * 44100));
    ASSERT_EQ(ui.Messages.size(), 1u);
    EXPECT_EQ(ui.LastMessage(), "Recording stopped automatically after 1:05");
    EXPECT_EQ(ui.Messages[0].Kind, MsgKind::Information);
    EXPECT_EQ(Recorder::MaxTimeLimit(), 24347); // 4 GB of 44.1 kHz samples
}

TEST_F(RecorderTest, MarkersAndLampsAtClips) {
    struct Case {
        const char* Name;
        int Length;
        bool Left, Right;
        int16_t Value;
        std::vector<int32_t> Markers;
        bool LampL, LampR;
    };
    const std::vector<Case> cases = {
        {"three samples are no clip", 3, true, true, 32767, {}, false, false},
        {"four in both channels at once: one marker", 4, true, true, 32767, {1003}, true, true},
        {"ten: one marker at the fourth", 10, false, true, 32767, {1003}, false, true},
        {"negative full scale counts", 4, true, false, -32768, {1003}, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        markers.clear();
        view = WatchedView{};
        Samples s = Ramp(4410 * 3);
        Clip(s, 4410 + 1000, c.Length, c.Left, c.Right, c.Value);
        Source(s);
        view.AfterBuffer = [&] {
            if (recorder->BuffersDone == 1) recorder->StartClick(); // record from the second buffer
        };
        ASSERT_TRUE(recorder->StartClick());
        RunToEnd();
        EXPECT_EQ(markers, c.Markers);
        EXPECT_EQ(view.Lamp[0], c.LampL);
        EXPECT_EQ(view.Lamp[1], c.LampR);
    }
}

// Clips while monitoring light the lamps but set no marker; PEAK puts the
// lamps out and lets the readouts start again.
TEST_F(RecorderTest, MonitoringMetersAndPeak) {
    Samples s = Ramp(4410 * 4);
    Clip(s, 100, 5, true, true);
    Clip(s, 2 * 4410 + 100, 5, true, true); // unseen with the meters off
    Source(s);
    view.AfterBuffer = [&] {
        if (recorder->BuffersDone == 1) {
            EXPECT_TRUE(view.Lamp[0] && view.Lamp[1]);
            EXPECT_EQ(view.Peak[0], "-0.0");
            EXPECT_EQ(view.Lit[0], MeterSegments);
            recorder->ResetClick();
            EXPECT_FALSE(view.Lamp[0] || view.Lamp[1]);
        }
        if (recorder->BuffersDone == 2) {
            EXPECT_EQ(view.Peak[0], "-11.4"); // the ramp's 8819 after the reset
            view.Meters = false;
        }
    };
    ASSERT_TRUE(recorder->StartClick());
    RunToEnd();
    EXPECT_TRUE(markers.empty());
    EXPECT_FALSE(std::filesystem::exists(out));
    EXPECT_FALSE(view.Lamp[0] || view.Lamp[1]);
    EXPECT_EQ(view.Peak[0], "-11.4");
}

TEST(RecorderMeters, SegmentsLightAboveTheirThresholds) {
    struct Case {
        int16_t Peak;
        int Lit;
        const char* Db;
    };
    for (const Case& c : std::vector<Case>{{255, 0, "-42.0"},
                                           {256, 1, "-42.0"},
                                           {4096, 6, "-18.0"},
                                           {16384, 10, "-6.0"},
                                           {32760, 13, "-0.0"},
                                           {32761, 14, "-0.0"}}) {
        SCOPED_TRACE(c.Peak);
        NullDevice none;
        WatchedView view;
        std::vector<int32_t> markers;
        Recorder recorder(none, view, "", markers);
        const int16_t samples[4] = {0, c.Peak, int16_t(-c.Peak), 7};
        recorder.UpdateMeters(samples, 2, 2);
        EXPECT_EQ(view.Lit[0], c.Lit);
        EXPECT_EQ(view.Peak[0], c.Db);
        EXPECT_EQ(view.Lit[1], c.Lit);
    }
}

// Cancel waits for the next buffer, which ends the input; asked for while a
// buffer is handled, the end comes with the next one.
TEST_F(RecorderTest, CancelWhileMonitoringWritesNothing) {
    Source(Ramp(4410 * 40));
    view.AfterBuffer = [&] {
        if (recorder->BuffersDone == 3) recorder->CancelClick();
    };
    ASSERT_TRUE(recorder->StartClick());
    RunToEnd();
    EXPECT_EQ(recorder->RecordState, RecordCancelled);
    EXPECT_EQ(recorder->BuffersDone, 4);
    EXPECT_FALSE(std::filesystem::exists(out));

    view = WatchedView{};
    Source(Ramp(4410 * 40));
    ASSERT_TRUE(recorder->StartClick());
    recorder->CancelClick();
    EXPECT_FALSE(recorder->InputRunning);
    EXPECT_EQ(recorder->RecordState, RecordCancelled);
    EXPECT_FALSE(std::filesystem::exists(out));
    EXPECT_EQ(view.Stops, 1);
    EXPECT_TRUE(ui.Messages.empty()) << ui.LastMessage();
}

// A write that fails part-way ends the recording with the whole samples
// written and a header that holds them.
TEST_F(RecorderTest, FullDiskKeepsWhatWasWritten) {
    Source(Ramp(4410 * 10));
    const uint64_t room = 44 + 2 * 4410 * 4 + 1002; // two buffers and a half sample
    std::signal(SIGXFSZ, SIG_IGN);
    rlimit old{};
    getrlimit(RLIMIT_FSIZE, &old);
    rlimit limit = old;
    limit.rlim_cur = room;
    setrlimit(RLIMIT_FSIZE, &limit);
    Record();
    setrlimit(RLIMIT_FSIZE, &old);
    EXPECT_TRUE(recorder->DiskFull);
    ExpectHeader(44100, 2 * 4410 * 4 + 1000);
    EXPECT_EQ(ReadWavSamples(out), Part(source, 0, 2 * 4410 + 250));
    ASSERT_FALSE(ui.Messages.empty());
    EXPECT_EQ(ui.LastMessage(), "Recording stopped: disk full");
    EXPECT_EQ(ui.Messages.back().Kind, MsgKind::Warning);
}

// A file that cannot be made: the reason, and the input ends at the next buffer.
TEST_F(RecorderTest, AFileThatCannotBeMadeEndsTheRecording) {
    out = dir / "no/such/folder/out.wav";
    Source(Ramp(4410 * 10));
    ASSERT_TRUE(recorder->StartClick());
    EXPECT_FALSE(recorder->StartClick()); // the recording never began
    RunToEnd();
    EXPECT_FALSE(std::filesystem::exists(out));
    EXPECT_EQ(recorder->DataBytes, 0u);
    ASSERT_EQ(ui.Messages.size(), 1u);
    EXPECT_EQ(ui.LastMessage(), "Folder " + dir / "no/such/folder" + " does not exist");
    EXPECT_EQ(view.Stops, 1);
}

// A start that fails leaves the engine idle with nothing running, so Cancel
// closes at once.
TEST_F(RecorderTest, FailedStartsGoBackToIdle) {
    FileDevice noInput("", "", true);
    Recorder refused(noInput, view, out, markers);
    EXPECT_FALSE(refused.StartClick());
    EXPECT_EQ(ui.LastMessage(), "Failed to open a suitable input device (Bad device ID)");

    SilentInput card;
    card.StartResult = WaveError;
    Recorder unstarted(card, view, out, markers);
    EXPECT_FALSE(unstarted.StartClick());
    EXPECT_EQ(ui.LastMessage(), "Failed to start recording, code=1");
    for (Recorder* r : {&refused, &unstarted}) {
        EXPECT_EQ(r->RecordState, RecordIdle);
        EXPECT_FALSE(r->InputRunning);
        r->CancelClick();
    }
    EXPECT_FALSE(card.InIsOpen());
    EXPECT_EQ(ui.Messages.size(), 2u);
}

// A device that stops handing buffers back ends the recording, with the file finished.
TEST_F(RecorderTest, SilentDeviceEndsTheRecording) {
    SilentInput card;
    Recorder silent(card, view, out, markers);
    silent.SilenceLimit = std::chrono::milliseconds(50);
    ASSERT_TRUE(silent.StartClick());
    ASSERT_TRUE(silent.StartClick());
    silent.StopClick();
    const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (silent.InputRunning && std::chrono::steady_clock::now() < limit) silent.Poll();
    EXPECT_TRUE(silent.DeviceSilent);
    ExpectHeader(44100, 0);
    EXPECT_EQ(ui.LastMessage(), "Recording stopped: no input from the sound card");
    EXPECT_FALSE(card.InIsOpen());
}

} // namespace
