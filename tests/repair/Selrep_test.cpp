// Smooth Abrasion and the fades: the values of the edge cases, the chunk
// rule of the smoothing, Cancel and the edit switches; Replace From File's
// raw copy.
#include "repair/Selrep.h"

#include <vector>

#include "DeclickFixture.h"

namespace vornel::test {
namespace {

class SelrepTest : public DeclickTest {
protected:
    std::vector<int16_t> Channel(int ch, int32_t from, int32_t to) const {
        std::vector<int16_t> v;
        for (int32_t i = from; i <= to; ++i) v.push_back(Read(i, ch));
        return v;
    }
};

TEST_F(SelrepTest, SmoothEdgeCases) {
    struct Case {
        std::vector<int> Samples;
        int32_t SelStart, SelEnd;
        std::vector<int16_t> Expected; // SelStart .. SelEnd afterwards
    };
    const std::vector<Case> cases = {
        {{0, 10, 20, 30, 99}, 1, 3, {10, 20, 30}}, // the selection's last sample stays
        {{-1, -1, 0, 5}, 1, 2, {0, 0}},            // (-1 - 1 + 0) div 3 truncates toward zero
        {{9, 3, 6, 0}, 0, 2, {7, 6, 6}},           // the first sample of the file is its own neighbour
    };
    for (const Case& c : cases) {
        const auto& s = c.Samples;
        Open(
            static_cast<int>(s.size()), [&](int i) { return s[i]; }, [&](int i) { return -s[i]; });
        wave.SelStart = c.SelStart;
        wave.SelEnd = c.SelEnd;
        EXPECT_EQ(Smooth(wave), 2);
        EXPECT_EQ(Channel(0, c.SelStart, c.SelEnd), c.Expected);
        std::vector<int16_t> negated;
        for (int16_t v : c.Expected) negated.push_back(static_cast<int16_t>(-v));
        EXPECT_EQ(Channel(1, c.SelStart, c.SelEnd), negated);
        EXPECT_EQ(ui.Captions.back(), " Smoothing:");
        wave.Overlays.Clear();
        wave.UndoList.clear();
    }
}

// The first sample of every later chunk sees its left neighbour as just
// smoothed; all others see the values as they were.
TEST_F(SelrepTest, SmoothChunksAdvanceBy2999) {
    auto f = [](int i) { return (i * 7919) % 20001 - 10000; };
    Open(8000, f, [](int i) { return i % 2 ? 3000 : -3000; });
    const int32_t a = 100, z = 7000;
    wave.SelStart = a;
    wave.SelEnd = z;
    std::vector<int> expected(8000);
    for (int i = 0; i < 8000; ++i) expected[i] = f(i);
    for (int32_t k = a; k < z; ++k) {
        const bool chunkStart = k > a && (k - a) % 2999 == 0;
        const int prev = chunkStart ? expected[k - 1] : f(k - 1);
        expected[k] = (prev + f(k) + f(k + 1)) / 3;
    }
    EXPECT_EQ(Smooth(wave), 6); // three chunks: a .. a+2999, .. a+5998, .. z
    ASSERT_EQ(wave.UndoList.size(), 1u);
    EXPECT_EQ(wave.UndoList[0].Count, 6);
    for (int i = 0; i < 8000; ++i) ASSERT_EQ(Read(i, 0), expected[i]) << i;
    wave.Undo();
    EXPECT_EQ(Read(a + 1, 0), f(a + 1));
}

TEST_F(SelrepTest, FadeEdgeCases) {
    struct Case {
        int N;
        int Value;
        bool In;
        std::vector<int16_t> Expected;
    };
    const std::vector<Case> cases = {
        {5, 1000, true, {0, 250, 500, 750, 1000}},
        {3, 3, false, {3, 2, 0}}, // round(1.5) goes to the even 2
        {3, -3, true, {0, -2, -3}},
    };
    for (const Case& c : cases) {
        Open(c.N, Level(c.Value), Level(c.Value));
        EXPECT_EQ(Fade(wave, c.In), 2);
        EXPECT_EQ(Channel(0, 0, c.N - 1), c.Expected);
        EXPECT_EQ(Channel(1, 0, c.N - 1), c.Expected);
        EXPECT_EQ(ui.Captions.back(), " Fading:");
        wave.Overlays.Clear();
    }
}

TEST_F(SelrepTest, FadeOf6000SamplesIsTwoChunksAndFourOverlays) {
    Open(6000, Level(6000), Level(-6000));
    EXPECT_EQ(Fade(wave, false), 4);
    ASSERT_EQ(wave.UndoList.size(), 1u);
    EXPECT_EQ(wave.UndoList[0].Count, 4);
    EXPECT_EQ(wave.Overlays.At(0).Last, 2999);
    EXPECT_EQ(wave.Overlays.At(2).First, 3000);
    EXPECT_EQ(wave.Overlays.At(0).Partner, &wave.Overlays.At(1));
    EXPECT_EQ(Read(0, 0), 6000);
    EXPECT_EQ(Read(3000, 1), -2999); // -6000 (1 - 3000/5999) = -2999.4999...
    EXPECT_EQ(Read(5999, 0), 0);
}

TEST_F(SelrepTest, NothingWithoutARangeOrAFile) {
    Open(10, Level(100), Level(100));
    wave.SelStart = wave.SelEnd = 4;
    EXPECT_EQ(Fade(wave, true), 0);
    EXPECT_EQ(Smooth(wave), 0);
    wave.SelStart = 0;
    std::remove(path.c_str());
    EXPECT_EQ(Fade(wave, true), 0);
    EXPECT_EQ(Smooth(wave), 0);
    EXPECT_EQ(ui.Beeps, 2);
    EXPECT_TRUE(wave.UndoList.empty());
}

// Cancel while the second chunk's messages run: the first chunk stays, as one undo group.
TEST_F(SelrepTest, CancelKeepsTheChunksDoneAsOneGroup) {
    for (bool smooth : {true, false}) {
        ScriptedServices cancelling;
        cancelling.CancelAfterSteps = 2; // the progress display's own step and the first chunk's
        Open(
            7000, [](int i) { return i % 100; }, Level(900));
        EXPECT_EQ(smooth ? Smooth(wave) : Fade(wave, true), 2) << smooth;
        ASSERT_EQ(wave.UndoList.size(), 1u);
        EXPECT_EQ(wave.Overlays.At(0).Last, smooth ? 2998 : 2999);
        EXPECT_EQ(Read(4000, 1), 900);
        wave.Overlays.Clear();
        wave.UndoList.clear();
    }
}

TEST_F(SelrepTest, OnlyTheEditedChannelChanges) {
    Open(6, Level(600), Level(600));
    Prog.EditLeft = false;
    EXPECT_EQ(Fade(wave, true), 1);
    EXPECT_EQ(Read(0, 0), 600);
    EXPECT_EQ(Read(0, 1), 0);
    EXPECT_EQ(wave.Overlays.At(0).Partner, nullptr);
}

class ReplaceTest : public DeclickTest {
protected:
    void SetUp() override {
        Open(
            100, [](int i) { return i; }, [](int i) { return -i; });
        sourcePath = dir / "source.wav";
        WriteWav(sourcePath, MakeSamples(
                                 20, [](int i) { return 1000 + i; }, [](int i) { return -1000 - i; }));
        ASSERT_TRUE(source.Open(sourcePath, true, 0));
    }
    std::string sourcePath;
    WaveFile source;
};

TEST_F(ReplaceTest, CopiesWhatBothFilesHold) {
    struct Case {
        int32_t SelStart;
        int64_t StartAt, Count, Copied;
    };
    const std::vector<Case> cases = {
        {95, 1, 10, 5},   // 10 samples asked at the last 5 of the open file
        {10, 11, 10, 10}, // the replacement holds exactly the 10 from sample 11
        {10, 11, 50, 10}, // ... and no more
        {10, 0, 5, 0},    // a start below 1
        {10, 21, 5, 0},   // beyond the replacement's end
        {10, 1, 0, 0},    // no samples
    };
    for (const Case& c : cases) {
        WriteWav(path, MakeSamples(
                           100, [](int i) { return i; }, [](int i) { return -i; }));
        wave.SelStart = c.SelStart;
        wave.SelEnd = c.SelStart + 2;
        EXPECT_EQ(ReplaceSamples(wave, source, c.StartAt, c.Count), c.Copied)
            << c.SelStart << " " << c.StartAt;
        const Samples after = ReadWavSamples(path);
        for (int i = 0; i < 100; ++i) {
            const bool copied = i >= c.SelStart && i < c.SelStart + c.Copied;
            const int expected = copied ? 1000 + (c.StartAt - 1) + (i - c.SelStart) : i;
            ASSERT_EQ(after[2 * i], expected) << i;
            ASSERT_EQ(after[2 * i + 1], -expected) << i;
        }
    }
    EXPECT_TRUE(wave.Overlays.Empty());
}

TEST_F(ReplaceTest, NeverWritesPastWhatACutOffFileHoldsAndReportsAFullDisk) {
    WavLayout layout;
    layout.DataLengthOverride = 0xFFFFFFF0; // 30 samples held, 4 GiB claimed
    WriteWav(path, MakeSamples(30, Level(1), Level(1)), layout);
    ASSERT_TRUE(wave.Open(path, false, 0));
    const size_t size = ReadFile(path).size();
    wave.SelStart = 25;
    EXPECT_EQ(ReplaceSamples(wave, source, 1, 20), 5);
    EXPECT_EQ(ReadFile(path).size(), size);

    wave.SelStart = 0;
    const FailingWrites full(8);
    EXPECT_LT(ReplaceSamples(wave, source, 1, 20), 20);
    EXPECT_EQ(ui.LastMessage(), "Failed to write to " + path);
}

TEST_F(ReplaceTest, CopiesLongRunsInPiecesAndStopsOnCancel) {
    WriteWav(path, MakeSamples(9000, Level(1), Level(1)));
    ASSERT_TRUE(wave.Open(path, false, 0));
    WriteWav(sourcePath, MakeSamples(
                             9000, [](int i) { return i; }, Level(2)));
    ASSERT_TRUE(source.Open(sourcePath, true, 0));
    wave.SelStart = 0;
    ui.CancelAfterSteps = 2; // after the first two pieces
    EXPECT_EQ(ReplaceSamples(wave, source, 1, 9000), 4000);
    EXPECT_EQ(ui.Captions.back(), " Replacing:");
    const Samples after = ReadWavSamples(path);
    EXPECT_EQ(after[2 * 3999], 3999);
    EXPECT_EQ(after[2 * 4000], 1);
}

// A disk that fills up stops the copy with the error; a data chunk that
// claims more than the file holds is not written past the file's end.
TEST_F(ReplaceTest, StopsAtAFailedWriteAndNeverGrowsTheFile) {
    WriteWav(path, MakeSamples(9000, Level(1), Level(1)));
    ASSERT_TRUE(wave.Open(path, false, 0));
    WriteWav(sourcePath, MakeSamples(9000, Level(3), Level(3)));
    ASSERT_TRUE(source.Open(sourcePath, true, 0));
    wave.SelStart = 0;
    {
        FailingWrites full(8000 + 100);
        EXPECT_EQ(ReplaceSamples(wave, source, 1, 9000), 2000);
    }
    EXPECT_EQ(ui.LastMessage(), "Failed to write to " + path);

    WavLayout claims;
    claims.DataLengthOverride = 4 * 200;
    WriteWav(path, MakeSamples(100, Level(1), Level(1)), claims);
    ASSERT_TRUE(wave.Open(path, false, 0));
    wave.SelStart = 50;
    EXPECT_EQ(ReplaceSamples(wave, source, 1, 100), 50);
    const Samples after = ReadWavSamples(path);
    EXPECT_EQ(after.size(), 2u * 100);
    EXPECT_EQ(after[2 * 99], 3);
}

// From the open file itself to a later place: every sample arrives as it was.
TEST_F(ReplaceTest, CopiesWithinTheSameFileWithoutSmearing) {
    WaveFile same;
    ASSERT_TRUE(same.Open(path, true, 0));
    wave.SelStart = 10;
    EXPECT_EQ(ReplaceSamples(wave, same, 6, 30), 30);
    const Samples after = ReadWavSamples(path);
    for (int i = 10; i < 40; ++i) ASSERT_EQ(after[2 * i], i - 5) << i;
}

} // namespace
} // namespace vornel::test
