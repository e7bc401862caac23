// Finding the track gaps of a record side: a generated side of five tracks
// with noisy pauses, clicks inside them and a quiet passage inside a track.
#include <gtest/gtest.h>

#include "core/Globals.h"
#include "cues/Cuepoints.h"
#include "cues/Gaps.h"
#include "support/ScriptedServices.h"
#include "support/Side.h"
#include "support/WavFixture.h"

namespace vornel {
namespace {

using test::MakeSide;
using test::ScriptedServices;
using test::SideSignal;
using test::TempDir;

class GapsTest : public ::testing::TestWithParam<int32_t> {
protected:
    void TearDown() override { Prog = ProgramState{}; }
    void Open(const test::Samples& samples) {
        test::WavLayout layout;
        layout.Rate = GetParam();
        test::WriteWav(dir / "side.wav", samples, layout);
        ASSERT_TRUE(wave.Open(dir / "side.wav", false, 0));
    }

    ScriptedServices ui;
    TempDir dir;
    WaveFile wave;
};

TEST_P(GapsTest, AGeneratedSideOfFiveTracksHasFourStarts) {
    const int32_t rate = GetParam(), window = rate / GapWindowsPerSecond, f = FrameSamples(rate);
    const SideSignal side = MakeSide(rate);
    Open(side.samples);
    const auto pauses = FindPauses(wave, 0, wave.LastSample, {});
    ASSERT_TRUE(pauses);
    ASSERT_EQ(pauses->size(), 4u);
    for (size_t k = 0; k < 4; ++k) {
        const int32_t start = side.trackStarts[k];
        EXPECT_LE((*pauses)[k].End, start) << k;
        EXPECT_GT((*pauses)[k].End, start - window) << k; // the window holding the first sound is loud
        EXPECT_EQ(GapCuePosition((*pauses)[k], 200, f), RoundUpToFrame((*pauses)[k].End, f) - rate / 5) << k;
    }
    EXPECT_EQ(ui.Captions, std::vector<std::string>{" Finding Track Gaps:"});

    // A range holding the second pause only; a level too low finds nothing.
    const auto one = FindPauses(wave, side.trackStarts[0] + rate, side.trackStarts[1] + rate, {});
    ASSERT_TRUE(one);
    ASSERT_EQ(one->size(), 1u);
    EXPECT_EQ(one->front().End, (*pauses)[1].End);
    EXPECT_TRUE(FindPauses(wave, 0, wave.LastSample, {-80, 1.5})->empty());
    // The quiet second inside track 3 is a pause once pauses may be that short.
    EXPECT_EQ(FindPauses(wave, 0, wave.LastSample, {-50, 0.9})->size(), 5u);
}

TEST_P(GapsTest, CancelFindsNothing) {
    Open(MakeSide(GetParam()).samples);
    ui.CancelAfterSteps = 3;
    EXPECT_EQ(FindPauses(wave, 0, wave.LastSample, {}), std::nullopt);
}

INSTANTIATE_TEST_SUITE_P(Rates, GapsTest, ::testing::Values(44100, 48000),
                         [](const auto& info) { return std::to_string(info.param); });

TEST(GapCues, EachPauseGivesATrackUnlessItsFrameIsTaken) {
    std::vector<Cue> cues = {{588 * 500 + 10, false, false}};
    const std::vector<Pause> pauses = {
        {100000, 200000},        // 200000 rounds up to 200508, less 8820
        {200500, 205000},        // the margin would move it before the pause began
        {290000, 588 * 514 + 1}, // its cue falls into frame 500, which holds a cue
    };
    const GapCues counts = AddGapCues(cues, pauses, 200, 588);
    EXPECT_EQ(counts.Added, 2);
    EXPECT_EQ(counts.Skipped, 1);
    ASSERT_EQ(cues.size(), 3u);
    EXPECT_EQ(cues[0].Position, 200508 - 8820);
    EXPECT_EQ(cues[1].Position, 200500);
    EXPECT_TRUE(cues[0].StartsTrack && !cues[0].IndexZero);
    EXPECT_FALSE(cues[2].StartsTrack);                      // the cue that was there
    EXPECT_EQ(AddGapCues(cues, pauses, 200, 588).Added, 0); // a second run adds nothing
}

} // namespace
} // namespace vornel
