/*
 * Checks the conversion between sample counts and time texts, in both directions and at both
 * sample rates. FormatTime and ParseTime take no rate: they read it, and the choice between
 * thousandths and CD frames, from the global Prog. Each table row therefore sets both before its
 * call, and the fixture puts back 44100 and thousandths, which the round-trip test relies on.
 */
#include "core/Timefmt.h"

#include <gtest/gtest.h>

#include "core/Globals.h"

namespace vornel {
namespace {

// Restores the rate and the frames switch that a test changes.
class TimeTexts : public ::testing::Test {
protected:
    void TearDown() override {
        Prog.AdoptRate(44100);
        Prog.UseFrames = false;
    }
};

struct Formatted {
    int32_t Rate;
    bool Frames;
    int32_t Sample;
    const char* Text;
};

TEST_F(TimeTexts, FormatsMinutesSecondsAndFraction) {
    // Fractions are cut, not rounded: 22050 samples are 37.5 frames of 588 and give 37, and 24
    // samples at 48000 are half a millisecond and give 000.
    const Formatted cases[] = {
        {44100, false, 0, "00:00.000"},
        {44100, false, 3991050, "01:30.500"},
        {44100, true, 3991050, "01:30.37"},
        {44100, false, 100 * 60 * 44100, "100:00.000"},
        {44100, true, 22050, "00:00.37"},
        {44100, true, 44099, "00:00.74"},
        {48000, false, 48000 * 61 + 24, "01:01.000"},
        {48000, false, 47999, "00:00.999"},
    };
    for (const auto& c : cases) {
        Prog.AdoptRate(c.Rate);
        Prog.UseFrames = c.Frames;
        EXPECT_EQ(FormatTime(c.Sample), c.Text) << c.Sample;
    }
}

struct Parsed {
    int32_t Rate;
    bool Frames;
    const char* Text;
    int32_t Sample;
};

TEST_F(TimeTexts, ParsesMinutesSecondsFractionsAndFrames) {
    const Parsed cases[] = {
        {44100, false, "1:30.5", 3991050},
        {44100, false, "90", 3969000},
        {44100, false, "0.25", 11025},
        {44100, false, "2:", 5292000},
        {44100, false, "", 0},
        {44100, false, "abc", 0},
        {44100, false, "0.123456", 5424},     // digits beyond the thousandths are ignored
        {44100, false, "1:2:3", 44100 * 123}, // a second colon replaces the minutes
        {44100, false, " 1 : 0 1 ", 44100 * 61},
        {44100, true, "1:30.37", 3990756}, // 90 s and 37 frames of 588 samples
        {44100, true, "0.1", 588},         // one CD frame
        {48000, false, "1.5", 72000},
        {48000, true, "0.1", 640},
        {44100, false, "300:00", 44100 * 18000}, // five hours: no 32-bit wrap
    };
    for (const auto& c : cases) {
        Prog.AdoptRate(c.Rate);
        Prog.UseFrames = c.Frames;
        EXPECT_EQ(ParseTime(c.Text), c.Sample) << c.Text;
    }
}

TEST_F(TimeTexts, ATextReadsBackAsTheSampleItWasMadeFrom) {
    // These samples fall on whole milliseconds (441 is 10 ms), so the cut loses nothing; sample 1
    // would print as 00:00.000 and read back as 0.
    for (int32_t s : {0, 441, 44100, 3991050, 100 * 60 * 44100}) EXPECT_EQ(ParseTime(FormatTime(s)), s);
}

} // namespace
} // namespace vornel
