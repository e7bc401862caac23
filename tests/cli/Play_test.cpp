// vornel-cli play: through the file device it renders exactly what would be heard.
#include <cstdio>
#include <gtest/gtest.h>

#include "cli/RunCli.h"
#include "core/Globals.h"
#include "repair/Dclkprvw.h"
#include "support/WavFixture.h"

namespace vornel::test {
namespace {

// The samples first..last of s, with the channels the play options leave.
Samples Heard(const Samples& s, int first, int last, bool left, bool right, bool mono) {
    // s interleaves left and right, so sample i is the pair at 2 * i and 2 * i + 1. Both ends of
    // the range count: 1234 to 40321 gives 39088 pairs.
    Samples out;
    for (int i = first; i <= last; ++i) {
        const int16_t l = s[2 * i], r = s[2 * i + 1];
        // A side switched off is silent, or with mono takes the other channel: left false, right
        // true and mono true put r on both sides.
        out.push_back(left ? l : mono ? r : int16_t{0});
        out.push_back(right ? r : mono ? l : int16_t{0});
    }
    return out;
}

TEST(CliPlay, RendersTheRangeWithTheChosenChannels) {
    TempDir dir;
    const Samples source = Ramp(50000);
    WriteWav(dir / "in.wav", source);
    struct Case {
        std::vector<std::string> Flags;
        bool Left, Right, Mono;
    };
    const std::vector<Case> cases = {
        {{}, true, true, false},
        {{"--left-only"}, true, false, false},
        {{"--right-only", "--mono"}, false, true, true},
    };
    for (const Case& c : cases) {
        const std::string out = dir / "out.wav";
        // Without this, a run that wrote nothing would be compared with the file of the previous
        // case.
        std::remove(out.c_str());
        std::vector<std::string> args = {"play",  dir / "in.wav", "--from",      "1234",  "--to",
                                         "40321", "--device",     "file:" + out, "--fast"};
        args.insert(args.end(), c.Flags.begin(), c.Flags.end());
        const CliResult r = RunCli(args);
        ASSERT_EQ(r.Code, 0) << r.Err;
        EXPECT_EQ(ReadWavSamples(out), Heard(source, 1234, 40321, c.Left, c.Right, c.Mono));
    }
}

TEST(CliPlay, ADeviceThatCannotOpenFailsTheRun) {
    TempDir dir;
    WriteWav(dir / "in.wav", Ramp(5000));
    // The input is a valid file and the folders under dir do not exist, so the failure comes from
    // opening the output.
    const CliResult r =
        RunCli({"play", dir / "in.wav", "--device", "file:" + (dir / "no/such/folder/out.wav"), "--fast"});
    EXPECT_EQ(r.Code, 1);
    EXPECT_NE(r.Err.find("error: "), std::string::npos);
}

// A ramp with a spike every 2000 samples, on the left and then on the right.
Samples Clicked(int n) {
    // Left spikes rise at 1000, 5000, 9000 and so on; right spikes fall at 3000, 7000, 11000 and
    // so on. The extremes are 20000 and -22000, so the sums fit in int16_t.
    return MakeSamples(
        n, [](int i) { return (i % 500) * 10 + (i % 4000 == 1000 ? 20000 : 0); },
        [](int i) { return -(i % 300) * 10 - (i % 4000 == 3000 ? 20000 : 0); });
}

// One pass of the preview worked out offline: each playback buffer of 4410
// samples of first..last repaired with p; the clicks repaired are added to clicks.
Samples Previewed(const Samples& s, int first, int last, const DeclickParams& p, int& clicks) {
    Prog.CancelFlag = true;
    // The repairs are made in this copy, so s stays as it was for the next case.
    Samples heard(s.begin() + 2 * first, s.begin() + 2 * (last + 1));
    PreviewWork work(4410);
    // Buffers are counted from first, not from the start of the file. For 777 to 50000 there are
    // 12, the last cut short by std::min to 49287 to 50000, 714 samples. The data pointer is
    // relative to first, while b stays a position in the whole recording.
    for (int b = first; b <= last; b += 4410)
        clicks += PreviewDeclickBuffer(p, heard.data() + 2 * (b - first), b, std::min(last, b + 4409), work);
    return heard;
}

TEST(CliPlay, DeclickRendersOnePassOfThePreviewAsHeard) {
    TempDir dir;
    const Samples source = Clicked(60000);
    WriteWav(dir / "in.wav", source);
    // Each set starts from the defaults of DeclickParams and changes only what its flags ask for,
    // so the cases also hold the tool to those defaults.
    DeclickParams linear;
    linear.UseBezier = false;
    linear.WindowSize = 60;
    DeclickParams coupled; // --window-size 20 --click-width 8: the window wins
    coupled.WindowSize = 20;
    // The flags ask for a width of 8, but the expected pass runs with 6.
    coupled.ClickWidth = 6;
    DeclickParams diff;
    diff.DiffOnly = true;
    DeclickParams rightOnly;
    rightOnly.ProcessLeft = false;
    const struct {
        std::vector<std::string> Flags;
        DeclickParams Params;
    } cases[] = {
        {{"--linear", "--window-size", "60"}, linear},
        {{"--window-size", "20", "--click-width", "8"}, coupled},
        {{"--diff"}, diff},
        {{"--no-left"}, rightOnly},
    };
    for (const auto& c : cases) {
        const std::string out = dir / "out.wav";
        std::remove(out.c_str());
        std::vector<std::string> args = {"play",  dir / "in.wav", "--from",   "777",         "--to",
                                         "50000", "--declick",    "--device", "file:" + out, "--fast"};
        args.insert(args.end(), c.Flags.begin(), c.Flags.end());
        const CliResult r = RunCli(args);
        ASSERT_EQ(r.Code, 0) << r.Err;
        int clicks = 0;
        // Previewed adds its count to clicks here, so the two checks below must come after this
        // one, and clicks must start at 0 for each case.
        EXPECT_EQ(ReadWavSamples(out), Previewed(source, 777, 50000, c.Params, clicks)) << args.back();
        // With no click repaired, the comparison above could pass without any declicking.
        EXPECT_GT(clicks, 0) << args.back();
        EXPECT_EQ(r.Out, "#clicks this pass: " + std::to_string(clicks) + "\n");
    }
}

TEST(CliPlay, PreviewFlagsNeedDeclickAndDeclickPlaysNoContext) {
    TempDir dir;
    WriteWav(dir / "in.wav", Ramp(5000));
    for (const std::vector<std::string>& flags : {std::vector<std::string>{"--diff"},
                                                  {"--linear"},
                                                  {"--window-size", "40"},
                                                  {"--declick", "--context"},
                                                  {"--declick", "--around"}}) {
        std::vector<std::string> args = {"play", dir / "in.wav", "--device", "file:" + (dir / "o.wav"),
                                         "--fast"};
        args.insert(args.end(), flags.begin(), flags.end());
        // The input is valid, so the refusal is down to the flags: code 2, where a device that
        // cannot open gives 1.
        EXPECT_EQ(RunCli(args).Code, 2) << flags[0];
    }
}

} // namespace
} // namespace vornel::test
