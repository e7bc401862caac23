// The declick quality benchmark's planter and scoring: the truth must say
// exactly where the damage is, and a repair must be credited only where it
// touches it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <utility>

#include "Clicks.h"
#include "Music.h"
#include "Score.h"
#include "support/WavFixture.h"

namespace vornel::quality {
namespace {

Audio Silence(int64_t frames) {
    Audio a;
    for (auto& c : a.Ch) c.assign(frames, 0);
    return a;
}

// The largest |x[n] - 2x[n-1] + x[n-2]| of a channel: what a click shows up in.
int LargestBend(const std::vector<int16_t>& x) {
    int most = 0;
    for (size_t n = 2; n < x.size(); ++n) most = std::max(most, std::abs(x[n] - 2 * x[n - 1] + x[n - 2]));
    return most;
}

TEST(MakeMusic, HasNoClicksOfItsOwn) {
    // Notes start, stop and overlap hundreds of times a minute; none may do so
    // with a step or a corner, or the clean music would hold clicks. Its bends
    // come from its tones and hiss alone, far below those of the weakest clicks
    // planted in it (a step or impulse two times the music's RMS or more).
    for (uint64_t seed : {1, 2, 3}) {
        Audio music = MakeMusic(60, seed);
        Audio damaged = music;
        const auto truth = PlantClicks(damaged, seed, 40);
        for (int ch = 0; ch < 2; ++ch) {
            const int bend = LargestBend(music.Ch[ch]);
            int weakest = 1 << 30;
            for (const PlantedClick& c : truth)
                if (c.On[ch] && (c.Kind == ClickKind::Impulse || c.Kind == ClickKind::Step)) {
                    const std::vector<int16_t> around(damaged.Ch[ch].begin() + c.First - 2,
                                                      damaged.Ch[ch].begin() + c.First + 2);
                    weakest = std::min(weakest, LargestBend(around));
                }
            EXPECT_LT(bend, weakest / 4) << "seed " << seed << ", channel " << ch;
        }
    }
}

TEST(PlantClicks, PutsEachKindAtItsTruthAndNowhereElse) {
    const Audio clean = MakeMusic(60, 7);
    Audio damaged = clean;
    const auto truth = PlantClicks(damaged, 11, 120);
    ASSERT_EQ(truth.size(), 120u);
    const std::pair<int, int> lengths[ClickKinds] = {{1, 1}, {2, 5}, {10, 40}, {5, 15}, {30, 100}};
    int both[ClickKinds] = {}, each[ClickKinds] = {};
    std::vector<bool> inside[2] = {std::vector<bool>(clean.Frames()), std::vector<bool>(clean.Frames())};
    for (size_t k = 0; k < truth.size(); ++k) {
        const PlantedClick& c = truth[k];
        const int kind = static_cast<int>(c.Kind);
        const int64_t n = c.Last - c.First + 1;
        EXPECT_GE(n, lengths[kind].first) << KindName(c.Kind);
        EXPECT_LE(n, lengths[kind].second) << KindName(c.Kind);
        if (k > 0) {
            EXPECT_GT(c.First, truth[k - 1].Last + 500);
        }
        ++each[kind];
        both[kind] += c.On[0] && c.On[1];
        ASSERT_TRUE(c.On[0] || c.On[1]);
        for (int ch = 0; ch < 2; ++ch)
            if (c.On[ch]) {
                for (int64_t i = c.First; i <= c.Last; ++i) inside[ch][i] = true;
                EXPECT_NE(damaged.Ch[ch][c.First], clean.Ch[ch][c.First]); // every shape starts at once
            }
    }
    for (int kind = 0; kind < ClickKinds; ++kind) {
        EXPECT_EQ(each[kind], 24);
        EXPECT_EQ(both[kind], 12);
    }
    for (int ch = 0; ch < 2; ++ch)
        for (int64_t i = 0; i < clean.Frames(); ++i)
            if (!inside[ch][i]) {
                ASSERT_EQ(damaged.Ch[ch][i], clean.Ch[ch][i]) << "channel " << ch << " at " << i;
            }
    EXPECT_LT(WindowSnr(clean, damaged, truth), 3); // clicks well above the music
}

TEST(PlantClicks, SeedNamesOneFileAndTheTruthRoundTrips) {
    Audio a = MakeMusic(20, 3), b = a, c = a;
    const auto truth = PlantClicks(a, 5);
    PlantClicks(b, 5);
    PlantClicks(c, 6);
    EXPECT_EQ(a.Ch, b.Ch);
    EXPECT_NE(a.Ch, c.Ch);
    test::TempDir dir;
    WriteTruth(dir / "truth.txt", truth);
    const auto read = ReadTruth(dir / "truth.txt");
    ASSERT_EQ(read.size(), truth.size());
    for (size_t k = 0; k < truth.size(); ++k) {
        EXPECT_EQ(read[k].First, truth[k].First);
        EXPECT_EQ(read[k].Last, truth[k].Last);
        EXPECT_EQ(read[k].On[0], truth[k].On[0]);
        EXPECT_EQ(read[k].On[1], truth[k].On[1]);
        EXPECT_EQ(read[k].Kind, truth[k].Kind);
    }
    WriteWav(dir / "a.wav", a);
    EXPECT_EQ(ReadWav(dir / "a.wav").Ch, a.Ch);
}

TEST(ChangedRegions, JoinsCloseChangesAndIgnoresTinyOnes) {
    const Audio before = Silence(1000);
    Audio after = before;
    after.Ch[0][100] = 50;
    after.Ch[0][120] = -50; // 20 from the last: the same repair
    after.Ch[0][300] = 8;   // within the tolerance
    after.Ch[0][500] = 9;
    after.Ch[1][110] = 40;
    const auto r = ChangedRegions(before, after, 8, 32);
    ASSERT_EQ(r.size(), 3u);
    EXPECT_EQ(r[0].First, 100);
    EXPECT_EQ(r[0].Last, 120);
    EXPECT_EQ(r[1].First, 500);
    EXPECT_EQ(r[2].Channel, 1);
}

TEST(Match, CreditsRepairsThatTouchAClickOnItsChannel) {
    // Clicks at 1000..1009 on the left and 5000..5004 on both channels: three places.
    std::vector<PlantedClick> clicks(2);
    clicks[0] = {1000, 1009, {true, false}, ClickKind::Step};
    clicks[1] = {5000, 5004, {true, true}, ClickKind::Spike};
    struct Case {
        const char* what;
        std::vector<Region> repairs;
        int found, trueRepairs;
    };
    const Case cases[] = {
        {"none", {}, 0, 0},
        {"exactly the left click", {{1000, 1009, 0}}, 1, 1},
        {"inside it", {{1004, 1004, 0}}, 1, 1},
        {"within the slack before it", {{970, 985, 0}}, 1, 1},
        {"beyond the slack after it", {{1026, 1040, 0}}, 0, 0},
        {"the other channel", {{1000, 1009, 1}}, 0, 0},
        {"both channels of the second", {{4990, 5010, 0}, {5001, 5001, 1}}, 2, 2},
        {"one click twice", {{1000, 1001, 0}, {1008, 1009, 0}}, 1, 2},
        {"a false alarm beside", {{1000, 1009, 0}, {3000, 3010, 1}}, 1, 1},
    };
    for (const Case& c : cases) {
        const Matching m = Match(clicks, c.repairs, 16);
        EXPECT_EQ(m.Places, 3) << c.what;
        EXPECT_EQ(m.Found, c.found) << c.what;
        EXPECT_EQ(m.Repairs, static_cast<int>(c.repairs.size())) << c.what;
        EXPECT_EQ(m.TrueRepairs, c.trueRepairs) << c.what;
        EXPECT_EQ(m.PlacesOf[static_cast<int>(ClickKind::Spike)], 2) << c.what;
        EXPECT_EQ(m.FoundOf[static_cast<int>(ClickKind::Step)] +
                      m.FoundOf[static_cast<int>(ClickKind::Spike)],
                  c.found)
            << c.what;
    }
}

TEST(Score, SnrInsideTheClicksAndShareChangedOutside) {
    Audio clean = Silence(1000);
    for (auto& ch : clean.Ch)
        for (int64_t i = 0; i < 1000; ++i) ch[i] = static_cast<int16_t>(i % 2 ? 1000 : -1000);
    const std::vector<PlantedClick> clicks = {{100, 109, {true, false}, ClickKind::Step}};
    Audio test = clean;
    for (int64_t i = 100; i <= 109; ++i) test.Ch[0][i] += 100; // error a tenth of the signal: 20 dB
    test.Ch[1][105] += 5000;                                   // not a click on the right: not counted
    EXPECT_NEAR(WindowSnr(clean, test, clicks), 20.0, 1e-9);
    EXPECT_TRUE(std::isinf(WindowSnr(clean, clean, clicks)));
    // 1990 samples lie outside the click; the right one changed.
    EXPECT_NEAR(CleanShareChanged(clean, test, clicks), 1.0 / 1990, 1e-12);
}

TEST(Losses, SplitsTheErrorLeftIntoMissedCoveredAndUncovered) {
    Audio clean = Silence(2000);
    for (auto& ch : clean.Ch)
        for (int64_t i = 0; i < 2000; ++i) ch[i] = static_cast<int16_t>(i % 2 ? 1000 : -1000);
    // A step on both channels found on the left only, its last two samples
    // left out of the repair; a bump on the right missed.
    const std::vector<PlantedClick> clicks = {{100, 109, {true, true}, ClickKind::Step},
                                              {1000, 1004, {false, true}, ClickKind::Bump}};
    Audio damaged = clean;
    for (int ch = 0; ch < 2; ++ch)
        for (int64_t i = 100; i <= 109; ++i) damaged.Ch[ch][i] += 300;
    for (int64_t i = 1000; i <= 1004; ++i) damaged.Ch[1][i] += 200;
    Audio repaired = damaged, ideal = clean;
    for (int64_t i = 100; i <= 107; ++i) repaired.Ch[0][i] = static_cast<int16_t>(clean.Ch[0][i] + 10);
    ideal.Ch[0][100] += 1;
    const auto repairs = ChangedRegions(damaged, repaired, 8, 32);
    const Losses l = LossesOf(clean, damaged, repaired, ideal, clicks, repairs, 16);
    const int step = static_cast<int>(ClickKind::Step), bump = static_cast<int>(ClickKind::Bump);
    EXPECT_EQ(l.Places[step], 2);
    EXPECT_EQ(l.Found[step], 1);
    EXPECT_EQ(l.Places[bump], 1);
    EXPECT_EQ(l.Found[bump], 0);
    EXPECT_DOUBLE_EQ(l.Covered[step], 8 * 100.0);
    EXPECT_DOUBLE_EQ(l.Uncovered[step], 2 * 300.0 * 300.0);
    EXPECT_DOUBLE_EQ(l.Missed[step], 10 * 300.0 * 300.0); // the right channel's
    EXPECT_DOUBLE_EQ(l.Missed[bump], 5 * 200.0 * 200.0);
    EXPECT_DOUBLE_EQ(l.Signal[step], 10 * 1000.0 * 1000.0); // of the place found
    EXPECT_DOUBLE_EQ(l.Ideal[step], 1.0);
}

TEST(AppendFaded, JoinsExcerptsWithoutSteps) {
    // Two loud constant excerpts, as cut from the middle of recordings: joined
    // plainly they would meet with a step of 20000 at the start, the join and the end.
    Audio a = Silence(2000), b = Silence(3000);
    for (auto& ch : a.Ch) std::fill(ch.begin(), ch.end(), 10000);
    for (auto& ch : b.Ch) std::fill(ch.begin(), ch.end(), -10000);
    a.Rate = b.Rate = 48000;
    Audio all;
    AppendFaded(all, a, 441);
    AppendFaded(all, b, 441);
    EXPECT_EQ(all.Rate, 48000);
    ASSERT_EQ(all.Frames(), 5000);
    for (const auto& ch : all.Ch) {
        int steepest = 0;
        for (size_t n = 1; n < ch.size(); ++n) steepest = std::max(steepest, std::abs(ch[n] - ch[n - 1]));
        EXPECT_LE(steepest, 10000 * 3.1416 / 2 / 441 + 1);
        EXPECT_LE(std::abs(ch.front()), 100);
        EXPECT_LE(std::abs(ch.back()), 100);
        EXPECT_EQ(ch[1000], 10000); // the middle of each part is as it was
        EXPECT_EQ(ch[3500], -10000);
    }
}

} // namespace
} // namespace vornel::quality
