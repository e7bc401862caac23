// Deletion and insertion marks: ordering, merging over passes, the counts
// and where every sample, marker, cue and click lands after the rebuild.
#include <gtest/gtest.h>

#include "core/Globals.h"
#include "core/Rebuild.h"
#include "core/Wavefl.h"
#include "support/WavFixture.h"

namespace vornel {
namespace {

std::vector<std::pair<int32_t, int32_t>> Marks(const WaveFile& w) {
    std::vector<std::pair<int32_t, int32_t>> marks;
    for (const Deletion& d : w.Deletions) marks.emplace_back(d.Start, d.End);
    return marks;
}

// MarkDeletion takes its range from the selection, so both ends are set first. Both belong to the
// mark: 100 to 199 is 100 samples.
void Mark(WaveFile& w, int32_t a, int32_t b) {
    w.SelStart = a;
    w.SelEnd = b;
    w.MarkDeletion();
}

TEST(Marks, DeletionMarksMergeWhenTheyOverlapAndStayApartWhenTheyTouch) {
    struct Case {
        std::vector<std::pair<int32_t, int32_t>> Marked, Left;
    };
    // The expected lists run in order of start, whatever order the marks came in. Marks must share
    // a sample to merge: 199 and 200 stay apart. In the third case 140 to 320 bridges two separate
    // marks.
    const Case cases[] = {
        {{{100, 199}, {150, 300}}, {{100, 300}}},
        {{{100, 199}, {200, 299}}, {{100, 199}, {200, 299}}},
        {{{300, 400}, {100, 150}, {140, 320}}, {{100, 400}}}, // over repeated passes
        {{{10, 20}, {10, 15}, {5, 9}}, {{5, 9}, {10, 20}}},
        {{{50, 60}, {0, 100}}, {{0, 100}}},
    };
    for (const Case& c : cases) {
        WaveFile w;
        for (auto [a, b] : c.Marked) Mark(w, a, b);
        EXPECT_EQ(Marks(w), c.Left);
    }
}

TEST(Marks, CountsAndNewPositions) {
    WaveFile w;
    Mark(w, 100, 199);
    EXPECT_EQ(w.DeletedCount(-1, 250), 100);
    EXPECT_EQ(w.DeletedCount(150, 160), 11);
    EXPECT_EQ(w.DeletionAt(150), 0);
    EXPECT_EQ(w.DeletionAt(200), -1);
    w.AddInsertionMark(50, 10);
    w.AddInsertionMark(120, 7); // inside the deletion: inserts nothing
    EXPECT_EQ(w.InsertedCount(-1, 1000), 10);
    // Silence goes in ahead of the sample at its position, so 50 itself moves to 60. Sample 150 is
    // deleted: 51 samples go up to and including it, and 150 - 51 + 10 = 109, where 99, the last
    // sample kept before the cut, lands too.
    const std::pair<int32_t, int64_t> moves[] = {{300, 210}, {60, 70}, {50, 60}, {40, 40}, {150, 109}};
    for (auto [s, moved] : moves) EXPECT_EQ(w.NewPosition(s), moved) << s;
    EXPECT_EQ(MovedMarkers(w, {40, 150, 300}), (std::vector<int32_t>{40, 210})); // 150 is dropped

    w.AddInsertionMark(50, 3); // after the mark of the same position
    ASSERT_EQ(w.Insertions.size(), 3u);
    EXPECT_EQ(w.Insertions[1].Length, 3);
    EXPECT_EQ(w.Insertions[2].Position, 120);
}

TEST(Marks, CuesMoveToWholeCdFrames) {
    for (auto [rate, frame] : {std::pair{44100, 588}, std::pair{48000, 640}}) {
        Prog.SampleRate = rate;
        WaveFile w;
        w.Cues = {{2 * frame, true, false}, {150, false, false}, {5000, false, true}};
        w.AddInsertionMark(0, 100);
        w.SelStart = 140;
        w.SelEnd = 160;
        w.MarkDeletion();
        const std::vector<Cue> moved = MovedCues(w);
        ASSERT_EQ(moved.size(), 2u);
        // The deletion takes 21 samples as well: 2 * 588 + 100 - 21 = 1255, and the next multiple
        // of 588 is 1764.
        EXPECT_EQ(moved[0].Position, 3 * frame); // 2 frames + 100 samples, rounded up
        EXPECT_TRUE(moved[0].StartsTrack);
        EXPECT_EQ(moved[1].Position % frame, 0);
        // Rounding down would break this bound: at 588 the cue would fall to 4704, below 5079.
        EXPECT_GE(moved[1].Position, 5000 + 100 - 21);
        EXPECT_TRUE(moved[1].IndexZero);
    }
    Prog = ProgramState{};
}

TEST(Marks, TemporaryNamesCountFromZero) {
    test::TempDir dir;
    EXPECT_EQ(TempFileName(dir.Path()), dir / "VN000000");
    test::WriteFile(dir / "VN000000", {});
    test::WriteFile(dir / "VN000001", {});
    // Two calls in a row give the same name, so asking does not reserve it; a file must exist
    // under it first.
    EXPECT_EQ(TempFileName(dir.Path()), dir / "VN000002");
    EXPECT_EQ(TempFileName(dir.Path() + "/"), dir / "VN000002");
}

} // namespace
} // namespace vornel
