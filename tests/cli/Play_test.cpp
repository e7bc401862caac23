// vornel-cli play: through the file device it renders exactly what would be heard.
#include <cstdio>
#include <gtest/gtest.h>

#include "cli/RunCli.h"
#include "support/WavFixture.h"

namespace vornel::test {
namespace {

// The samples first..last of s, with the channels the play options leave.
Samples Heard(const Samples& s, int first, int last, bool left, bool right, bool mono) {
    Samples out;
    for (int i = first; i <= last; ++i) {
        const int16_t l = s[2 * i], r = s[2 * i + 1];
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
    const CliResult r =
        RunCli({"play", dir / "in.wav", "--device", "file:" + (dir / "no/such/folder/out.wav"), "--fast"});
    EXPECT_EQ(r.Code, 1);
    EXPECT_NE(r.Err.find("error: "), std::string::npos);
}

} // namespace
} // namespace vornel::test
