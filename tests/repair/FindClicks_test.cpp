// Find All Clicks over a document: chunks, segments, progress, refusals,
// reading through the overlays, Cancel and the repair-in-place mode.
#include "repair/FindClicks.h"

#include <algorithm>
#include <cmath>
#include <random>
#include <sys/stat.h>

#include "DeclickFixture.h"

namespace vornel::test {
namespace {

// Instant-rise clicks (one raised sample) at the given samples of a flat line.
std::function<int(int)> Clicks(std::vector<int> at) {
    return [at](int i) { return std::find(at.begin(), at.end(), i) != at.end() ? 6000 : 1000; };
}

class FindClicksTest : public DeclickTest {
protected:
    int32_t Find(bool includeUpdates = true, bool repair = false, int threads = 0) {
        return FindClicks(
            wave, params, clicks, includeUpdates, repair,
            [this](const std::string& t) { labels.push_back(t); }, threads);
    }
    std::vector<int32_t> Positions() const {
        std::vector<int32_t> p;
        for (const Glitch& g : clicks->Items) p.push_back(g.Position);
        return p;
    }
    std::unique_ptr<GlitchList> clicks;
    std::vector<std::string> labels;
};

TEST_F(FindClicksTest, ClicksAcrossChunkAndSegmentEdgesAreFoundOnceEach) {
    params.Shape = csInstantRise;
    // 2991 and 2997 lie either side of the first chunk's end (the next chunk
    // starts at 2994); 11026 is the second sample of the second segment.
    const std::vector<int> at = {100, 2991, 2997, 5990, 11026, 20000};
    Open(30000, Clicks(at), Level(0));
    EXPECT_EQ(Find(), 6);
    EXPECT_EQ(Positions(), std::vector<int32_t>(at.begin(), at.end()));
    EXPECT_EQ(ui.Captions, std::vector<std::string>{" Searching:"});
    EXPECT_EQ(labels.front(), "#Clicks Found: 0");
    EXPECT_EQ(labels.back(), "#Clicks Found: 6");
}

TEST_F(FindClicksTest, ClicksOfEachShapeOnAToneAreFoundWhereTheShapeDefines) {
    // A 440 Hz tone on the left, silence on the right; each shape gets a click at 20000.
    const auto tone = [](int i) { return static_cast<int>(std::lround(2000 * std::sin(i * 0.0627))); };
    struct Case {
        int16_t Shape;
        std::function<int(int)> Click; // added to the tone
        Glitch Expected;
    };
    const std::vector<Case> cases = {
        {csSpike, [](int i) { return i == 20000 ? 12000 : 0; }, {19999, 1, 0}},
        {csInstantRise, [](int i) { return i == 20000 ? -12000 : 0; }, {20000, 0, 0}},
        {csStep, [](int i) { return i >= 20000 ? 9000 : 0; }, {20000, 1, 0}},
        {csHill,
         [](int i) {
             return i == 20000 ? 6000 : i == 20001 ? 12000 : i == 20002 ? 6000 : 0;
         },
         {20001, 1, 0}},
        // The tone falls at 20000, so the raised sample makes turning points at
        // 19999 and 20000, one sample apart: a rising blip placed at 20000.
        {csBlip, [](int i) { return i == 20000 ? 6000 : 0; }, {20000, 1, 0}},
    };
    for (const Case& c : cases) {
        params.Shape = c.Shape;
        Open(
            44100, [&](int i) { return tone(i) + c.Click(i); }, Level(0), "tone.wav");
        Find();
        ASSERT_NE(clicks, nullptr);
        EXPECT_NE(std::find(clicks->Items.begin(), clicks->Items.end(), c.Expected), clicks->Items.end())
            << "shape " << c.Shape;
        for (const Glitch& g : clicks->Items)
            EXPECT_LE(std::abs(g.Position - 20000), 10) << "shape " << c.Shape;
    }
}

TEST_F(FindClicksTest, PositionsTheLayoutLeavesUntestedStayUntested) {
    params.Shape = csInstantRise;
    // 2994 is tested at 2993, ClickWidth before the first chunk's end (2999);
    // 11022 is tested at 11021, within the first segment's last seven positions.
    Open(30000, Clicks({2994, 11022, 11030}), Level(0));
    EXPECT_EQ(Find(), 1);
    EXPECT_EQ(Positions(), std::vector<int32_t>{11030});
}

TEST_F(FindClicksTest, SelectionOfWholeSegmentsIsScannedToItsLastSampleOnly) {
    params.Shape = csStep;
    // A jump just after the selection's end must not be seen.
    Open(
        22100, [](int i) { return i < 22051 ? 1000 : 8000; }, Level(0));
    wave.SelEnd = 22049; // two segments of 11025 exactly
    EXPECT_EQ(Find(), 0);
    EXPECT_EQ(ui.Percents.back(), 100);
    EXPECT_LE(*std::max_element(ui.Percents.begin(), ui.Percents.end()), 100);
    EXPECT_EQ(ui.Percents, (std::vector<int>{0, 50, 100}));
}

TEST_F(FindClicksTest, ScanParametersThatCannotAdvanceAreRefusedBeforeAnyScan) {
    Open(1000, Clicks({500}), Level(0));
    clicks = std::make_unique<GlitchList>();
    clicks->Add(7, 1, 0);
    params.WindowSize = 9;
    params.ClickWidth = 6;
    EXPECT_EQ(Find(), 0);
    ASSERT_EQ(ui.Messages.size(), 1u);
    EXPECT_EQ(ui.Messages[0].Kind, MsgKind::Error);
    EXPECT_NE(ui.Messages[0].Text.find("Search Window Size"), std::string::npos);
    EXPECT_TRUE(ui.Captions.empty());
    EXPECT_EQ(clicks->Count(), 1); // the old list stays
}

TEST_F(FindClicksTest, ValuesOutsideTheirRangesAreRefusedBeforeAnyScan) {
    Open(10000, Clicks({500}), Level(0));
    struct Case {
        int16_t WindowSize, ClickWidth;
        const char* Message;
    };
    const Case cases[] = {
        {32767, 32000, "Search Window Size 32767 is outside 10 to 250"}, // overflowed the window sums
        {3010, 3001, "Search Window Size 3010 is outside 10 to 250"},    // chunks that never advance
        {250, 41, "Max/Rel Click Width 41 is outside 1 to 40"},
    };
    for (const Case& c : cases) {
        ui.Messages.clear();
        params.WindowSize = c.WindowSize;
        params.ClickWidth = c.ClickWidth;
        for (bool repair : {false, true}) EXPECT_EQ(Find(true, repair), 0);
        ASSERT_EQ(ui.Messages.size(), 2u);
        EXPECT_EQ(ui.Messages[0].Text, c.Message);
        EXPECT_EQ(ui.Messages[0].Kind, MsgKind::Error);
    }
    EXPECT_TRUE(ui.Captions.empty());
}

TEST_F(FindClicksTest, NoSelectionOrUnwritableFileChangesNothing) {
    Open(1000, Clicks({500}), Level(0));
    wave.SelEnd = wave.SelStart;
    EXPECT_EQ(Find(), 0);
    EXPECT_EQ(clicks, nullptr);
    EXPECT_TRUE(ui.Captions.empty());

    wave.SelEnd = wave.LastSample;
    chmod(path.c_str(), 0444);
    if (geteuid() != 0) { // root opens read-only files for writing anyway
        EXPECT_EQ(Find(), 0);
        EXPECT_EQ(ui.Beeps, 1);
        EXPECT_EQ(clicks, nullptr);
    }
    std::remove(path.c_str());
    EXPECT_EQ(Find(), 0);
    EXPECT_GE(ui.Beeps, 1);
    EXPECT_EQ(clicks, nullptr);
}

TEST_F(FindClicksTest, IncludeUpdatesReadsThroughTheOverlays) {
    params.Shape = csInstantRise;
    Open(1000, Clicks({500}), Level(0));
    ASSERT_TRUE(wave.Overlays.AddLine(490, 510, 0, 1000, 1000)); // the click already repaired
    EXPECT_EQ(Find(true), 0);
    EXPECT_EQ(Find(false), 1);
}

TEST_F(FindClicksTest, CancelKeepsTheClicksFoundSoFar) {
    params.Shape = csInstantRise;
    Open(44100, Clicks({100, 20000, 40000}), Level(0));
    ui.CancelAfterSteps = 2; // Cancel is seen at the start of the second segment
    EXPECT_EQ(Find(), 1);
    EXPECT_EQ(Positions(), std::vector<int32_t>{100});
}

// The search on many threads lists exactly what one thread lists, in the
// same order, with the same running counts: random music-like signals with
// clicks of every shape, many of them on both channels and at segment and
// chunk edges, under random parameters, selections and overlays.
TEST_F(FindClicksTest, ThreadsListExactlyWhatOneThreadLists) {
    std::mt19937 random(20261222);
    auto uniform = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(random); };
    constexpr int Length = 6 * 11025 + 777;
    int total = 0, rounds = 0;
    for (int round = 0; round < 24; ++round) {
        std::vector<int> at; // click starts: segment and chunk edges and anywhere
        for (int k = 1; k <= 6; ++k) at.push_back(k * 11025 + uniform(-12, 12));
        for (int k = 1; k <= 6; ++k) at.push_back(k * 11025 - 2 * 3000 + uniform(-12, 12));
        for (int k = 0; k < 40; ++k) at.push_back(uniform(0, Length - 100));
        std::vector<int> left(Length), right(Length);
        const double f1 = 0.01 + 0.05 * uniform(0, 100) / 100, f2 = 0.003 + 0.02 * uniform(0, 100) / 100;
        uint32_t noise = static_cast<uint32_t>(round) + 1;
        for (int i = 0; i < Length; ++i) {
            noise = noise * 1664525u + 1013904223u;
            const int jitter = static_cast<int>(noise >> 25) - 64;
            left[i] = static_cast<int>(3000 * std::sin(i * f1) + 1500 * std::sin(i * f2)) + jitter;
            right[i] = static_cast<int>(2500 * std::sin(i * f1 + 1) + 1800 * std::sin(i * f2 * 1.3)) - jitter;
        }
        for (int start : at) {
            const int kind = uniform(0, 3), width = uniform(1, 30), height = uniform(-14000, 14000);
            const int channels = uniform(0, 2); // left, right or both
            for (int w = 0; w < width && start + w < Length; ++w) {
                const int add = kind == 0   ? (w == 0 ? height : 0)
                                : kind == 1 ? height
                                : kind == 2 ? height * (width - w) / width
                                            : static_cast<int>(height * std::sin(3.14159 * w / width));
                if (channels != 1) left[start + w] += add;
                if (channels != 0) right[start + w] += add;
            }
        }
        const auto clip = [](const std::vector<int>& v) {
            return [&v](int i) { return std::clamp(v[i], -32768, 32767); };
        };
        Open(Length, clip(left), clip(right), "random.wav");
        params = DeclickParams();
        params.Shape = static_cast<int16_t>(round % 5);
        params.ClickWidth = static_cast<int16_t>(uniform(1, 40));
        params.WindowSize = static_cast<int16_t>(std::min(params.ClickWidth + uniform(4, 220), 250));
        params.RelAmplitude = static_cast<int16_t>(uniform(100, 1500));
        params.RelOffset = static_cast<int16_t>(uniform(0, 100));
        params.ProcessLeft = uniform(0, 3) != 0;
        params.ProcessRight = !params.ProcessLeft || uniform(0, 3) != 0;
        wave.SelStart = uniform(0, 20000);
        wave.SelEnd = uniform(wave.SelStart + 1, Length - 1);
        if (round % 3 == 0) {
            ASSERT_TRUE(wave.Overlays.AddLine(uniform(0, Length - 500), uniform(Length - 400, Length - 1),
                                              uniform(0, 1), 0, 500));
        }
        const bool includeUpdates = round % 2 == 0;

        labels.clear();
        const int32_t one = Find(includeUpdates, false, 1);
        ASSERT_NE(clicks, nullptr) << "round " << round;
        const std::vector<Glitch> expected = clicks->Items;
        const std::vector<std::string> expectedLabels = labels;
        for (int threads : {2, 5, 0}) {
            labels.clear();
            EXPECT_EQ(Find(includeUpdates, false, threads), one) << "round " << round << ", " << threads;
            EXPECT_EQ(clicks->Items, expected) << "round " << round << ", " << threads;
            EXPECT_EQ(labels, expectedLabels) << "round " << round << ", " << threads;
        }
        total += one;
        rounds += one > 0;
    }
    EXPECT_GT(total, 200); // the rounds do find clicks
    EXPECT_GE(rounds, 20);
}

TEST_F(FindClicksTest, RepairInPlaceWritesTheFileAndLeavesAnEmptyList) {
    params.Shape = csInstantRise;
    params.ProcessRight = false;
    Open(30000, Clicks({100, 2997, 20000}), Clicks({300}));
    EXPECT_EQ(Find(false, true), 3);
    ASSERT_NE(clicks, nullptr);
    EXPECT_TRUE(clicks->Empty());
    WaveFile again;
    ASSERT_TRUE(again.Open(path, false, 0));
    for (int i : {100, 2997, 20000}) EXPECT_EQ(Read(i, 0, FileOnly), 1000) << i;
    EXPECT_EQ(Read(300, 1, FileOnly), 6000); // the right channel was not searched
    EXPECT_TRUE(wave.Overlays.Empty());
}

TEST_F(FindClicksTest, RepairInPlaceNeverWritesPastTheSamplesTheFileHolds) {
    // A cut-off transfer: the data chunk claims 4 GiB, the file holds 5000 samples.
    params.Shape = csInstantRise;
    path = dir / "cut.wav";
    WavLayout layout;
    layout.DataLengthOverride = 0xFFFFFFF0;
    WriteWav(path, MakeSamples(5000, Clicks({100, 4990}), Level(1000)), layout);
    ASSERT_TRUE(wave.Open(path, false, 0));
    ASSERT_GT(wave.NumSamples, 1000000);
    wave.SelStart = 0;
    wave.SelEnd = 7999; // past what the file holds
    const auto before = ReadFile(path);
    Prog.CancelFlag = true;
    EXPECT_EQ(Find(false, true), 2);
    const auto after = ReadFile(path);
    ASSERT_EQ(after.size(), before.size());
    size_t changed = 0;
    for (size_t k = 0; k < after.size(); ++k) changed += after[k] != before[k];
    EXPECT_GT(changed, 0u);
    EXPECT_LE(changed, 2u * 2 * 12); // only the samples the repairs rebuilt
    for (int i : {100, 4990}) EXPECT_EQ(Read(i, 0, FileOnly), 1000) << i;
}

TEST_F(FindClicksTest, RepairInPlaceStopsAtAFailedWriteAndSaysSo) {
    params.Shape = csInstantRise;
    Open(30000, Clicks({100, 2997, 20000}), Level(1000));
    const FailingWrites full(8); // the first repair only partly
    EXPECT_EQ(Find(false, true), -1);
    ASSERT_FALSE(ui.Messages.empty());
    EXPECT_EQ(ui.Messages.back().Text, "Failed to write to " + path);
    EXPECT_EQ(ui.Messages.back().Kind, MsgKind::Error);
    EXPECT_EQ(Read(20000, 0, FileOnly), 6000); // nothing after the failure was tried
}

} // namespace
} // namespace vornel::test
