// Repair by interpolation: the bridges, the interpolation commands, Silence,
// RemoveClick's end values and Remove All Clicks as one undo group.
#include "repair/Repair.h"

#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

#include "DeclickFixture.h"
#include "repair/Bridge.h"
#include "repair/Rebuild.h"

namespace vornel::test {
namespace {

// The bridge values over s .. e as a list.
template <class Bridge> std::vector<int16_t> Values(int32_t s, int32_t e, Bridge bridge) {
    std::vector<int16_t> values;
    bridge([&](int32_t k, int16_t v) {
        EXPECT_EQ(k, s + 1 + static_cast<int32_t>(values.size()));
        values.push_back(v);
    });
    return values;
}

TEST(Bridge, LinearKeepsTheEndsAndTruncatesTowardZero) {
    EXPECT_EQ(Values(10, 15, [](auto out) { LinearBridge(10, 15, 0, -7, out); }),
              (std::vector<int16_t>{-1, -2, -4, -5}));
}

TEST(Bridge, BezierFollowsTheEndSlopesAndSaturates) {
    struct Case {
        int32_t vb, vs, ve, va;
        std::vector<int16_t> Expected;
    };
    const std::vector<Case> cases = {
        {0, 0, 0, 0, {0, 0, 0}},
        // n = 4: c1 = 100 + (100 * 2) div 2 = 200, c2 = 100; t = .25, .5, .75.
        {0, 100, 100, 100, {142, 138, 114}},
        // Steep slopes leave the 16-bit range and saturate.
        {-32768, 32767, 32767, -32768, {32767, 32767, 32767}},
        {32767, -32768, -32768, 32767, {-32768, -32768, -32768}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Values(0, 4, [&](auto out) { BezierBridge(0, 4, c.vb, c.vs, c.ve, c.va, out); }),
                  c.Expected)
            << c.vs;
    }
    EXPECT_TRUE(Values(5, 6, [](auto out) { BezierBridge(5, 6, 0, 100, 200, 0, out); }).empty());
}

TEST(Bridge, BezierOverALongRangeKeepsItsControlPoints) {
    // Both ends rise by 20000 into a range of 400000 samples: the control
    // points lie two thousand million above the ends, so the curve rises
    // from the ends and saturates in the middle; it never turns negative.
    const std::vector<int16_t> v =
        Values(0, 400000, [](auto out) { BezierBridge(0, 400000, -10000, 10000, 10000, -10000, out); });
    ASSERT_EQ(v.size(), 399999u);
    EXPECT_GE(*std::min_element(v.begin(), v.end()), 10000);
    EXPECT_EQ(v[200000], 32767);
}

class RepairTest : public DeclickTest {};

TEST_F(RepairTest, InterpolateAndSilenceChangeTheSelectionAsOneUndoGroup) {
    Open(
        100, [](int i) { return i * 10; }, [](int i) { return i == 50 ? 9000 : -5; });
    wave.SelStart = 40;
    wave.SelEnd = 60;
    Prog.EditRight = false;
    EXPECT_EQ(Interpolate(wave, true, true, false), 1); // "Edit Right" off: only the left channel
    EXPECT_EQ(wave.UndoList.size(), 1u);
    EXPECT_EQ(Read(50, 1), 9000);
    Prog.EditRight = true;
    EXPECT_EQ(Interpolate(wave, false, true, true), 1);
    EXPECT_EQ(Read(50, 1), -5);
    EXPECT_EQ(Read(60, 1), -5);
    EXPECT_EQ(Silence(wave), 2);
    for (int i : {40, 50, 60}) EXPECT_EQ(Read(i, 0), 0) << i;
    EXPECT_EQ(Read(39, 0), 390);
    EXPECT_EQ(wave.UndoList.size(), 3u);
    EXPECT_EQ(wave.UndoList.back().Count, 2);
    EXPECT_TRUE(Prog.SaveEnabled);
}

TEST_F(RepairTest, TwoSampleSelectionChangesNoValue) {
    Open(
        10, [](int i) { return i * 10; }, Level(3));
    wave.SelStart = 4;
    wave.SelEnd = 5;
    Interpolate(wave, true, true, false);
    Interpolate(wave, true, true, true);
    EXPECT_EQ(Read(4, 0), 40);
    EXPECT_EQ(Read(5, 0), 50);
}

TEST_F(RepairTest, InterpolateWithoutTheFileBeepsAndChangesNothing) {
    Open(10, Level(0), Level(0));
    wave.SelStart = 2;
    wave.SelEnd = 6;
    std::remove(path.c_str());
    EXPECT_EQ(Interpolate(wave, true, true, true), 0);
    EXPECT_EQ(ui.Beeps, 1);
    EXPECT_TRUE(wave.Overlays.Empty());
    EXPECT_TRUE(wave.UndoList.empty());
}

TEST_F(RepairTest, BezierAtTheFileEdgesUsesAFlatSlope) {
    // Ends of 100 at 0 and 4 and of -3000 at 5 and 9, with 5000 between: the
    // start value stands in for the missing sample before 0 and the end value
    // for the one after 9 (samples outside the file would read as 0).
    Open(
        10, [](int i) { return i == 0 || i == 4   ? 100
                               : i == 5 || i == 9 ? -3000
                                                  : 5000; }, Level(0));
    struct Case {
        int32_t s, e, vb, vs, ve, va;
    };
    for (const Case& c : {Case{0, 4, 100, 100, 100, -3000}, Case{5, 9, 100, -3000, -3000, -3000}}) {
        wave.SelStart = c.s;
        wave.SelEnd = c.e;
        Interpolate(wave, true, false, true);
        const auto expected =
            Values(c.s, c.e, [&](auto out) { BezierBridge(c.s, c.e, c.vb, c.vs, c.ve, c.va, out); });
        for (int i = c.s + 1; i < c.e; ++i) EXPECT_EQ(Read(i, 0), expected[i - c.s - 1]) << i;
    }
}

TEST_F(RepairTest, RemoveClickClipsItsRangeToTheFile) {
    Open(100, Level(1000), Level(1000));
    params.UseBezier = false;
    GlitchList clicks;
    clicks.Add(3, 1, 0);
    clicks.Add(98, 1, 1);
    clicks.Add(-20, 1, 0);
    clicks.Add(5000, 1, 0);
    EXPECT_EQ(RemoveClick(wave, params, &clicks, 0, nullptr), 1);
    EXPECT_EQ(wave.Overlays.Newest()->First, 0);
    EXPECT_EQ(wave.Overlays.Newest()->Last, 9);
    EXPECT_EQ(RemoveClick(wave, params, &clicks, 1, nullptr), 1);
    EXPECT_EQ(wave.Overlays.Newest()->First, 92);
    EXPECT_EQ(wave.Overlays.Newest()->Last, 99);
    EXPECT_EQ(wave.Overlays.Newest()->Channel, 1);
    EXPECT_EQ(RemoveClick(wave, params, &clicks, 2, nullptr), 0); // outside the file: skipped
    EXPECT_EQ(RemoveClick(wave, params, &clicks, 3, nullptr), 0);
    EXPECT_EQ(RemoveClick(wave, params, &clicks, 4, nullptr), 0);
    EXPECT_EQ(RemoveClick(wave, params, nullptr, 0, nullptr), 0);
}

TEST_F(RepairTest, RemoveClickReadsItsEndsThroughTheNewestOverlayOnly) {
    Open(200, Level(1000), Level(1000));
    params.UseBezier = false;
    ASSERT_TRUE(wave.Overlays.AddLine(40, 60, 0, 3000, 3000)); // older: covers the click's ends
    ASSERT_TRUE(wave.Overlays.AddLine(150, 160, 0, 0, 0));     // newest: elsewhere
    GlitchList clicks;
    clicks.Add(50, 1, 0);
    ASSERT_EQ(RemoveClick(wave, params, &clicks, 0, nullptr), 1);
    EXPECT_EQ(wave.Overlays.Newest()->FirstValue, 1000); // the file's value, not the older overlay's
    EXPECT_EQ(wave.Overlays.Newest()->LastValue, 1000);
}

TEST_F(RepairTest, RemoveAllClicksMakesOneUndoGroupThatUndoAndRedoTakeWhole) {
    Open(
        1000, [](int i) { return i == 100 || i == 500 ? 9000 : 1000; }, Spike(-200, 700, 5000));
    GlitchList clicks;
    clicks.Add(100, 1, 0);
    clicks.Add(500, 1, 0);
    clicks.Add(700, 1, 1);
    // The click-count label shows with the gauge and is gone before the report.
    std::vector<std::pair<bool, size_t>> label; // shown, messages so far
    EXPECT_EQ(RemoveAllClicks(wave, params, clicks,
                              [&](bool shown) { label.emplace_back(shown, ui.Messages.size()); }),
              3);
    EXPECT_EQ(label, (std::vector<std::pair<bool, size_t>>{{true, 0}, {false, 0}}));
    EXPECT_EQ(ui.LastMessage(), "3 Clicks Removed");
    EXPECT_EQ(ui.Messages.back().Kind, MsgKind::Information);
    EXPECT_EQ(ui.Captions, std::vector<std::string>{" Removing:"});
    ASSERT_EQ(wave.UndoList.size(), 1u);
    EXPECT_EQ(wave.UndoList[0].Count, 3);
    EXPECT_EQ(Read(100, 0), 1000);
    EXPECT_EQ(Read(700, 1), -200);
    // A second run adds a second set, and one Undo takes back that whole run.
    EXPECT_EQ(RemoveAllClicks(wave, params, clicks), 3);
    wave.Undo();
    EXPECT_EQ(wave.Overlays.Count(), 3u);
    wave.Undo();
    EXPECT_EQ(Read(500, 0), 9000);
    wave.Redo();
    EXPECT_EQ(Read(500, 0), 1000);
}

TEST_F(RepairTest, RemoveAllClicksReportsZeroAndCancel) {
    Open(1000, Level(0), Level(0));
    GlitchList clicks;
    for (int i = 0; i < 10; ++i) clicks.Add(50 + 50 * i, 1, 0);
    Prog.EditLeft = false;
    EXPECT_EQ(RemoveAllClicks(wave, params, clicks), 0);
    EXPECT_EQ(ui.LastMessage(), "0 Clicks Removed");
    EXPECT_TRUE(wave.UndoList.empty());
    Prog.EditLeft = true;
    // Cancel pressed while the messages before the fourth click run: that click is still repaired.
    ui.CancelAfterSteps = 4;
    EXPECT_EQ(RemoveAllClicks(wave, params, clicks), 4);
    EXPECT_EQ(ui.LastMessage(), "4 Clicks Removed");
    EXPECT_EQ(wave.UndoList.back().Count, 4);
}

TEST_F(RepairTest, RemoveAllClicksWithoutTheFileBeepsAndChangesNothing) {
    Open(1000, Level(0), Level(0));
    GlitchList clicks;
    clicks.Add(50, 1, 0);
    std::remove(path.c_str());
    EXPECT_EQ(RemoveAllClicks(wave, params, clicks), 0);
    EXPECT_EQ(ui.Beeps, 1);
    EXPECT_TRUE(ui.Messages.empty());
    EXPECT_TRUE(wave.Overlays.Empty());
}

// Every curve rebuilds a click over its extent when it has one, else over the
// repair width; the AR curve comes far closer to the music than the line, and
// the Edit entries' AR interpolation of a selection does the same.
TEST_F(RepairTest, TheArCurveRestoresTheMusicUnderAClick) {
    const auto tone = [](int i) {
        return static_cast<int>(std::lround(8000 * std::sin(i * 0.0627) + 3000 * std::sin(i * 0.21)));
    };
    Open(
        20000, [&](int i) { return i >= 10000 && i < 10030 ? 20000 : tone(i); }, tone);
    GlitchList clicks;
    Glitch burst{10015, 1, 0};
    burst.First = 10000;
    burst.Last = 10029;
    clicks.Add(burst);
    clicks.Add(5000, 1, 1); // no extent: the repair width around it, on the clean right channel
    const auto worst = [&](int ch, int from, int to) {
        int error = 0;
        for (int i = from; i <= to; ++i) error = std::max(error, std::abs(Read(i, ch) - tone(i)));
        return error;
    };
    params.UseBezier = false;
    EXPECT_EQ(RemoveAllClicks(wave, params, clicks), 2);
    EXPECT_GT(worst(0, 10000, 10029), 4000);
    EXPECT_EQ(wave.Overlays.Newest()->First, 4994);
    wave.Undo();
    params.UseAR = true;
    EXPECT_EQ(RemoveAllClicks(wave, params, clicks), 2);
    EXPECT_LT(worst(0, 10000, 10029), 30);
    EXPECT_EQ(Read(9999, 0), tone(9999)); // the samples outside the extent stay
    EXPECT_EQ(Read(10030, 0), tone(10030));
    EXPECT_LT(worst(1, 4995, 5005), 30);
    EXPECT_EQ(wave.Overlays.Newest()->First, 4995);
    EXPECT_EQ(wave.Overlays.Newest()->Last, 5005);
    wave.Undo();

    wave.SelStart = 9999;
    wave.SelEnd = 10030;
    EXPECT_EQ(Interpolate(wave, true, false, RepairCurve::AR), 1);
    EXPECT_LT(worst(0, 10000, 10029), 30);
    EXPECT_EQ(wave.UndoList.size(), 1u);
}

// Remove All Clicks rebuilds runs of AR repairs side by side: the samples are
// those of the clicks removed one by one, whether a click reads the repair of
// the one before (close on its channel) or not, on one channel or both, over
// more clicks than one run holds; Cancel stops it at the same click.
TEST_F(RepairTest, RemoveAllClicksByArRepairsAsClickByClick) {
    const auto tone = [](int i) {
        return static_cast<int>(std::lround(6000 * std::sin(i * 0.0311) + 2500 * std::sin(i * 0.173)));
    };
    const auto damaged = [&](int i) { return i % 450 == 1000 % 450 ? 15000 : tone(i); };
    constexpr int32_t n = 120000;
    Open(n, damaged, damaged);
    GlitchList clicks;
    for (int k = 0; k < 260; ++k) {
        const int32_t at = 1000 + 450 * k;
        const auto add = [&](int32_t position, uint8_t ch) {
            Glitch g{position, 1, ch};
            g.First = position - 3 - k % 4;
            g.Last = position + 3;
            clicks.Add(g);
        };
        add(at, static_cast<uint8_t>(k % 2));
        if (k % 5 == 0) add(at, static_cast<uint8_t>(1 - k % 2));   // on both channels
        if (k % 7 == 0) add(at + 120, static_cast<uint8_t>(k % 2)); // reads the repair before it
    }
    params.UseAR = true;
    const auto samples = [&] {
        std::vector<int16_t> all(2 * n);
        wave.ReadRange(*wave.OpenStream(), true, 0, n - 1, all.data());
        return all;
    };
    EXPECT_EQ(RemoveAllClicks(wave, params, clicks), clicks.Count());
    const std::vector<int16_t> together = samples();
    wave.Undo();
    for (int32_t i = 0; i < clicks.Count(); ++i) EXPECT_EQ(RemoveClick(wave, params, &clicks, i, nullptr), 1);
    EXPECT_TRUE(samples() == together);
    while (wave.Overlays.Count() > 0) wave.Overlays.RemoveNewest();
    ui.CancelAfterSteps = 300;
    EXPECT_EQ(RemoveAllClicks(wave, params, clicks), 300);
}

// A scratch burst of a hundred samples in music of many partials: its model
// needs an order of twice the burst, far above what a short click needs, to
// rebuild what lay under it from the music on both sides.
TEST(RebuildInBuffer, ALongBurstInRichMusicIsRebuiltCloseToTheMusic) {
    constexpr int n = 8000, from = 4000, to = 4099, partials = 40;
    std::mt19937 random(5);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    std::vector<double> f(partials), phase(partials);
    for (int k = 0; k < partials; ++k) f[k] = 0.01 + 0.6 * unit(random), phase[k] = 6.28 * unit(random);
    const auto music = [&](int i) {
        double v = 0;
        for (int k = 0; k < partials; ++k) v += 20000.0 / partials * std::sin(f[k] * i + phase[k]);
        return static_cast<int16_t>(std::lround(v));
    };
    std::vector<int16_t> buffer(2 * n);
    double power = 0;
    for (int i = 0; i < n; ++i) {
        buffer[2 * i] = buffer[2 * i + 1] = music(i);
        if (i >= from && i <= to)
            buffer[2 * i] = static_cast<int16_t>(i % 2 ? 30000 : -30000), power += music(i) * music(i);
    }
    ASSERT_TRUE(RebuildInBuffer(buffer.data(), 0, n - 1, 0, from, to, RepairCurve::AR));
    double error = 0;
    for (int i = from; i <= to; ++i) error += std::pow(buffer[2 * i] - music(i), 2);
    EXPECT_GT(10 * std::log10(power / error), 15.0); // a model of order 60 reaches 4 dB
}

} // namespace
} // namespace vornel::test
