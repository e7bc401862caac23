// vornel-cli effect: each effect applied to a range of a generated file as
// the editor's command with undo, saved as OUT with FILE untouched; the
// direct forms in place; the flags each effect takes and the refusals.
#include <gtest/gtest.h>

#include <cmath>
#include <csignal>
#include <filesystem>
#include <thread>

#include "cli/RunCli.h"
#include "support/SettingsFolder.h"
#include "support/WavFixture.h"

namespace vornel::test {
namespace {

// Runs the effect command on generated WAV files and checks the exit code, the messages on stderr
// and the samples that result. A test writes in, runs the command with out or --in-place, then
// reads the file back; samples are interleaved, so sample n has its left value at 2n and its right
// at 2n+1. The fixture is built anew for each test, so out is missing at the start, and the checks
// that a refused run writes nothing depend on that. Code 0 means done, 1 a file that cannot be
// used, 2 a refused command line and 130 an interrupted run.
class CliEffect : public ::testing::Test {
protected:
    SettingsFolder dir; // the factory equaliser presets, and no user settings
    // Both paths are built from dir, so dir must stay declared above them: members are initialised
    // in declaration order.
    std::string in = dir / "in.wav";
    std::string out = dir / "out.wav";
};

TEST_F(CliEffect, EachEffectChangesTheRangeAsTheEditorDoes) {
    struct Case {
        std::vector<std::string> Effect;
        Samples In;
        // Both ends are inclusive. The comparison takes one sample more on each side, so From must
        // be at least 1 and To at most the file's last sample but one.
        int32_t From, To;
        Samples Out; // samples From-1 .. To+1, left and right
    };
    // Seven equal samples, left 1000 and right 3. Fading in over 1 to 5 gives gains 0, 1/4, 1/2,
    // 3/4 and 1, so the right side runs 0, 0.75, 1.5, 2.25, 3 and is rounded to 0, 1, 2, 2, 3.
    const Samples fives = {1000, 3, 1000, 3, 1000, 3, 1000, 3, 1000, 3, 1000, 3, 1000, 3};
    // Normalise takes one gain from the larger peak of the two sides: 32767/16384 is just under 2,
    // so the right side's -100 becomes -200 rather than full scale. Compress by factor 1 changes
    // nothing but -32768, which comes out as -32767. Linear interpolation keeps the end samples
    // 100 and 400 and puts 200 and 300 between them.
    const std::vector<Case> cases = {
        {{"smooth"}, {0, 0, 10, -1, 20, -1, 30, 0, 7, 7}, 1, 3, {0, 0, 10, 0, 20, 0, 30, 0, 7, 7}},
        {{"fade-in"}, fives, 1, 5, {1000, 3, 0, 0, 250, 1, 500, 2, 750, 2, 1000, 3, 1000, 3}},
        {{"fade-out"}, fives, 1, 3, {1000, 3, 1000, 3, 500, 2, 0, 0, 1000, 3}},
        {{"normalise"}, {9, 9, 16384, -100, -8192, 4, 9, 9}, 1, 2, {9, 9, 32767, -200, -16384, 8, 9, 9}},
        {{"compress", "--threshold", "-3", "--factor", "6"},
         {1, 1, 23170, 32767, -32768, 0, 1, 1},
         1,
         2,
         {1, 1, 30651, 32767, -32767, 0, 1, 1}},
        {{"compress", "--factor", "1"},
         {1, 1, 12345, -32768, -32768, 32767, 5, 5},
         1,
         2,
         {1, 1, 12345, -32767, -32767, 32767, 5, 5}},
        {{"interpolate", "--linear", "--left"},
         {0, 0, 100, 9, 7, 9, 7, 9, 400, 9, 0, 0},
         1,
         4,
         {0, 0, 100, 9, 200, 9, 300, 9, 400, 9, 0, 0}},
        {{"silence"}, {5, 5, 6, 6, 7, 7, 8, 8}, 1, 2, {5, 5, 0, 0, 0, 0, 8, 8}},
        {{"silence", "--no-edit-left"}, {5, 5, 6, 6, 7, 7, 8, 8}, 1, 2, {5, 5, 6, 0, 7, 0, 8, 8}},
    };
    for (const Case& c : cases) {
        WriteWav(in, c.In);
        const std::vector<uint8_t> before = ReadFile(in);
        // The range flags stand before the effect's name and the effect's own flags after it, so
        // options are accepted on both sides of the name.
        std::vector<std::string> args = {
            "effect", in, "-o", out, "--from", std::to_string(c.From), "--to", std::to_string(c.To)};
        args.insert(args.end(), c.Effect.begin(), c.Effect.end());
        const CliResult r = RunCli(args);
        // A failed run must end the test here, since out could still hold the previous case's
        // result.
        ASSERT_EQ(r.Code, 0) << c.Effect[0] << "\n" << r.Err;
        EXPECT_EQ(ReadFile(in), before) << c.Effect[0];
        const Samples s = ReadWavSamples(out);
        // The iterators below are computed from the range, so a shorter result would be read past
        // its end.
        ASSERT_EQ(s.size(), c.In.size()) << c.Effect[0];
        EXPECT_EQ(Samples(s.begin() + 2 * (c.From - 1), s.begin() + 2 * (c.To + 2)), c.Out) << c.Effect[0];
    }
}

// The equaliser by its levels or by a preset of the settings file; the
// factory "Flat" is not a by-pass.
TEST_F(CliEffect, EqualiseTakesLevelsOrAPreset) {
    // A sine on the left and silence on the right, 3000 samples long.
    WriteWav(in, MakeSamples(
                     3000, [](int i) { return std::lround(8000 * std::sin(i * 0.1)); }, Level(0)));
    ASSERT_EQ(RunCli({"effect", in, "-o", out, "equalise", "--preset", "Flat"}).Code, 0);
    const Samples flat = ReadWavSamples(out);
    EXPECT_NE(flat, ReadWavSamples(in));
    ASSERT_EQ(RunCli({"effect", in, "-o", out, "equalise", "--levels", "0,0,0,0,0,0,0,0,0,0"}).Code, 0);
    // Flat and ten zero levels must agree sample for sample: a preset is only another way to give
    // the levels.
    EXPECT_EQ(ReadWavSamples(out), flat);
    // 12 is the highest level allowed, here on the sixth band alone.
    ASSERT_EQ(RunCli({"effect", in, "-o", out, "equalise", "--levels", "0,0,0,0,0,12,0,0,0,0"}).Code, 0);
    EXPECT_NE(ReadWavSamples(out), flat);
    // Preset names are matched by case, so "flat" does not find "Flat".
    const CliResult r = RunCli({"effect", in, "-o", out, "equalise", "--preset", "flat"});
    EXPECT_EQ(r.Code, 2);
    EXPECT_NE(r.Err.find("no equaliser preset named 'flat'"), std::string::npos) << r.Err;
}

// A preset out of range in the settings file is skipped with a warning, as
// --levels out of range is refused; out is not written.
TEST_F(CliEffect, EqualiserPresetOutOfRangeIsNotUsed) {
    // An entry is ten levels and a name, parted by slashes. The first has levels beyond 12, the
    // second has two levels instead of ten, and the third is valid.
    const std::string text = "[Equalise]\npreset1=99/99/99/99/99/99/99/99/99/99/Loud\n"
                             "preset2=1/2/Short\npreset3=0/0/0/0/0/0/0/0/0/0/Mine\n";
    WriteFile(dir / "VORNEL.DAT", std::vector<uint8_t>(text.begin(), text.end()));
    WriteWav(in, MakeSamples(
                     3000, [](int i) { return std::lround(8000 * std::sin(i * 0.1)); }, Level(0)));
    // Both warnings are expected whichever name is asked for, because they come from reading the
    // settings and not from the lookup.
    for (const std::string name : {"Loud", "Short"}) {
        const CliResult r = RunCli({"effect", in, "-o", out, "equalise", "--preset", name});
        EXPECT_EQ(r.Code, 2) << name;
        EXPECT_NE(
            r.Err.find("Equaliser preset preset1 (Loud) skipped: level 1 (99.0) is outside -12.0 to 12.0"),
            std::string::npos)
            << r.Err;
        EXPECT_NE(r.Err.find("Equaliser preset preset2 (Short) skipped: fewer than ten levels"),
                  std::string::npos)
            << r.Err;
        EXPECT_NE(r.Err.find("no equaliser preset named '" + name + "'"), std::string::npos) << r.Err;
        EXPECT_FALSE(std::filesystem::exists(out));
    }
    // Skipped entries do not stop a later one from loading. This run has to come last, as it
    // creates the out that the loop expects to be missing.
    EXPECT_EQ(RunCli({"effect", in, "-o", out, "equalise", "--preset", "Mine"}).Code, 0);
}

TEST_F(CliEffect, InPlaceRunsTheDirectFormOnlyWithYes) {
    WriteWav(in, MakeSamples(100, Level(1000), Level(-500)));
    const std::vector<uint8_t> before = ReadFile(in);
    // The first run lacks --yes; the second has it but asks for smooth, which is refused in place.
    // Neither may touch a byte of the file.
    EXPECT_EQ(RunCli({"effect", in, "--in-place", "normalise"}).Code, 2);
    EXPECT_EQ(RunCli({"effect", in, "--in-place", "--yes", "smooth"}).Code, 2);
    EXPECT_EQ(ReadFile(in), before);
    const CliResult r = RunCli(
        {"effect", in, "--in-place", "--yes", "--from", "10", "--to", "19", "--no-edit-right", "normalise"});
    ASSERT_EQ(r.Code, 0) << r.Err;
    const Samples s = ReadWavSamples(in);
    // Sample 9 lies just before the range and keeps its 1000. Sample 10 is the first inside: the
    // left peak of 1000 is raised to 32767 while the right side, not edited, stays at -500.
    EXPECT_EQ(s[2 * 9], 1000);
    EXPECT_EQ(s[2 * 10], 32767);
    EXPECT_EQ(s[2 * 10 + 1], -500);
    EXPECT_FALSE(std::filesystem::exists(out));
}

TEST_F(CliEffect, BadCommandLinesExitTwoNamingTheFlag) {
    WriteWav(in, MakeSamples(100, Level(1000), Level(-500)));
    struct Case {
        std::vector<std::string> Args;
        std::string Reason;
    };
    // Samples count from 0, so in a file of 100 the last is 99 and --to 100 is out of range.
    // Giving both --linear and --bezier is refused with the same words as giving neither.
    const std::vector<Case> cases = {
        {{"normalise"}, "missing -o OUT.wav"},
        {{"-o", out, "loudness"}, "unknown effect 'loudness'"},
        {{"-o", out, "normalise", "--threshold", "6"}, "--threshold is only for compress"},
        {{"-o", out, "compress", "--threshold", "2"}, "--threshold wants dB below full scale from 3 to 12"},
        {{"-o", out, "compress", "--factor", "x"}, "--factor wants a ratio from 1 to 6, not 'x'"},
        {{"-o", out, "equalise"}, "equalise needs --levels or --preset"},
        {{"-o", out, "equalise", "--levels", "1,2"}, "--levels wants ten levels"},
        {{"-o", out, "equalise", "--levels", "0,0,0,0,0,0,0,0,0,13"},
         "--levels wants levels in dB from -12 to 12"},
        {{"-o", out, "interpolate"}, "interpolate needs --linear or --bezier"},
        {{"-o", out, "interpolate", "--linear", "--bezier"}, "interpolate needs --linear or --bezier"},
        {{"-o", out, "--in-place", "--yes", "normalise"}, "give it instead of -o OUT.wav"},
        {{"-o", out, "--to", "100", "normalise"}, "--to"},
    };
    for (const Case& c : cases) {
        std::vector<std::string> args = {"effect", in};
        args.insert(args.end(), c.Args.begin(), c.Args.end());
        const CliResult r = RunCli(args);
        EXPECT_EQ(r.Code, 2) << c.Reason;
        EXPECT_NE(r.Err.find(c.Reason), std::string::npos) << r.Err;
        EXPECT_FALSE(std::filesystem::exists(out));
    }
    // The command line is right this time and the file's rate is not, hence exit code 1 instead of
    // 2.
    WavLayout slow;
    slow.Rate = 22050;
    WriteWav(in, MakeSamples(100, Level(1), Level(1)), slow);
    EXPECT_EQ(RunCli({"effect", in, "-o", out, "normalise"}).Code, 1);
    EXPECT_FALSE(std::filesystem::exists(out));
}

TEST_F(CliEffect, SilenceIsLeftAsItIsAndSaysSo) {
    WriteWav(in, MakeSamples(100, Level(0), Level(0)));
    const CliResult r = RunCli({"effect", in, "-o", out, "normalise"});
    ASSERT_EQ(r.Code, 0);
    EXPECT_NE(r.Err.find("info: Selection is digital silence: nothing to normalise"), std::string::npos)
        << r.Err;
    // With a peak of 0 there is no gain to compute, yet the run succeeds and out is still written,
    // byte for byte the same as in.
    EXPECT_EQ(ReadFile(out), ReadFile(in));
}

TEST_F(CliEffect, CtrlCLeavesNoHalfWrittenOut) {
    // Four minutes at 44100 samples a second, about 42 MB, to keep the equaliser busy long enough
    // for the signal to arrive during the work.
    WriteWav(in, MakeSamples(
                     44100 * 240, [](int i) { return i % 1000; }, Level(5)));
    CliProcess p({"effect", in, "-o", out, "equalise", "--preset", "Bass Boost"});
    std::this_thread::sleep_for(std::chrono::milliseconds(150));
    p.Signal(SIGINT);
    const CliResult r = p.Wait();
    // A leftover with .part in its name is a failure whichever way the run ended.
    for (const auto& entry : std::filesystem::directory_iterator(dir.Path()))
        EXPECT_EQ(entry.path().string().find(".part"), std::string::npos) << entry.path();
    // The delay cannot guarantee where the signal lands. 130 is 128 plus SIGINT's number 2, and
    // then out must be missing; a run that finished first exits with 0.
    if (r.Code == 130)
        EXPECT_FALSE(std::filesystem::exists(out));
    else
        EXPECT_EQ(r.Code, 0);
}

} // namespace
} // namespace vornel::test
