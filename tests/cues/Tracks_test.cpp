// Split into CD tracks: the track names, where each track begins and ends,
// the padding of the last track and the overwrite question.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "core/Globals.h"
#include "cues/Tracks.h"
#include "support/ScriptedServices.h"
#include "support/WavFixture.h"

namespace vornel {
namespace {

using test::Samples;
using test::ScriptedServices;
using test::TempDir;

// The stereo samples from..to-1 of a signal, interleaved.
Samples Part(const Samples& s, int from, int to) {
    return Samples(s.begin() + 2 * from, s.begin() + 2 * to);
}

class TracksTest : public ::testing::Test {
protected:
    void TearDown() override { Prog = ProgramState{}; }
    void Open(int n) {
        signal = test::Ramp(n);
        test::WriteWav(dir / "side.wav", signal);
        ASSERT_TRUE(wave.Open(dir / "side.wav", false, 0));
    }
    bool Split(bool pad = false) { return TrackSplit(wave, dir / "out/take.wav").Run(pad); }
    std::string Track(int n) const { return TrackFileName(dir / "out/take", ".wav", n); }

    ScriptedServices ui;
    TempDir dir;
    Samples signal;
    WaveFile wave;
};

TEST(TrackNames, TwoDigitsUpToNineThenThePlainNumber) {
    std::vector<std::string> names;
    for (int n = 1; n <= 12; ++n) names.push_back(TrackFileName("/rec/sideA", ".wav", n));
    EXPECT_EQ(names.front(), "/rec/sideA01.wav");
    EXPECT_EQ(names[8], "/rec/sideA09.wav");
    EXPECT_EQ(names[9], "/rec/sideA10.wav");
    EXPECT_EQ(names.back(), "/rec/sideA12.wav");
    EXPECT_EQ(TrackFileName("side", "", 3), "side03");
}

TEST_F(TracksTest, TrackCuesSplitAndIndexCuesDoNot) {
    Open(10000);
    std::filesystem::create_directory(dir / "out");
    ASSERT_TRUE(Split()); // no track cues: the whole recording
    EXPECT_EQ(test::ReadWavSamples(Track(1)), signal);
    EXPECT_FALSE(std::filesystem::exists(Track(2)));

    wave.Cues = {{588, false, false},
                 {1176, true, false},
                 {2000, false, false},
                 {2352, true, true},
                 {5880, true, false}};
    ui.Answers = {Answer::Yes}; // replace the 01 made before
    ASSERT_TRUE(Split());
    const int starts[] = {0, 1176, 2352, 5880, 10000};
    for (int t = 0; t < 4; ++t)
        EXPECT_EQ(test::ReadWavSamples(Track(t + 1)), Part(signal, starts[t], starts[t + 1])) << t + 1;
    EXPECT_FALSE(std::filesystem::exists(Track(5)));
    EXPECT_EQ(ui.Captions.front(), " take01.wav:");
}

TEST_F(TracksTest, OnlyTheLastTrackIsPaddedToWholeFrames) {
    Open(1000000); // 1,000,000 mod 588 = 400: 188 zero samples make the last frame whole
    std::filesystem::create_directory(dir / "out");
    wave.Cues = {{300000, true, false}, {700000 + 100, true, false}};
    ASSERT_TRUE(Split(true));
    Samples last = Part(signal, 700100, 1000000);
    last.resize(last.size() + 2 * 188, 0);
    EXPECT_EQ(test::ReadWavSamples(Track(3)), last);
    EXPECT_EQ(test::ReadWavSamples(Track(2)).size(), 2u * 400100); // not a whole number of frames
    ui.Answers = {Answer::No, Answer::No, Answer::Yes};
    ASSERT_TRUE(Split(false));
    EXPECT_EQ(test::ReadWavSamples(Track(3)), Part(signal, 700100, 1000000));
}

TEST_F(TracksTest, ExistingTrackFilesAreAskedAbout) {
    Open(3000);
    std::filesystem::create_directory(dir / "out");
    wave.Cues = {{588, true, false}, {1176, true, false}, {1764, true, false}};
    const std::vector<uint8_t> old = {1, 2, 3};
    for (int t = 1; t <= 3; ++t) test::WriteFile(Track(t), old);
    ui.Answers = {Answer::No, Answer::Yes, Answer::Cancel}; // skip 01, replace 02, stop at 03
    EXPECT_FALSE(Split());
    EXPECT_EQ(ui.Questions, (std::vector<std::string>{"Overwrite " + Track(1), "Overwrite " + Track(2),
                                                      "Overwrite " + Track(3)}));
    EXPECT_EQ(test::ReadFile(Track(1)), old);
    EXPECT_EQ(test::ReadWavSamples(Track(2)), Part(signal, 588, 1176));
    EXPECT_EQ(test::ReadFile(Track(3)), old);
    EXPECT_FALSE(std::filesystem::exists(Track(4))); // nothing after the Cancel
}

TEST_F(TracksTest, AFailedTrackEndsTheSplitAndTheRecordingIsNeverATrack) {
    Open(3000);
    std::filesystem::create_directory(dir / "out");
    wave.Cues = {{1176, true, false}, {2352, true, false}};
    const std::vector<uint8_t> old = {1, 2, 3};
    test::WriteFile(Track(2), old);
    ui.Answers = {Answer::Yes};
    {
        const test::FailingWrites full(44 + 4 * 1176 + 100); // the disk fills up inside track 2
        EXPECT_FALSE(Split());
    }
    EXPECT_EQ(ui.LastMessage(), "Failed to write to " + Track(2));
    EXPECT_EQ(test::ReadWavSamples(Track(1)), Part(signal, 0, 1176));
    EXPECT_EQ(test::ReadFile(Track(2)), old); // replaced only by a complete track
    std::vector<std::string> left;
    for (const auto& e : std::filesystem::directory_iterator(dir / "out"))
        left.push_back(e.path().filename());
    std::sort(left.begin(), left.end());
    EXPECT_EQ(left, (std::vector<std::string>{"take01.wav", "take02.wav"})); // no part-written file stays
    // A base name that makes the recording's own name: asked about, and refused even on Yes.
    std::filesystem::rename(dir / "side.wav", dir / "x01.wav");
    ASSERT_TRUE(wave.Open(dir / "x01.wav", false, 0));
    const std::vector<uint8_t> bytes = test::ReadFile(dir / "x01.wav");
    ui.Answers = {Answer::Yes};
    EXPECT_FALSE(TrackSplit(wave, dir / "x.wav").Run(false));
    EXPECT_EQ(ui.LastMessage(), "New file same as existing file!");
    EXPECT_EQ(test::ReadFile(dir / "x01.wav"), bytes);
}

} // namespace
} // namespace vornel
