// Detection over one buffer: each click shape at a known place and sign,
// the window statistics' edge cases, channel order and the repeat rule.
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "core/Globals.h"
#include "repair/Detect.h"

using namespace vornel;

namespace {

using Signal = std::function<int(int)>;

// A buffer of n stereo samples; each channel follows its signal.
std::vector<int16_t> Buffer(int n, const Signal& left, const Signal& right) {
    std::vector<int16_t> b(2 * n);
    for (int i = 0; i < n; ++i) {
        b[2 * i] = static_cast<int16_t>(left(i));
        b[2 * i + 1] = static_cast<int16_t>(right(i));
    }
    return b;
}

Signal Flat(int level) {
    return [level](int) { return level; };
}

// A flat line with the given offsets added at given samples.
Signal With(int level, std::vector<std::pair<int, int>> bumps) {
    return [level, bumps](int i) {
        int v = level;
        for (auto [at, by] : bumps)
            if (i == at) v += by;
        return v;
    };
}

// A triangle wave rising and falling by 100 per sample, turning every 10 samples.
int Triangle(int i) {
    const int k = i % 20;
    return 1000 + 100 * (k < 10 ? k : 20 - k);
}

GlitchList Scan(std::vector<int16_t>& buffer, const DeclickParams& p, int32_t first = 0) {
    GlitchList found;
    Prog.CancelFlag = true;
    const int32_t last = first + static_cast<int32_t>(buffer.size() / 2) - 1;
    ScanBuffer(p, buffer.data(), first, last, &found, false);
    return found;
}

DeclickParams WithShape(int16_t shape) {
    DeclickParams p;
    p.Shape = shape;
    return p;
}

struct ShapeCase {
    const char* Name;
    int16_t Shape;
    Signal Left;
    Glitch Expected;
};

} // namespace

TEST(Detect, EachShapeIsFoundAtItsPositionAndSign) {
    const Signal step = [](int i) { return i < 300 ? 1000 : 6000; };
    const Signal stepDown = [](int i) { return i < 300 ? 6000 : 1000; };
    const Signal hill = With(1000, {{300, 2000}, {301, 4000}, {302, 2000}});
    const Signal valley = With(-1000, {{300, -2000}, {301, -4000}, {302, -2000}});
    const Signal doublet = [](int i) { return Triangle(i) + (i == 303 ? 3000 : i == 304 ? -3000 : 0); };
    const std::vector<ShapeCase> cases = {
        // A one-sample spike at 300: the jump is tested at 299 and returns at k = 2.
        {"spike up", csSpike, With(1000, {{300, 5000}}), {299, 1, 0}},
        {"spike down", csSpike, With(1000, {{300, -5000}}), {299, 0, 0}},
        // The jump into 300 turns back at once: the click is the sample after the jump.
        {"instant rise up", csInstantRise, With(1000, {{300, 5000}}), {300, 1, 0}},
        {"instant rise down", csInstantRise, With(1000, {{300, -5000}}), {300, 0, 0}},
        {"step up", csStep, step, {300, 1, 0}},
        {"step down", csStep, stepDown, {300, 0, 0}},
        // The hill is tested at 299 and reported at its first extreme, the top.
        {"hill up", csHill, hill, {301, 1, 0}},
        {"hill down", csHill, valley, {301, 0, 0}},
    };
    for (const ShapeCase& c : cases) {
        auto b = Buffer(600, c.Left, Flat(0));
        GlitchList found = Scan(b, WithShape(c.Shape));
        ASSERT_EQ(found.Count(), 1) << c.Name;
        EXPECT_EQ(found.Items[0], c.Expected) << c.Name;
    }
    // A narrow up-down doublet on a slope of the triangle: the turning points
    // 303 and 304 are one sample apart; the blip lies half way from 303 to 305.
    DeclickParams blip = WithShape(csBlip);
    blip.WindowSize = 50;
    blip.ClickWidth = 25;
    blip.RelAmplitude = 250;
    auto b = Buffer(600, doublet, Flat(0));
    GlitchList found = Scan(b, blip);
    ASSERT_EQ(found.Count(), 1);
    EXPECT_EQ(found.Items[0], (Glitch{304, 0, 0}));
}

TEST(Detect, PositionsCountFromTheBuffersFirstSample) {
    auto b = Buffer(600, With(1000, {{300, 5000}}), Flat(0));
    GlitchList found = Scan(b, WithShape(csInstantRise), 10000);
    ASSERT_EQ(found.Count(), 1);
    EXPECT_EQ(found.Items[0].Position, 10300);
}

TEST(Detect, ClickOnBothChannelsAtOneSampleGivesLeftThenRight) {
    auto b = Buffer(200, With(1000, {{100, 5000}}), With(1000, {{100, -5000}}));
    GlitchList found = Scan(b, WithShape(csInstantRise));
    ASSERT_EQ(found.Count(), 2);
    EXPECT_EQ(found.Items[0], (Glitch{100, 1, 0}));
    EXPECT_EQ(found.Items[1], (Glitch{100, 0, 1}));
}

TEST(Detect, ChannelsNotProcessedAreNotSearched) {
    auto b = Buffer(200, With(1000, {{100, 5000}}), With(1000, {{120, 5000}}));
    DeclickParams p = WithShape(csInstantRise);
    p.ProcessLeft = false;
    GlitchList found = Scan(b, p);
    ASSERT_EQ(found.Count(), 1);
    EXPECT_EQ(found.Items[0], (Glitch{120, 1, 1}));
}

TEST(Detect, ClickSeenByTwoWindowsIsStoredOnceEvenWhenAnotherCameBetween) {
    // Windows 0..49 and 41..91 both test positions 41 and 42.
    auto once = Buffer(92, With(1000, {{43, 5000}}), Flat(0));
    DeclickParams p = WithShape(csInstantRise);
    GlitchList found;
    Prog.CancelFlag = true;
    EXPECT_EQ(ScanBuffer(p, once.data(), 0, 91, &found, false), 1);
    ASSERT_EQ(found.Count(), 1);
    EXPECT_EQ(found.Items[0], (Glitch{43, 1, 0}));

    // A right-channel click found between the two sightings does not make
    // either a repeat that is stored again.
    auto both = Buffer(92, With(1000, {{43, 5000}}), With(1000, {{42, 5000}}));
    found = GlitchList();
    EXPECT_EQ(ScanBuffer(p, both.data(), 0, 91, &found, false), 2);
    EXPECT_EQ(found.Items, (std::vector<Glitch>{{42, 1, 1}, {43, 1, 0}}));
}

TEST(Detect, StatisticsEdgeCases) {
    DeclickParams p = WithShape(csStep);
    p.RelOffset = 0;
    // A flat buffer: MeanStep and MeanLevel are 1, no jump passes.
    auto flat = Buffer(300, Flat(0), Flat(0));
    EXPECT_EQ(Scan(flat, p).Count(), 0);
    // A buffer shorter than the window is one short window; two samples have no position to test.
    auto two = Buffer(
        2, [](int i) { return i * 20000; }, Flat(0));
    EXPECT_EQ(Scan(two, p).Count(), 0);
    auto shortOne = Buffer(
        20, [](int i) { return i < 10 ? 0 : 20000; }, Flat(0));
    GlitchList found = Scan(shortOne, p);
    ASSERT_EQ(found.Count(), 1);
    EXPECT_EQ(found.Items[0], (Glitch{10, 1, 0}));
}

TEST(Detect, ThresholdsPassAtEquality) {
    // Window 0..49 of a flat 1000 with a 1000 jump at 20 and back at 30:
    // MeanStep = 2000 div 49 = 40; 1000 * 100 div 40 = 2500 passes at 2500, not at 2510.
    auto b = Buffer(
        50, [](int i) { return i >= 20 && i < 30 ? 2000 : 1000; }, Flat(0));
    DeclickParams p = WithShape(csStep);
    p.RelOffset = 0;
    p.RelAmplitude = 2500;
    EXPECT_EQ(Scan(b, p).Count(), 2);
    p.RelAmplitude = 2510;
    EXPECT_EQ(Scan(b, p).Count(), 0);
}

TEST(Detect, SpikeBelowOneHundredPercentReturnsAtOnce) {
    // A ramp of steps of 100 with every tenth step 200: MeanStep is 108, so a
    // step of 100 passes at 50 percent and is already back below MeanStep at
    // k = 1, which places the click one sample before the tested position.
    auto ramp = Buffer(
        100, [](int i) { return 100 * i + 100 * (i / 10); }, Flat(0));
    DeclickParams p = WithShape(csSpike);
    p.RelAmplitude = 50;
    p.RelOffset = 0;
    GlitchList found = Scan(ramp, p);
    ASSERT_GE(found.Count(), 2);
    EXPECT_EQ(found.Items[0], (Glitch{-1, 1, 0}));
    EXPECT_EQ(found.Items[1], (Glitch{6, 1, 0})); // the channel was blocked for ClickWidth positions
}

TEST(Detect, HillNeedsAClickWidthOfTwo) {
    auto b = Buffer(600, With(1000, {{300, 2000}, {301, 4000}, {302, 2000}}), Flat(0));
    DeclickParams p = WithShape(csHill);
    p.ClickWidth = 1;
    EXPECT_EQ(Scan(b, p).Count(), 0);
}

TEST(Detect, RepairRebuildsTheClickInsideTheBuffer) {
    auto b = Buffer(200, With(1000, {{100, 5000}}), With(-700, {{100, 5000}}));
    DeclickParams p = WithShape(csInstantRise);
    p.ProcessRight = false;
    p.UseBezier = false;
    Prog.CancelFlag = true;
    EXPECT_EQ(ScanBuffer(p, b.data(), 0, 199, nullptr, true), 1);
    for (int i = 0; i < 200; ++i) EXPECT_EQ(b[2 * i], 1000) << i;
    EXPECT_EQ(b[2 * 100 + 1], 4300); // the other channel is untouched
}

TEST(Detect, CancelStopsTheScanOfPositions) {
    auto b = Buffer(200, With(1000, {{100, 5000}}), Flat(0));
    GlitchList found;
    Prog.CancelFlag = false;
    EXPECT_EQ(ScanBuffer(WithShape(csInstantRise), b.data(), 0, 199, &found, false), 0);
    Prog.CancelFlag = true;
}
