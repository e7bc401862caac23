// The compressor: the threshold as a magnitude, the curve at its corners,
// the menu operation's chunks, channels and Cancel.
#include "effects/Compressor.h"

#include <vector>

#include "support/DocumentFixture.h"

namespace vornel::test {
namespace {

class CompressorTest : public DocumentTest {};

TEST(CompressCurveTest, ThresholdIsSixDecibelsPerDoublingFromFullScale) {
    struct Case {
        double Threshold;
        int16_t T;
    };
    for (const Case c : {Case{9.0, 11585}, Case{3.0, 23170}, Case{12.0, 8192}, Case{6.5, 15464}})
        EXPECT_EQ(CompressCurve(2.5, c.Threshold).T(), c.T) << c.Threshold;
}

TEST(CompressCurveTest, ValuesAcrossTheCurve) {
    struct Case {
        double Factor, Threshold;
        int16_t In, Out;
    };
    const std::vector<Case> cases = {
        {2.5, 9.0, 0, 0},
        {2.5, 9.0, 1, 2},
        {2.5, 9.0, -1, -2},
        {2.5, 9.0, 100, 163},
        {2.5, 9.0, 11585, 18926},
        {2.5, 9.0, 11586, 18926},
        {2.5, 9.0, 20000, 24424},
        {2.5, 9.0, -20000, -24424},
        {2.5, 9.0, 32767, 32767},
        {2.5, 9.0, -32768, -32767},
        {6.0, 3.0, 23170, 30651},
        {6.0, 3.0, 32767, 32767},
        {6.0, 3.0, 20000, 26458},
        {6.0, 3.0, -32768, -32767},
        {6.0, 3.0, 1, 1},
        // Factor 1.0 is a plain gain of 1: everything but -32768 passes unchanged.
        {1.0, 9.0, 12345, 12345},
        {1.0, 9.0, -32767, -32767},
        {1.0, 12.0, 32767, 32767},
        {1.0, 3.0, -32768, -32767},
    };
    for (const Case& c : cases) {
        int16_t v = c.In;
        CompressBuffer(&v, 1, c.Factor, c.Threshold);
        EXPECT_EQ(v, c.Out) << c.In << " at " << c.Threshold << " dB, " << c.Factor << ":1";
    }
    EXPECT_NEAR(CompressCurve(6.0, 3.0).G(), 1.3229, 1e-4);
}

// Every selected sample passes the curve once, each channel with its own
// value; the menu form reads through the overlays and undoes as one group.
TEST_F(CompressorTest, CompressesTheSelectionOnTheEditedChannels) {
    struct Case {
        bool Direct, EditLeft, EditRight;
    };
    for (const Case c : {Case{false, true, true}, Case{false, false, true}, Case{true, false, true},
                         Case{true, true, false}}) {
        Open(
            7000, [](int i) { return i % 2 ? 20000 : -100; }, [](int i) { return i % 3 ? 11586 : -32768; });
        wave.SelStart = 1;
        wave.SelEnd = 6999 - 1;
        Prog.EditLeft = c.EditLeft;
        Prog.EditRight = c.EditRight;
        const int32_t n = Compress(wave, c.Direct, 2.5, 9.0);
        EXPECT_EQ(n, c.Direct ? 0 : 3 * (c.EditLeft + c.EditRight));
        EXPECT_EQ(wave.UndoList.size(), c.Direct ? 0u : 1u);
        const std::vector<int16_t> file = ReadWavSamples(path);
        for (int32_t i = 0; i < 7000; ++i) {
            const bool inside = i >= 1 && i <= 6998;
            const int16_t left = i % 2 ? 20000 : -100, right = i % 3 ? 11586 : -32768;
            const int16_t wantLeft = inside && c.EditLeft ? (i % 2 ? 24424 : -163) : left;
            const int16_t wantRight = inside && c.EditRight ? (i % 3 ? 18926 : -32767) : right;
            ASSERT_EQ(Read(i, 0), wantLeft) << i;
            ASSERT_EQ(Read(i, 1), wantRight) << i;
            ASSERT_EQ(file[2 * i], c.Direct ? wantLeft : left) << i;
            ASSERT_EQ(file[2 * i + 1], c.Direct ? wantRight : right) << i;
        }
        wave.Overlays.Clear();
        wave.UndoList.clear();
    }
}

// Cancel after the first chunk keeps it as one group; nothing without a selection.
TEST_F(CompressorTest, CancelKeepsTheChunksDone) {
    Open(9000, Level(20000), Level(20000));
    ui.CancelAfterSteps = 2; // the display's first step, then the first chunk's
    EXPECT_EQ(Compress(wave, false, 2.5, 9.0), 2);
    EXPECT_EQ(ui.Captions, (std::vector<std::string>{" Compressing:"}));
    ASSERT_EQ(wave.UndoList.size(), 1u);
    EXPECT_EQ(Read(2998, 0), 24424);
    EXPECT_EQ(Read(2999, 0), 20000);
    wave.SelEnd = wave.SelStart;
    EXPECT_EQ(Compress(wave, false, 2.5, 9.0), 0);
    EXPECT_EQ(wave.UndoList.size(), 1u);
}

} // namespace
} // namespace vornel::test
