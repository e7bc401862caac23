#pragma once
// The playback engine driven end to end through the file device running as
// fast as it can: a document made from generated samples, a host that records
// what the engine asked of the main window, services that can act between
// two polls, and the rendered file read back.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "audio/FileDevice.h"
#include "audio/Player.h"
#include "core/Globals.h"
#include "core/Settings.h"
#include "core/Wavefl.h"
#include "support/ScriptedServices.h"
#include "support/WavFixture.h"

namespace vornel::test {

// Runs an action on every poll of the engine's waits.
class PollingServices : public ScriptedServices {
public:
    std::function<void(int poll)> OnPoll;
    int Polls = 0;
    void ProcessMessages() override {
        ++Polls;
        if (OnPoll) OnPoll(Polls);
    }
};

// The main window as the tests see it.
class RecordingHost : public PlaybackHost {
public:
    bool IsPlaying = false, IsPaused = false;
    std::vector<bool> PlayingStates; // the done values of SetPlayingState
    std::vector<std::pair<int32_t, int32_t>> Timers;
    std::vector<int32_t> Positions;
    std::string Time = "00:00:00";
    int Sorts = 0;
    const DeclickParams* Params = nullptr;
    std::vector<int32_t> ClickCounts, LastClickCounts;

    void SetPlaying(bool playing) override { IsPlaying = playing; }
    bool Paused() const override { return IsPaused; }
    void SetPaused(bool paused) override { IsPaused = paused; }
    void SetPlayingState(bool done) override { PlayingStates.push_back(done); }
    std::string TimeDisplay() const override { return Time; }
    void SetTimeDisplay(const std::string& text) override { Time = text; }
    void StartPlaybackTimer(int32_t start, int32_t end) override { Timers.emplace_back(start, end); }
    std::function<void()> OnPosition; // runs after each move of the position
    void SetPlayPosition(int32_t sample) override {
        Positions.push_back(sample);
        if (OnPosition) OnPosition();
    }
    void SortMarkers() override { ++Sorts; }
    const DeclickParams* Declick() const override { return Params; }
    void ShowClickCount(int32_t n) override { ClickCounts.push_back(n); }
    void ShowLastClickCount(int32_t n) override { LastClickCounts.push_back(n); }
};

class PlayTest : public ::testing::Test {
protected:
    void SetUp() override {
        Config.playdevno = 0;
        Prog.AdoptRate(44100);
    }
    void TearDown() override {
        Prog = ProgramState{};
        Config = Settings{};
    }

    // Opens n generated samples (the ramp of WavFixture unless given).
    void OpenDocument(int n, Samples samples = {}) {
        source = samples.empty() ? Ramp(n) : std::move(samples);
        WriteWav(dir / "in.wav", source);
        ASSERT_TRUE(wave.Open(dir / "in.wav", false, 0));
    }

    // A fresh file device; what it renders goes to out<k>.wav.
    FileDevice& NewDevice() {
        outPath = dir / ("out" + std::to_string(++outputs) + ".wav");
        device = std::make_unique<FileDevice>(outPath, "", true);
        return *device;
    }

    // Plays the selection through a fresh file device and returns what it rendered.
    Samples Render(const PlayArgs& args) {
        NewDevice();
        Player(wave, *device, host, args).Play();
        device.reset(); // closes the output file
        return Rendered();
    }

    Samples Rendered() const { return ReadWavSamples(outPath); }

    PollingServices ui;
    TempDir dir;
    WaveFile wave;
    Samples source;
    RecordingHost host;
    std::unique_ptr<FileDevice> device;
    std::string outPath;
    int outputs = 0;
};

} // namespace vornel::test
