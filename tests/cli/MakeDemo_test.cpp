// vornel-cli make-demo: a valid recording of the asked length with the clicks it lists.
#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <set>
#include <sstream>
#include <thread>

#include "cli/RunCli.h"
#include "support/WavFixture.h"

namespace vornel::test {
namespace {

struct ListedClick {
    int Position = 0, Width = 0, Amplitude = 0;
    std::string Shape, Channels;
};

std::vector<ListedClick> Parse(const std::string& out) {
    std::vector<ListedClick> clicks;
    for (const std::string& line : Lines(out)) {
        ListedClick c;
        std::istringstream(line) >> c.Position >> c.Width >> c.Shape >> c.Channels >> c.Amplitude;
        clicks.push_back(c);
    }
    return clicks;
}

int16_t At(const std::vector<uint8_t>& wav, int index, int channel) {
    const size_t p = 44 + 4 * static_cast<size_t>(index) + 2 * channel;
    return static_cast<int16_t>(wav[p] | wav[p + 1] << 8);
}

TEST(CliMakeDemo, WritesAValidRecordingOfTheAskedLength) {
    TempDir dir;
    const CliResult made = RunCli({"make-demo", dir / "demo.wav", "--seconds", "3"});
    ASSERT_EQ(made.Code, 0) << made.Err;
    EXPECT_EQ(made.Out, "");
    EXPECT_EQ(made.Err, "");
    EXPECT_EQ(std::filesystem::file_size(dir / "demo.wav"), 44u + 4u * 3 * 44100);
    const CliResult info = RunCli({"info", dir / "demo.wav"});
    EXPECT_EQ(info.Out,
              "rate: 44100\ndata-offset: 44\ndata-length: 529200\nsamples: 132300\nlength: 00:03.000\n");
    EXPECT_EQ(info.Err, "");
}

TEST(CliMakeDemo, TheSameArgumentsGiveTheSameFile) {
    TempDir dir;
    ASSERT_EQ(RunCli({"make-demo", dir / "a.wav", "--seconds", "2"}).Code, 0);
    ASSERT_EQ(RunCli({"make-demo", dir / "b.wav", "--seconds=2"}).Code, 0);
    EXPECT_EQ(ReadFile(dir / "a.wav"), ReadFile(dir / "b.wav"));
}

TEST(CliMakeDemo, ListsClicksOfEveryKindThatStandOutWhereListed) {
    TempDir dir;
    const CliResult r = RunCli({"make-demo", dir / "c.wav", "--seconds", "40", "--list-clicks"});
    ASSERT_EQ(r.Code, 0) << r.Err;
    const auto clicks = Parse(r.Out);
    const auto wav = ReadFile(dir / "c.wav");
    std::set<std::string> shapes, channels;
    std::set<bool> signs;
    int checked = 0;
    for (size_t k = 0; k < clicks.size(); ++k) {
        const ListedClick& c = clicks[k];
        shapes.insert(c.Shape);
        channels.insert(c.Channels);
        signs.insert(c.Amplitude > 0);
        ASSERT_GT(c.Position, 0);
        ASSERT_LT(c.Position + c.Width, 40 * 44100);
        if (k > 0) {
            ASSERT_GT(c.Position, clicks[k - 1].Position + clicks[k - 1].Width);
        }
        // A lone spike or the edges of a step jump by the amplitude on the listed
        // channels only; the music moves far less from one sample to the next.
        for (int ch = 0; ch < 2; ++ch) {
            const bool hit = c.Channels == "both" || c.Channels == (ch == 0 ? "left" : "right");
            const int p = c.Position, w = c.Width;
            int jump = 0;
            if (c.Shape == "spike" && w == 1)
                jump = At(wav, p, ch) - (At(wav, p - 1, ch) + At(wav, p + 1, ch)) / 2;
            else if (c.Shape == "step")
                jump =
                    (At(wav, p, ch) - At(wav, p - 1, ch) + At(wav, p + w - 1, ch) - At(wav, p + w, ch)) / 2;
            else
                continue;
            bool clipped = false;
            for (int i = p - 1; i <= p + w; ++i)
                clipped |= At(wav, i, ch) >= 32767 || At(wav, i, ch) <= -32768;
            if (clipped) continue;
            EXPECT_NEAR(jump, hit ? c.Amplitude : 0, 600) << c.Shape << " at " << p << " channel " << ch;
            ++checked;
        }
    }
    EXPECT_EQ(shapes, (std::set<std::string>{"spike", "step", "hill", "blip"}));
    EXPECT_EQ(channels, (std::set<std::string>{"both", "left", "right"}));
    EXPECT_EQ(signs.size(), 2u);
    EXPECT_GT(checked, 10);
}

TEST(CliMakeDemo, BadLengthsAndUnwritablePlaces) {
    TempDir dir;
    for (const char* seconds : {"0", "-5", "24348", "ten"}) {
        const CliResult r = RunCli({"make-demo", dir / "x.wav", "--seconds", seconds});
        EXPECT_EQ(r.Code, 2) << seconds;
        EXPECT_NE(r.Err.find("--seconds: "), std::string::npos) << r.Err;
    }
    const std::string nowhere = dir / "missing/x.wav";
    const CliResult r = RunCli({"make-demo", nowhere, "--seconds", "1"});
    EXPECT_EQ(r.Code, 1);
    EXPECT_EQ(r.Err, "error: Folder " + (dir / "missing") + " does not exist\n");
    EXPECT_FALSE(std::filesystem::exists(dir / "x.wav"));
}

// Ctrl+C in the middle of the write. The tool is held still (SIGSTOP) each
// time its temporary file is looked at, and Ctrl+C comes while it is held at a
// moment the file has grown but is not yet half its size: the write is surely
// still going when the signal lands, whatever the speed of the machine. From
// then on the file grows no further and is gone when the tool ends.
TEST(CliMakeDemo, CtrlCStopsTheWriteAndRemovesTheUnfinishedFile) {
    TempDir dir;
    const std::string path = dir / "long.wav";
    constexpr uintmax_t Seconds = 120, Whole = 44 + 4 * 44100 * Seconds; // 21 MB
    CliProcess run({"make-demo", path, "--seconds", std::to_string(Seconds)});
    // The temporary file appears once the tool is writing, with its Ctrl+C handling in place.
    const auto written = [&]() -> uintmax_t {
        for (const std::string& name : dir.Names())
            if (name.starts_with("long.wav.vornel-")) return std::filesystem::file_size(dir / name);
        return 0;
    };
    // The file's size, looked at while the tool stands still; none once it has ended.
    const auto look = [&]() -> std::optional<uintmax_t> {
        if (!run.Hold()) return std::nullopt;
        return written();
    };
    const auto goOn = [&] {
        run.Resume();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    };
    const auto midway = [](uintmax_t size) { return size > 1000000 && size < Whole / 2; };
    std::optional<uintmax_t> seen = look();
    for (; seen && !midway(*seen); seen = look()) goOn();
    ASSERT_TRUE(seen) << "the write ended before it was seen going\n" << run.Wait().Err;
    const uintmax_t atCtrlC = *seen;
    run.Signal(SIGINT);
    uintmax_t largest = atCtrlC;
    for (goOn(); (seen = look()); goOn()) largest = std::max(largest, *seen);
    const CliResult r = run.Wait();
    EXPECT_EQ(r.Code, 130) << r.Err;
    EXPECT_LE(largest, atCtrlC + 12000) << "at most one more block of 3000 samples";
    EXPECT_TRUE(dir.Names().empty());
}

} // namespace
} // namespace vornel::test
