// The declick preview's bars, coupled over the parameters they write, and
// the repair of one playback buffer, with the difference the listener can
// hear alone.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <vector>

#include "core/Globals.h"
#include "repair/Dclkprvw.h"
#include "repair/Detect.h"

using namespace vornel;

namespace {

// The three values that the coupling rules tie together. The defaulted comparison lets one
// EXPECT_EQ check them all.
struct Triple {
    int16_t Window, Width, Repair;
    bool operator==(const Triple&) const = default;
};

Triple Of(const DeclickParams& p) {
    return {p.WindowSize, p.ClickWidth, p.RepairWidth};
}

// Fields outside the triple keep their start values, so a case varies only the coupled three.
DeclickParams With(Triple t) {
    DeclickParams p;
    p.WindowSize = t.Window;
    p.ClickWidth = t.Width;
    p.RepairWidth = t.Repair;
    return p;
}

} // namespace

// The expected rows follow two rules: the window holds at least three click widths, and the repair
// is at least as wide as the click. The bar being moved wins and the others give way: a width of
// 40 needs a window of 3 * 40 = 120, while a window of 14 leaves room for a width of 14 div 3 = 4.
TEST(PreviewBarsTest, EveryMoveRunsItsRuleAndStoresWhatTheBarsShow) {
    const struct {
        const char* Name;
        Triple From;
        PreviewBar Bar;
        int To;
        Triple Result;
    } cases[] = {
        {"click width 40 moves window and repair", {100, 6, 12}, PreviewBar::ClickWidth, 40, {120, 40, 40}},
        {"click width 40 keeps a wider repair", {100, 6, 50}, PreviewBar::ClickWidth, 40, {120, 40, 50}},
        {"a small window narrows the click", {50, 6, 12}, PreviewBar::WindowSize, 14, {14, 4, 12}},
        {"a narrow repair narrows the click", {50, 10, 20}, PreviewBar::RepairWidth, 7, {50, 7, 7}},
        {"the window is clamped to its range", {50, 3, 12}, PreviewBar::WindowSize, 5, {10, 3, 12}},
        {"the click width is clamped", {250, 6, 120}, PreviewBar::ClickWidth, 99, {250, 40, 120}},
        {"the repair is clamped", {50, 2, 12}, PreviewBar::RepairWidth, 1, {50, 2, 4}},
    };
    for (const auto& c : cases) {
        DeclickParams p = With(c.From);
        std::map<PreviewBar, int16_t> shown;
        // The callback keeps the last position per bar, so a bar shown twice counts by where it
        // ended.
        PreviewBars bars(p, [&](PreviewBar bar, int16_t position) { shown[bar] = position; });
        bars.Set(c.Bar, c.To);
        EXPECT_EQ(Of(p), c.Result) << c.Name;
        // Every bar that moved shows its new place; the others were not touched.
        const Triple before = c.From;
        const std::pair<PreviewBar, int16_t Triple::*> fields[] = {
            {PreviewBar::WindowSize, &Triple::Window},
            {PreviewBar::ClickWidth, &Triple::Width},
            {PreviewBar::RepairWidth, &Triple::Repair}};
        for (const auto& [bar, field] : fields) {
            // For a changed value, shown[bar] yields 0 if the bar was never shown, and no expected
            // value is 0, so a missing update fails. The other branch uses count, which adds no
            // entry.
            if (before.*field != c.Result.*field)
                EXPECT_EQ(shown[bar], c.Result.*field) << c.Name;
            else
                EXPECT_EQ(shown.count(bar), bar == c.Bar ? 1u : 0u) << c.Name;
        }
    }
}

TEST(PreviewBarsTest, RelativeBarsOnlyStoreAndABarStandingStillDoesNothing) {
    DeclickParams p;
    int shows = 0;
    PreviewBars bars(p, [&](PreviewBar, int16_t) { ++shows; });
    // Both values lie outside their ranges and are stored clamped, 9999 as 2500 and -3 as 0.
    bars.Set(PreviewBar::RelAmplitude, 9999);
    bars.Set(PreviewBar::RelOffset, -3);
    EXPECT_EQ(p.RelAmplitude, 2500);
    EXPECT_EQ(p.RelOffset, 0);
    EXPECT_EQ(shows, 2);
    // Setting a bar to the value it already has must not call the display again, so the count
    // stays at 2.
    bars.Set(PreviewBar::WindowSize, p.WindowSize);
    EXPECT_EQ(shows, 2);
}

TEST(PreviewBarsTest, InitCorrectsBrokenCouplingInTheBarsOrderAndShowsAllFive) {
    // A click width of 6 needs a window of 18, so a window of 10 breaks the coupling. Taking the
    // window first narrows the click to 10 div 3 = 3; taking the click first would have widened
    // the window instead.
    DeclickParams p = With({10, 6, 12});
    p.RelAmplitude = 20; // below its range
    std::vector<PreviewBar> shown;
    PreviewBars bars(p, [&](PreviewBar bar, int16_t) { shown.push_back(bar); });
    bars.Init();
    EXPECT_EQ(Of(p), (Triple{10, 3, 12})); // the window comes first and wins
    EXPECT_EQ(p.RelAmplitude, 50);
    // Checks only that each bar was shown at least once, not how often or in what order.
    for (PreviewBar bar : PreviewBarOrder) EXPECT_NE(std::find(shown.begin(), shown.end(), bar), shown.end());

    DeclickParams fine;
    const DeclickParams before = fine;
    // The start values already satisfy the rules, so Init must leave them alone. The display
    // callback may be omitted.
    PreviewBars(fine).Init();
    EXPECT_EQ(Of(fine), Of(before));
}

TEST(PreviewBarsTest, APresetSetsItsValuesInOrderWithTheRulesAndTheDisplayWidth) {
    DeclickParams p; // 50, 6, 12
    p.UseBezier = false;
    p.ProcessLeft = false;
    const ClickPreset& tiny3 = FactoryClickPresets()[7]; // 50, 25, 30, display 30, 250, 0, Blip
    // A copy, so the changed display width does not reach the factory table.
    ClickPreset preset = tiny3;
    preset.ClickDisplayWidth = 77;
    // The window is set to 50, then the width of 25 raises it to 75 and the repair from 12 to 25,
    // and last the repair becomes 30. The preset's own window of 50 is not restored.
    PreviewBars(p).ChoosePreset(preset);
    // A click width of 25 pushes the window to 75 before the repair width arrives.
    EXPECT_EQ(Of(p), (Triple{75, 25, 30}));
    EXPECT_EQ(p.ClickDisplayWidth, 77);
    EXPECT_EQ(p.RelAmplitude, 250);
    EXPECT_EQ(p.RelOffset, 0);
    EXPECT_EQ(p.Shape, csBlip);
    EXPECT_FALSE(p.UseBezier); // the switches stay
    EXPECT_FALSE(p.ProcessLeft);
}

namespace {

// A tone with clicks at the given places on the left channel and one on the right.
std::vector<int16_t> Clicked(int32_t n, int level, const std::vector<int32_t>& clicks, int by) {
    // Samples are interleaved: left at 2 * i, right at 2 * i + 1.
    std::vector<int16_t> v(2 * static_cast<size_t>(n));
    for (int32_t i = 0; i < n; ++i) {
        const bool click = std::count(clicks.begin(), clicks.end(), i) > 0;
        v[2 * i] = static_cast<int16_t>(std::clamp(level + (i % 7) * 20 + (click ? by : 0), -32768, 32767));
        v[2 * i + 1] = static_cast<int16_t>(-level + (i == n / 2 ? 5000 : 0));
    }
    return v;
}

class PreviewBufferTest : public ::testing::Test {
protected:
    // The scan runs while CancelFlag is true; false stops it.
    void SetUp() override { Prog.CancelFlag = true; }
    // Prog is global, so it is reset to keep later tests independent.
    void TearDown() override { Prog = ProgramState{}; }
};

} // namespace

// The buffer is longer than one scan, so the sub-blocks and their overlap count.
TEST_F(PreviewBufferTest, RepairsInOverlappingSubBlocksAsTheScanDoes) {
    const int32_t n = 4410, first = 100000;
    // With a click width of 6 the second sub-block starts at 2994, so the click at 2995 lies in
    // the overlap 2994 to 2999.
    const std::vector<int16_t> source = Clicked(n, 1000, {500, 2995, 4000}, 8000);
    DeclickParams p;
    std::vector<int16_t> block = source;
    PreviewWork work(n);
    const int32_t clicks = PreviewDeclickBuffer(p, block.data(), first, first + n - 1, work);

    std::vector<int16_t> expected = source;
    int32_t found = ScanBuffer(p, expected.data(), first, first + 2999, nullptr, true);
    // Here next is 102999 - 6 + 1 = 102994. Positions count from first, but the buffer index
    // counts from 0, hence the offset 2 * (next - first) below. The second scan must follow the
    // first, because it reads samples the first has already repaired.
    const int32_t next = first + 2999 - p.ClickWidth + 1;
    found += ScanBuffer(p, expected.data() + 2 * (next - first), next, first + n - 1, nullptr, true);
    EXPECT_EQ(block, expected);
    EXPECT_EQ(clicks, found);
    EXPECT_GE(clicks, 4);
    // The source holds 1000 + 60 + 8000 = 9060 here, so a value below 3000 shows that the click
    // was really rebuilt.
    EXPECT_LT(block[2 * 500], 3000);
}

TEST_F(PreviewBufferTest, TheDifferenceIsTheUnrepairedLessTheRepairedSaturated) {
    const int32_t n = 2000;
    // Clicks from the floor to the ceiling: their difference does not fit in 16 bits.
    const std::vector<int16_t> source = Clicked(n, -30000, {300, 1200}, 62767);
    DeclickParams p;
    std::vector<int16_t> repaired = source;
    PreviewWork work(n);
    PreviewDeclickBuffer(p, repaired.data(), 0, n - 1, work);

    p.DiffOnly = true;
    std::vector<int16_t> diff = source;
    // Uses the same work object as the first call, so nothing left over in it may affect the
    // result.
    const int32_t clicks = PreviewDeclickBuffer(p, diff.data(), 0, n - 1, work);
    EXPECT_GE(clicks, 3);
    bool saturated = false;
    for (size_t k = 0; k < source.size(); ++k) {
        // The subtraction is done in int, so 32767 - (-30000) = 62767 is held exactly before it is
        // clamped to 32767.
        const int32_t d = source[k] - repaired[k];
        saturated = saturated || d > 32767;
        ASSERT_EQ(diff[k], std::clamp(d, -32768, 32767)) << k;
    }
    // Without a difference above the ceiling, the comparison would not have exercised the
    // clamping.
    EXPECT_TRUE(saturated);

    // Nothing repaired, nothing heard.
    DeclickParams off, neither;
    off.DiffOnly = neither.DiffOnly = true;
    off.DeclickOn = false;
    neither.ProcessLeft = neither.ProcessRight = false;
    for (const DeclickParams& q : {off, neither}) {
        std::vector<int16_t> silent = source;
        // The buffer starts as the full source, so a call that returned early without writing
        // would leave it audible and fail the check for zeros.
        EXPECT_EQ(PreviewDeclickBuffer(q, silent.data(), 0, n - 1, work), 0);
        EXPECT_TRUE(std::all_of(silent.begin(), silent.end(), [](int16_t v) { return v == 0; }));
    }
}
