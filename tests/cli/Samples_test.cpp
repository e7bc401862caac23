// vornel-cli samples: one "index left right" line per sample of the range.
#include <gtest/gtest.h>

#include "cli/RunCli.h"
#include "support/WavFixture.h"

namespace vornel::test {
namespace {

// Checks the samples command by comparing its printed lines with values worked out from the ramp
// fixture, whose left channel is i % 30000 and whose right channel is the negative of that. Line
// builds the expected text for one index. The tests cover ranges, files shorter than their header
// claims, bad arguments with exit code 2 and a rejected file with exit code 1.
std::string Line(int i) {
    return std::to_string(i) + " " + std::to_string(i % 30000) + " " + std::to_string(-(i % 30000));
}

TEST(CliSamples, PrintsTheRangeInclusiveAcrossBlockBoundaries) {
    TempDir dir;
    WavLayout layout;
    // An extra chunk moves the samples further into the file, so a reader that assumes a fixed
    // data offset prints wrong values.
    layout.Before = {{"LIST", std::vector<uint8_t>(26, 'x')}};
    WriteWav(dir / "r.wav", Ramp(7000), layout);
    // The range crosses samples 3000 and 6000 and, at 3021 samples, is itself longer than 3000.
    const CliResult r = RunCli({"samples", dir / "r.wav", "--from", "2990", "--to", "6010"});
    ASSERT_EQ(r.Code, 0) << r.Err;
    const auto lines = Lines(r.Out);
    ASSERT_EQ(lines.size(), 6010u - 2990u + 1u);
    for (size_t k = 0; k < lines.size(); ++k) ASSERT_EQ(lines[k], Line(2990 + static_cast<int>(k)));
}

TEST(CliSamples, WholeFileByDefaultAndValuesAfterTheEqualsSign) {
    TempDir dir;
    WriteWav(dir / "s.wav", MakeSamples(
                                3, [](int i) { return -32768 + i; }, [](int i) { return 32767 - i; }));
    EXPECT_EQ(RunCli({"samples", dir / "s.wav"}).Out, "0 -32768 32767\n1 -32767 32766\n2 -32766 32765\n");
    EXPECT_EQ(RunCli({"samples", dir / "s.wav", "--from=1", "--to=1"}).Out, "1 -32767 32766\n");
}

TEST(CliSamples, SamplesMissingFromAShortFileReadAsZero) {
    TempDir dir;
    WavLayout layout;
    // The header claims 20 bytes, five samples, while three are stored. Sample 2 is real, and 3
    // and 4 must still be printed, as zeros.
    layout.DataLengthOverride = 4 * 5;
    WriteWav(dir / "short.wav", Ramp(3), layout);
    EXPECT_EQ(RunCli({"samples", dir / "short.wav", "--from", "2"}).Out, "2 2 -2\n3 0 0\n4 0 0\n");
}

TEST(CliSamples, BadArgumentsExitTwoWithAReason) {
    TempDir dir;
    WriteWav(dir / "b.wav", Ramp(100));
    const std::string f = dir / "b.wav";
    // The limit 99 comes from the 100 samples in the file, so the file is looked at before the
    // range is judged. The twenty-digit number exceeds 64 bits and must be reported as out of
    // range, not wrapped into a valid index.
    struct Case {
        std::vector<std::string> Args;
        const char* Reason;
    } cases[] = {
        {{"samples", f, "--from", "abc"}, "--from: 'abc' is not a whole number"},
        {{"samples", f, "--from", "12x"}, "--from: '12x' is not a whole number"},
        {{"samples", f, "--to", "100"}, "--to: 100 is out of range (0 to 99)"},
        {{"samples", f, "--from", "-1"}, "--from: -1 is out of range (0 to 99)"},
        {{"samples", f, "--from", "99999999999999999999"}, "out of range"},
        {{"samples", f, "--from", "50", "--to", "40"}, "--from 50 is after --to 40"},
        {{"samples", f, "--to"}, "--to needs a value"},
        {{"samples", f, "--frm", "3"}, "unknown option --frm"},
        {{"samples"}, "missing FILE"},
        {{"samples", f, f}, "unexpected argument"},
    };
    for (const Case& c : cases) {
        const CliResult r = RunCli(c.Args);
        EXPECT_EQ(r.Code, 2) << c.Reason;
        // Nothing may reach standard output, where a script would take it for samples.
        EXPECT_EQ(r.Out, "") << c.Reason;
        EXPECT_NE(r.Err.find(c.Reason), std::string::npos) << r.Err;
        EXPECT_NE(r.Err.find("Try 'vornel-cli samples --help'."), std::string::npos) << r.Err;
    }
}

TEST(CliSamples, ARejectedFileExitsOne) {
    TempDir dir;
    WavLayout mono;
    // The arguments are right and the file is what is refused, hence exit code 1 and not 2.
    mono.Channels = 1;
    WriteWav(dir / "m.wav", Ramp(10), mono);
    const CliResult r = RunCli({"samples", dir / "m.wav"});
    EXPECT_EQ(r.Code, 1);
    EXPECT_EQ(r.Out, "");
}

} // namespace
} // namespace vornel::test
