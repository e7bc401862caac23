// The peak summary: its ranges against a direct scan, its updates after
// edits, undo, redo and direct writes, and its build thread.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <functional>
#include <random>
#include <thread>

#include "core/Globals.h"
#include "core/Peaks.h"
#include "core/Wavefl.h"
#include "support/GatedStream.h"
#include "support/ScriptedServices.h"
#include "support/SeenSamples.h"
#include "support/WavFixture.h"

namespace vornel {
namespace {

// Ranges of every size from the summary against a direct scan of the samples.
void ExpectMatchesScan(const WaveFile& wave, const PeakSummary& summary, unsigned seed) {
    const test::Samples samples = test::SeenSamples(wave);
    std::mt19937 random(seed);
    const int64_t blocks = summary.Blocks();
    for (int i = 0; i < 60; ++i) {
        const int64_t b0 = i == 0 ? 0 : std::uniform_int_distribution<int64_t>(0, blocks - 1)(random);
        const int64_t b1 =
            i == 0 ? blocks : b0 + 1 + std::uniform_int_distribution<int64_t>(0, blocks - b0 - 1)(random);
        PeakEntry want;
        const size_t end = std::min(samples.size(), static_cast<size_t>(2 * b1 * PeakSummary::Block));
        for (size_t k = static_cast<size_t>(2 * b0 * PeakSummary::Block); k < end; ++k)
            want.Channel[k % 2].Add(samples[k]);
        const PeakEntry got = summary.Range(b0, b1);
        for (int c = 0; c < 2; ++c)
            ASSERT_EQ(got.Channel[c], want.Channel[c]) << "blocks " << b0 << " .. " << b1 << " channel " << c;
    }
}

// A file of noise whose last block holds one sample, with a few loud single samples.
class PeaksTest : public ::testing::Test {
protected:
    static constexpr int Samples = 300'033;
    test::ScriptedServices ui;
    test::TempDir dir;
    WaveFile wave;
    ProgramState savedProg = Prog;

    void SetUp() override {
        std::mt19937 random(7);
        std::uniform_int_distribution<int> noise(-3000, 3000);
        test::Samples samples(2 * Samples);
        for (auto& v : samples) v = static_cast<int16_t>(noise(random));
        samples[2 * 12345] = 30000;
        samples[2 * 299'999 + 1] = -32768;
        test::WriteWav(dir / "noise.wav", samples);
        ASSERT_TRUE(wave.Open(dir / "noise.wav", false, 0));
    }
    void TearDown() override { Prog = savedProg; }

    void Build() {
        wave.Summary = std::make_unique<PeakSummary>(wave.DataOffset, wave.NumSamples);
        auto stream = wave.OpenStream();
        wave.Summary->Build(*stream);
    }
    void Refresh() {
        auto stream = wave.OpenStream();
        wave.Summary->Refresh(wave, *stream);
    }
};

TEST_F(PeaksTest, RangesEqualADirectScanAtEveryLevel) {
    Build();
    EXPECT_TRUE(wave.Summary->Done());
    EXPECT_EQ(wave.Summary->Blocks(), (Samples + 255) / 256);
    ExpectMatchesScan(wave, *wave.Summary, 1);
    const PeakEntry all = wave.Summary->Range(0, wave.Summary->Blocks());
    EXPECT_EQ(all.Channel[0].High, 30000);
    EXPECT_EQ(all.Channel[1].Low, -32768);
}

// A summary as long as a file of 1.2 GB over the short file: the rest reads
// as silence, and the top levels of so long a file are built as well.
TEST_F(PeaksTest, ALongFileHasItsTopLevelsBuiltToo) {
    constexpr int32_t Long = 300'000'000;
    PeakSummary summary(wave.DataOffset, Long);
    auto stream = wave.OpenStream();
    summary.Build(*stream);
    ASSERT_TRUE(summary.Done());
    const PeakEntry all = summary.Range(0, summary.Blocks());
    EXPECT_EQ(all.Channel[0].High, 30000);
    EXPECT_EQ(all.Channel[1].Low, -32768);
    const PeakEntry silence = summary.Range(2000, summary.Blocks());
    EXPECT_EQ(silence.Channel[0], (PeakRange{0, 0}));
    EXPECT_EQ(silence.Channel[1], (PeakRange{0, 0}));
}

TEST_F(PeaksTest, EditsUndoRedoAndDirectWritesMatchARebuild) {
    Build();
    ASSERT_TRUE(wave.Overlays.AddLine(1000, 90'000, 0, -20000, 20000)); // spans many blocks
    auto stored = std::make_unique<Interpolation>();
    stored->Allocate(12'300, 12'400, 0); // silences the loud sample
    ASSERT_TRUE(wave.Overlays.Add(stored, 0));
    ASSERT_TRUE(wave.CloseUndoGroup(2));
    Refresh();
    ExpectMatchesScan(wave, *wave.Summary, 2);
    EXPECT_EQ(wave.Summary->Range(0, wave.Summary->Blocks()).Channel[0].High, 20000);

    wave.Undo();
    Refresh();
    ExpectMatchesScan(wave, *wave.Summary, 3);
    EXPECT_EQ(wave.Summary->Range(0, wave.Summary->Blocks()).Channel[0].High, 30000);

    wave.Redo();
    Refresh();
    ExpectMatchesScan(wave, *wave.Summary, 4);

    ASSERT_TRUE(wave.Save()); // the overlays go into the file: nothing changes as seen
    Refresh();
    ExpectMatchesScan(wave, *wave.Summary, 5);

    const std::vector<int16_t> loud(2 * 10, 25000);
    auto file = wave.OpenStream(OpenMode::ReadWrite);
    wave.WriteRange(*file, 200'000, 200'009, loud.data());
    file.reset();
    Refresh();
    ExpectMatchesScan(wave, *wave.Summary, 6);
    EXPECT_EQ(wave.Summary->Range(781, 782).Channel[1].High, 25000);
}

using test::GatedStream;

int Threads() {
    int n = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator("/proc/self/task")) ++n;
    return n;
}

// Waits until `done`, or a good while: a thread that has been joined may
// still be listed for a moment.
bool WaitFor(const std::function<bool()>& done) {
    for (int i = 0; i < 5000 && !done(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    return done();
}

// The summary reads 2^18 samples a time: this file takes two reads.
TEST_F(PeaksTest, AnEditDuringTheBuildIsWorkedInOnceTheBuildHasPassedIt) {
    std::atomic<int> allowed = 1, notified = 0;
    wave.Summary = std::make_unique<PeakSummary>(wave.DataOffset, wave.NumSamples);
    wave.Summary->Start(std::make_unique<GatedStream>(wave.OpenStream(), allowed), [&] { ++notified; });
    ASSERT_TRUE(WaitFor([&] { return wave.Summary->Ready() > 0; }));
    EXPECT_FALSE(wave.Summary->Done());
    ASSERT_TRUE(wave.Overlays.AddLine(280'000, 290'000, 1, 31000, 31000)); // beyond the part built
    ASSERT_TRUE(wave.Overlays.AddLine(100, 200, 1, 32000, 32000));         // within it
    Refresh();
    EXPECT_EQ(wave.Summary->Range(0, 1).Channel[1].High, 32000);
    allowed = 1;
    ASSERT_TRUE(WaitFor([&] { return wave.Summary->Done(); }));
    Refresh();
    ExpectMatchesScan(wave, *wave.Summary, 7);
    EXPECT_GE(notified.load(), 1);
}

TEST_F(PeaksTest, ClosingTheDocumentDuringTheBuildLeavesNoThreadBehind) {
    const int before = Threads();
    std::atomic<int> allowed = 1;
    {
        auto doc = std::make_unique<WaveFile>();
        ASSERT_TRUE(doc->Open(dir / "noise.wav", false, 0));
        doc->Summary = std::make_unique<PeakSummary>(doc->DataOffset, doc->NumSamples);
        doc->Summary->Start(std::make_unique<GatedStream>(doc->OpenStream(), allowed), {});
        ASSERT_TRUE(WaitFor([&] { return doc->Summary->Ready() > 0; }));
        EXPECT_EQ(Threads(), before + 1);
        allowed = 1000; // the build may go on while the document closes
    }
    EXPECT_TRUE(WaitFor([&] { return Threads() == before; }));
}

} // namespace
} // namespace vornel
