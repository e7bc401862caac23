// Normalise: the peak over both channels, the gain and its rounding, the
// chunks, Cancel in either phase, digital silence and the direct form.
#include "effects/Normalise.h"

#include <cmath>

#include "support/DocumentFixture.h"

namespace vornel::test {
namespace {

class NormaliseTest : public DocumentTest {};

TEST_F(NormaliseTest, GainBringsThePeakOfBothChannelsTo32767) {
    struct Case {
        int Left, Right; // a flat line on each channel with one sample at the peak
        int PeakLeft, PeakRight;
        bool EditLeft;
        int16_t Left0, Right0; // samples 0 afterwards
    };
    const std::vector<Case> cases = {
        {1000, -1000, 32767, 0, true, 1000, -1000}, // gain 1.0: overlays all the same
        {16384, 0, -32768, 0, true, 16384, 0},      // 16384 * 32767/32768 = 16383.5, to even
        {16385, 0, -32768, 0, true, 16384, 0},      // 16384.49..
        {100, 100, 0, -20000, true, 164, 164},      // the peak in the right channel
        {100, 100, 20000, 0, false, 100, 164},      // the peak in the unticked left channel
    };
    for (const Case& c : cases) {
        Open(10, Spike(c.Left, 5, c.PeakLeft - c.Left), Spike(c.Right, 5, c.PeakRight - c.Right));
        Prog.EditLeft = c.EditLeft;
        EXPECT_EQ(Normalise(wave, false), NormaliseResult::Done);
        EXPECT_EQ(Read(0, 0), c.Left0) << c.Left;
        EXPECT_EQ(Read(0, 1), c.Right0) << c.Left;
        ASSERT_EQ(wave.UndoList.size(), 1u);
        EXPECT_EQ(wave.UndoList[0].Count, c.EditLeft ? 2 : 1);
        if (c.PeakLeft == -32768) {
            EXPECT_EQ(Read(5, 0), -32767);
        }
        wave.Overlays.Clear();
        wave.UndoList.clear();
        Prog.EditLeft = true;
    }
}

// Chunks start 2999 apart; every selected sample is scaled once, none beyond.
TEST_F(NormaliseTest, ChunksCoverTheSelectionOnce) {
    struct Case {
        int32_t Samples, Overlays;
    };
    for (const Case c : {Case{3000, 2}, Case{2999 * 2 + 1, 4}, Case{2999 * 2 + 2, 6}}) {
        Open(
            c.Samples + 2, [](int i) { return i % 2 ? 1000 : -1000; }, Spike(0, 7, 16000));
        wave.SelStart = 1;
        wave.SelEnd = c.Samples;
        EXPECT_EQ(Normalise(wave, false), NormaliseResult::Done);
        EXPECT_EQ(wave.UndoList.at(0).Count, c.Overlays) << c.Samples;
        EXPECT_EQ(Read(0, 0), -1000);
        EXPECT_EQ(Read(c.Samples + 1, 0), (c.Samples + 1) % 2 ? 1000 : -1000);
        for (int32_t i = 1; i <= c.Samples; ++i) ASSERT_EQ(std::abs(Read(i, 0)), 2048) << i;
        wave.Overlays.Clear();
        wave.UndoList.clear();
    }
}

// The scan goes through many runs side by side; the peak is the largest
// magnitude of every selected sample as read through the overlays, wherever it lies.
TEST_F(NormaliseTest, PeakOverManyRunsIsThatOfEverySampleRead) {
    constexpr int32_t n = 700'001;
    struct Case {
        const char* Name;
        int32_t At, Channel, Value; // one sample of the file set
        int32_t LineFrom, LineTo;   // a line overlay on the left channel from -16 to 18000 (none when equal)
        int32_t Peak;
    };
    const std::vector<Case> cases = {
        {"the last sample", n - 1, 1, -20000, 0, 0, 20000},
        {"-32768 in a middle run", 350'123, 0, -32768, 0, 0, 32768},
        {"the file's peak under a line", 200'000, 0, 30000, 199'000, 203'000, 18000},
        {"the peak only in a line", 10, 1, 2000, 600'000, 606'000, 18000},
        {"the first sample", 0, 0, 9000, 0, 0, 9000},
    };
    for (const Case& c : cases) {
        auto base = [](int i) { return i % 7 * 100 - 300; };
        Open(
            n, [&](int i) { return c.Channel == 0 && i == c.At ? c.Value : base(i); },
            [&](int i) { return c.Channel == 1 && i == c.At ? c.Value : base(i); });
        if (c.LineFrom != c.LineTo) wave.Overlays.AddLine(c.LineFrom, c.LineTo, 0, -16, 18000);
        auto stream = wave.OpenStream();
        Samples before(2 * n), after(2 * n);
        wave.ReadRange(*stream, true, 0, n - 1, before.data());
        EXPECT_EQ(Normalise(wave, false), NormaliseResult::Done) << c.Name;
        wave.ReadRange(*stream, true, 0, n - 1, after.data());
        const double gain = 32767.0 / c.Peak;
        for (size_t i = 0; i < before.size(); ++i)
            ASSERT_EQ(after[i], static_cast<int16_t>(std::nearbyint(before[i] * gain)))
                << c.Name << " at " << i;
        wave.Overlays.Clear();
        wave.UndoList.clear();
    }
}

TEST_F(NormaliseTest, DigitalSilenceAndSingleSampleChangeNothing) {
    Open(10, Level(0), Level(0));
    EXPECT_EQ(Normalise(wave, false), NormaliseResult::Silent);
    wave.SelEnd = wave.SelStart;
    EXPECT_EQ(Normalise(wave, false), NormaliseResult::Nothing);
    EXPECT_TRUE(wave.Overlays.Empty());
    EXPECT_TRUE(wave.UndoList.empty());
    EXPECT_FALSE(Prog.SaveEnabled);
}

TEST_F(NormaliseTest, CancelInTheScanChangesNothingAndInTheApplicationKeepsWhatWasDone) {
    // 7000 samples are three chunks. Steps: 1 the display, 2 .. 4 the scan's
    // chunks, 5 the second caption, 6 .. 8 the chunks scaled; Cancel comes
    // with step CancelAfter + 1.
    struct Case {
        int CancelAfter;
        NormaliseResult Result;
        size_t Overlays;
    };
    for (const Case c : {Case{2, NormaliseResult::Cancelled, 0}, Case{3, NormaliseResult::Cancelled, 0},
                         Case{6, NormaliseResult::Done, 2}, Case{7, NormaliseResult::Done, 4}}) {
        ScriptedServices cancelling;
        cancelling.CancelAfterSteps = c.CancelAfter;
        Open(7000, Level(100), Level(200));
        EXPECT_EQ(Normalise(wave, false), c.Result) << c.CancelAfter;
        EXPECT_EQ(wave.Overlays.Count(), c.Overlays) << c.CancelAfter;
        EXPECT_EQ(wave.UndoList.size(), c.Overlays ? 1u : 0u);
        if (c.Overlays) {
            EXPECT_EQ(cancelling.Captions, (std::vector<std::string>{" Scanning:", " Normalizing:"}));
        }
        wave.Overlays.Clear();
        wave.UndoList.clear();
    }
}

TEST_F(NormaliseTest, DirectWritesTheTickedChannelsIntoTheFile) {
    Open(5000, Spike(1000, 4000, 15000), Level(-8000));
    Prog.EditRight = false;
    EXPECT_EQ(Normalise(wave, true), NormaliseResult::Done);
    EXPECT_TRUE(wave.Overlays.Empty());
    EXPECT_TRUE(wave.UndoList.empty());
    const Samples after = ReadWavSamples(path);
    EXPECT_EQ(after[0], 2048);
    EXPECT_EQ(after[2 * 4000], 32767);
    EXPECT_EQ(after[2 * 4999 + 1], -8000);
}

// A disk that fills up ends the direct form with the error after the chunks written.
TEST_F(NormaliseTest, DirectStopsAtAFailedWrite) {
    Open(9000, Level(1000), Level(-16384));
    {
        FailingWrites full(12000 + 100);
        EXPECT_EQ(Normalise(wave, true), NormaliseResult::Done);
    }
    EXPECT_EQ(ui.LastMessage(), "Failed to write to " + path);
    const Samples after = ReadWavSamples(path);
    EXPECT_EQ(after[2 * 2998], 2000);
    EXPECT_EQ(after[2 * 6500], 1000);
}

TEST_F(NormaliseTest, FileThatCannotBeOpenedBeeps) {
    Open(10, Level(5), Level(5));
    std::remove(path.c_str());
    EXPECT_EQ(Normalise(wave, false), NormaliseResult::Nothing);
    EXPECT_EQ(ui.Beeps, 1);
}

} // namespace
} // namespace vornel::test
