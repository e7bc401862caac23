// vornel-cli find-clicks, declick and declick-direct on generated recordings
// with clicks of known shape and place.
#include <gtest/gtest.h>

#include <cmath>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <thread>

#include <sys/stat.h>
#include <unistd.h>

#include "cli/ClickedRecording.h"
#include "cli/RunCli.h"
#include "support/SettingsFolder.h"
#include "support/WavFixture.h"

namespace vornel::test {
namespace {

class CliDeclick : public ::testing::Test {
protected:
    void SetUp() override { WriteWav(in, ClickedRecording()); }
    SettingsFolder dir; // the presets come from a settings file of the test's own
    std::string in = dir / "in.wav";
    std::string out = dir / "out.wav";
};

TEST_F(CliDeclick, FindClicksListsEachClickThenTheCount) {
    const CliResult r = RunCli({"find-clicks", in, "--clicks-out", dir / "c.clk"});
    ASSERT_EQ(r.Code, 0) << r.Err;
    // A one-sample spike at P is tested at P - 1 and returned at k = 2: it is listed at P - 1.
    EXPECT_EQ(Lines(r.Out), (std::vector<std::string>{"9999 L up", "49999 L up", "69999 R down"}));
    EXPECT_NE(r.Err.find("3 Potential Clicks Found"), std::string::npos);
    EXPECT_EQ(ReadFile(dir / "c.clk").size(), 18u);
}

TEST_F(CliDeclick, PresetsShapesRangesAndChannelsSteerTheSearch) {
    struct Case {
        std::vector<std::string> Flags;
        std::vector<std::string> Expected;
    };
    const std::vector<Case> cases = {
        {{"--preset", "Subtle Ticks (2)"}, {"10000 L up", "50000 L up", "70000 R down"}},
        {{"--shape", "instant-rise"}, {"10000 L up", "50000 L up", "70000 R down"}},
        {{"--from", "20000", "--to", "99999"}, {"49999 L up", "69999 R down"}},
        {{"--no-left"}, {"69999 R down"}},
        {{"--no-left", "--no-right"}, {}},
        {{"--from", "10000", "--to", "10000"}, {}}, // one sample has no jump to test
    };
    for (const Case& c : cases) {
        std::vector<std::string> args = {"find-clicks", in};
        args.insert(args.end(), c.Flags.begin(), c.Flags.end());
        const CliResult r = RunCli(args);
        ASSERT_EQ(r.Code, 0) << r.Err;
        EXPECT_EQ(Lines(r.Out), c.Expected) << c.Flags[0];
    }
}

TEST_F(CliDeclick, StoredPresetsApplyAsStored) {
    const std::string text =
        "[Declick]\npreset1=50/6/12/30/600/0/0/Mine\npreset2=20/17/30/30/600/0/1/Cramped\n";
    WriteFile(dir / "VORNEL.DAT", std::vector<uint8_t>(text.begin(), text.end()));
    const CliResult mine = RunCli({"find-clicks", in, "--preset", "Mine"});
    ASSERT_EQ(mine.Code, 0) << mine.Err;
    EXPECT_EQ(Lines(mine.Out), (std::vector<std::string>{"10000 L up", "50000 L up", "70000 R down"}));
    // A hand-made preset whose window does not exceed its click width by more than 3 is refused.
    const CliResult cramped = RunCli({"find-clicks", in, "--preset", "Cramped"});
    EXPECT_EQ(cramped.Code, 1);
    EXPECT_NE(cramped.Err.find("Search Window Size (20)"), std::string::npos) << cramped.Err;
    // The factory presets are not there when the file holds presets of its own.
    EXPECT_EQ(RunCli({"find-clicks", in, "--preset", "Subtle Ticks (2)"}).Code, 2);
}

TEST_F(CliDeclick, BadDetectionFlagsAreRefusedBeforeAnyScan) {
    struct Case {
        std::vector<std::string> Args;
        int Code;
        const char* Reason;
    };
    const std::vector<Case> cases = {
        {{"find-clicks", in, "--preset", "No Such"}, 2, "no click preset is named 'No Such'"},
        {{"find-clicks", in, "--shape", "wobble"}, 2, "'wobble' is not"},
        {{"find-clicks", in, "--window-size", "5"}, 2, "out of range"},
        {{"find-clicks", in, "--window-size", "20", "--click-width", "17"}, 1, "Search Window Size (20)"},
        {{"declick", in}, 2, "missing -o"},
        {{"declick", in, "-o", in}, 1, "it is the file being worked on"},
        {{"find-clicks", in, "--clicks-out", "/nonexist/x.clk"}, 1, "Folder /nonexist does not exist"},
        {{"find-clicks", in, "--clicks-out", dir.Path()}, 1, "is not a regular file"},
    };
    for (const Case& c : cases) {
        const CliResult r = RunCli(c.Args);
        EXPECT_EQ(r.Code, c.Code) << c.Reason;
        EXPECT_NE(r.Err.find(c.Reason), std::string::npos) << r.Err;
        EXPECT_EQ(r.Err.find("Searching"), std::string::npos);
        EXPECT_TRUE(r.Out.empty());
    }
}

TEST_F(CliDeclick, DeclickWritesTheRepairToOutAndLeavesFileUntouched) {
    const auto before = ReadFile(in);
    const CliResult r = RunCli({"declick", in, "-o", out});
    ASSERT_EQ(r.Code, 0) << r.Err;
    EXPECT_NE(r.Err.find("3 Clicks Removed"), std::string::npos);
    EXPECT_EQ(ReadFile(in), before);
    EXPECT_EQ(RunCli({"find-clicks", out}).Out, "");
    const auto after = ReadFile(out);
    ASSERT_EQ(after.size(), before.size());
    // Only the samples around the clicks differ.
    for (size_t b = 44; b < after.size(); b += 4) {
        const int i = static_cast<int>((b - 44) / 4);
        const bool nearClick = std::abs(i - 10000) < 8 || std::abs(i - 50000) < 8 || std::abs(i - 70000) < 8;
        if (!nearClick) {
            ASSERT_TRUE(std::equal(&after[b], &after[b] + 4, &before[b])) << i;
        }
    }

    // Find and Remove All Clicks in place gives the same file.
    const std::string direct = dir / "direct.wav";
    std::filesystem::copy_file(in, direct);
    EXPECT_EQ(RunCli({"declick-direct", direct}).Code, 2); // refused without --yes
    EXPECT_EQ(ReadFile(direct), before);
    const CliResult d = RunCli({"declick-direct", direct, "--yes"});
    ASSERT_EQ(d.Code, 0) << d.Err;
    EXPECT_NE(d.Err.find("3 Clicks Removed"), std::string::npos);
    EXPECT_EQ(ReadFile(direct), after);
}

TEST_F(CliDeclick, LinearRepairDiffersFromBezier) {
    ASSERT_EQ(RunCli({"declick", in, "-o", out, "--linear"}).Code, 0);
    ASSERT_EQ(RunCli({"declick", in, "-o", dir / "bezier.wav"}).Code, 0);
    EXPECT_NE(ReadFile(out), ReadFile(dir / "bezier.wav"));
}

TEST_F(CliDeclick, CtrlCLeavesNoHalfWrittenOut) {
    const std::string big = dir / "big.wav";
    WriteWav(big, ClickedRecording(44100 * 120));
    CliProcess p({"declick", big, "-o", out});
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    p.Signal(SIGINT);
    const CliResult r = p.Wait();
    // However far it got, there is either a whole OUT (it had finished) or none.
    EXPECT_FALSE(std::filesystem::exists(out + ".part"));
    if (r.Code == 130)
        EXPECT_FALSE(std::filesystem::exists(out));
    else
        EXPECT_EQ(r.Code, 0);
}

TEST_F(CliDeclick, DeclickDirectReportsWhatStoppedIt) {
    // Ctrl+C stops the rewrite after the part being written and says so in the exit code.
    const std::string big = dir / "big.wav";
    WriteWav(big, ClickedRecording(44100 * 120));
    CliProcess p({"declick-direct", big, "--yes"});
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    p.Signal(SIGINT);
    const CliResult r = p.Wait();
    EXPECT_TRUE(r.Code == 130 || r.Code == 0) << r.Code;

    // A file that cannot be written is a failure, not "0 Clicks Removed".
    chmod(in.c_str(), 0444);
    if (geteuid() != 0) { // root writes read-only files anyway
        const std::vector<uint8_t> before = ReadFile(in);
        const CliResult ro = RunCli({"declick-direct", in, "--yes"});
        EXPECT_EQ(ro.Code, 1);
        EXPECT_NE(ro.Err.find("Failed to open file"), std::string::npos) << ro.Err;
        EXPECT_EQ(ro.Err.find("Clicks Removed"), std::string::npos) << ro.Err;
        EXPECT_EQ(ReadFile(in), before);
    }
}

} // namespace
} // namespace vornel::test
