// The cue list: frames, free positions, margins, deletion and numbering.
#include <gtest/gtest.h>

#include "cues/Cuepoints.h"

namespace vornel {
namespace {

// A frame is 1/75 s, so 44100 / 75 gives 588 samples and 48000 / 75 gives 640.
TEST(Cuepoints, FramesAndMarginsAtBothRates) {
    EXPECT_EQ(FrameSamples(44100), 588);
    EXPECT_EQ(FrameSamples(48000), 640);
    struct Case {
        int32_t p, f, rounded;
    } cases[] = {{0, 588, 0}, {1, 588, 588}, {588, 588, 588}, {1000, 588, 1176}, {1000, 640, 1280}};
    // A position on a frame start stays put, zero included; any other moves up to the next one, so
    // 1000 becomes 2 * 588 = 1176.
    for (const Case& c : cases) EXPECT_EQ(RoundUpToFrame(c.p, c.f), c.rounded) << c.p;
    // Margins are given in milliseconds and need not be whole frames: 200 ms is 15 * 588 samples,
    // but 150 ms is 11.25 frames.
    EXPECT_EQ(MarginSamples(200, 588), 8820);
    EXPECT_EQ(MarginSamples(150, 588), 6615);
    EXPECT_EQ(MarginSamples(200, 640), 9600);
    EXPECT_EQ(MarginSamples(1, 588), 44); // 44.1 samples, truncated
}

TEST(Cuepoints, CuesStaySortedWithOnePerPosition) {
    std::vector<Cue> cues;
    EXPECT_TRUE(InsertCue(cues, 5000, CueKind::TrackIndex1));
    EXPECT_TRUE(InsertCue(cues, 1000, CueKind::Index));
    EXPECT_TRUE(InsertCue(cues, 3000, CueKind::TrackIndex0));
    // A taken position is refused whatever the kind, and the cue already there keeps its flags, as
    // cues[1] shows below.
    EXPECT_FALSE(InsertCue(cues, 3000, CueKind::Index));
    ASSERT_EQ(cues.size(), 3u);
    EXPECT_EQ(cues[0].Position, 1000);
    EXPECT_FALSE(cues[0].StartsTrack);
    EXPECT_EQ(cues[1].Position, 3000);
    EXPECT_TRUE(cues[1].StartsTrack && cues[1].IndexZero);
    EXPECT_TRUE(cues[2].StartsTrack && !cues[2].IndexZero);
    // The slot is the index that keeps the list sorted: 4000 belongs before 5000, at 2.
    EXPECT_EQ(FreeCueSlot(cues, 4000), 2u);
    EXPECT_EQ(FreeCueSlot(cues, 5000), std::nullopt);

    DeleteCues(cues, 1000, 3000); // both ends belong to the range
    ASSERT_EQ(cues.size(), 1u);
    EXPECT_EQ(cues[0].Position, 5000);
}

TEST(Cuepoints, NumberingOfTracksAndIndices) {
    // Track, index, track with index 0, index: T2.1 i2.2 T3.0 i3.1.
    const std::vector<Cue> cues = {
        {100, true, false}, {200, false, false}, {300, true, true}, {400, false, false}};
    // Track 1 has no cue of its own, so the first track cue is track 2. A plain cue counts on from
    // the index before it.
    const std::vector<CueNumber> n = NumberCues(cues);
    ASSERT_EQ(n.size(), 4u);
    const int expected[4][2] = {{2, 1}, {2, 2}, {3, 0}, {3, 1}};
    for (size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(n[i].Track, expected[i][0]) << i;
        EXPECT_EQ(n[i].Index, expected[i][1]) << i;
    }
    EXPECT_EQ(CueListLines(cues)[2], " track 3, index 0 ");
    // An index before any track cue belongs to track 1.
    EXPECT_EQ(CueListLines({{50, false, false}})[0], " track 1, index 2 ");
}

} // namespace
} // namespace vornel
