// The WAV document: opening, header checks and sample access.
#include <gtest/gtest.h>

#include "core/Globals.h"
#include "core/Settings.h"
#include "core/Wavefl.h"
#include "support/ScriptedServices.h"
#include "support/WavFixture.h"

namespace vornel {
namespace {

using test::Chunk;
using test::ScriptedServices;
using test::TempDir;
using test::WavSpec;

// Restores the program-wide values a test changes.
class WaveFileTest : public ::testing::Test {
protected:
    void TearDown() override {
        Prog = ProgramState{};
        Config = Settings{};
    }
    ScriptedServices ui;
    TempDir dir;
};

TEST_F(WaveFileTest, CreateStartsEmpty) {
    WaveFile w;
    EXPECT_EQ(w.VertScale, 100);
    EXPECT_TRUE(w.MaxAmplitude);
    EXPECT_EQ(w.SelStart, -1);
    EXPECT_EQ(w.SelEnd, -1);
    EXPECT_EQ(w.SavedSelStart, -1);
    EXPECT_EQ(w.CompatStart, -1);
    EXPECT_EQ(w.CompatEnd, -1);
    EXPECT_EQ(w.ViewPos, 0);
    EXPECT_TRUE(w.FileName.empty());
}

TEST_F(WaveFileTest, OpensStandardFileAndReadsSamples) {
    const std::string path = dir / "a.wav";
    test::WriteWav(path, test::Ramp(100));
    WaveFile w;
    ASSERT_TRUE(w.Open(path, false, 0));
    EXPECT_EQ(w.FileName, path);
    EXPECT_EQ(w.DataOffset, 44u);
    EXPECT_EQ(w.DataLength, 400u);
    EXPECT_EQ(w.NumSamples, 100);
    EXPECT_EQ(w.LastSample, 99);
    EXPECT_EQ(w.PageStart, 0);
    EXPECT_EQ(w.PageLength, 100);
    EXPECT_EQ(w.CacheFirst, -1);
    EXPECT_EQ(w.OverlayCacheStep, -1);
    EXPECT_TRUE(ui.Messages.empty());
    int16_t l = 0, r = 0;
    w.ReadSample(nullptr, 42, FileOnly, l, r);
    EXPECT_EQ(l, 42);
    EXPECT_EQ(r, -42);
    auto s = w.OpenStream();
    std::vector<int16_t> buf(2 * BlockSamples);
    w.ReadRange(*s, true, 10, 19, buf.data());
    for (int i = 0; i < 10; ++i) {
        EXPECT_EQ(buf[2 * i], 10 + i);
        EXPECT_EQ(buf[2 * i + 1], -(10 + i));
    }
}

TEST_F(WaveFileTest, MissingFileFailsToOpen) {
    WaveFile w;
    EXPECT_FALSE(w.Open(dir / "none.wav", false, 0));
    EXPECT_EQ(ui.LastMessage(), "Failed to open file " + (dir / "none.wav"));
    EXPECT_EQ(ui.Messages.back().Kind, MsgKind::Error);
}

TEST_F(WaveFileTest, ReadSampleWithoutStreamRaisesWhenFileIsGone) {
    WaveFile w;
    w.FileName = dir / "gone.wav";
    int16_t l, r;
    EXPECT_THROW(w.ReadSample(nullptr, 0, AllOverlays, l, r), FileOpenError);
}

} // namespace
} // namespace vornel
