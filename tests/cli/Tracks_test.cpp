// vornel-cli cue-sheet and split: sheets from markers and from the gaps of a
// generated side, appending, and track files cut at a sheet's tracks.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "cli/RunCli.h"
#include "support/Side.h"
#include "support/WavFixture.h"

namespace vornel::test {
namespace {

// Makes cue sheets with the cue-sheet command and cuts recordings with split, then compares
// sheets, printed track lists and track files with values worked out by hand. Positions are
// minutes, seconds and frames, with 75 frames a second and 588 samples a frame at 44100 Hz. The
// fixture holds one WAV path and one sheet path, and the longer tests run several commands on them
// in order, so a later step depends on the files the earlier ones left.
std::string Text(const std::string& path) {
    const std::vector<uint8_t> b = ReadFile(path);
    return std::string(b.begin(), b.end());
}

void WriteText(const std::string& path, const std::string& text) {
    WriteFile(path, std::vector<uint8_t>(text.begin(), text.end()));
}

class CliTracks : public ::testing::Test {
protected:
    TempDir dir;
    std::string wav = dir / "side.wav", sheet = dir / "side.cue";
};

TEST_F(CliTracks, ASheetWithATrackAtEachMarker) {
    WriteWav(wav, Ramp(441000)); // 10 s
    // 44100 is on a frame; 100000 rounds up to 100548 and 100001 falls into the same frame;
    // 0 starts the file and 500000 lies past its end.
    WriteFile(dir / "side.mkr",
              {0x44, 0xAC, 0, 0, 0xA0, 0x86, 0x01, 0, 0xA1, 0x86, 0x01, 0, 0, 0, 0, 0, 0x20, 0xA1, 0x07, 0});
    CliResult r = RunCli({"cue-sheet", wav, "--markers", dir / "side.mkr", "-o", sheet});
    ASSERT_EQ(r.Code, 0) << r.Err;
    // 100548 is 171 frames of 588 samples, which is 2 seconds and 21 frames. Two markers share
    // that frame and give one track.
    EXPECT_EQ(r.Out, "TRACK 01 00:00:00\nTRACK 02 00:01:00\nTRACK 03 00:02:21\n");
    // The two counted are 0 and 500000. The marker that merged into its neighbour's frame is not
    // among them.
    EXPECT_NE(r.Err.find("warning: 2 markers at the start or past the end of the file give no track"),
              std::string::npos)
        << r.Err;
    EXPECT_NE(r.Err.find("CDRWin Cue Sheet created"), std::string::npos);
    // The sheet is compared as a whole, including the CR LF line ends and the unquoted path of the
    // WAV file.
    EXPECT_EQ(Text(sheet), "REM CDRWin Cue Sheet written by Vornel\r\nFILE " + wav +
                               " WAVE\r\n  TRACK 01 AUDIO\r\n    INDEX 01 00:00:00\r\n  TRACK 02 AUDIO\r\n"
                               "    INDEX 01 00:01:00\r\n  TRACK 03 AUDIO\r\n    INDEX 01 00:02:21\r\n");

    // Appended: numbered on from the sheet's last track. Without --append it is replaced.
    r = RunCli({"cue-sheet", wav, "-o", sheet, "--append"});
    ASSERT_EQ(r.Code, 0) << r.Err;
    EXPECT_EQ(r.Out, "TRACK 04 00:00:00\n");
    EXPECT_NE(Text(sheet).find("REM CDRWin Cue Sheet appended to by Vornel\r\n"), std::string::npos);
    r = RunCli({"cue-sheet", wav, "-o", sheet});
    ASSERT_EQ(r.Code, 0) << r.Err;
    EXPECT_EQ(r.Out, "TRACK 01 00:00:00\n");
    const std::string replaced = Text(sheet);
    // Four lines are the REM, FILE, TRACK and INDEX of a single track, so nothing of the earlier
    // sheets is left.
    EXPECT_EQ(std::count(replaced.begin(), replaced.end(), '\n'), 4);
}

TEST_F(CliTracks, ASheetAtTheGapsOfASideSplitsIntoItsTracks) {
    const SideSignal side = MakeSide(44100);
    WriteWav(wav, side.samples);
    CliResult r = RunCli({"cue-sheet", wav, "--gaps", "--margin", "0", "-o", sheet});
    ASSERT_EQ(r.Code, 0) << r.Err;
    const std::vector<std::string> lines = Lines(r.Out);
    ASSERT_EQ(lines.size(), 5u) << r.Out;
    EXPECT_EQ(lines[0], "TRACK 01 00:00:00");

    r = RunCli({"split", wav, "--cue", sheet, "-o", dir / "cut.wav", "--pad"});
    ASSERT_EQ(r.Code, 0) << r.Err;
    std::vector<std::string> names;
    // The track number goes between the name given with -o and its extension: cut.wav becomes
    // cut01.wav to cut05.wav.
    for (int t = 1; t <= 5; ++t) names.push_back(dir / ("cut0" + std::to_string(t) + ".wav"));
    EXPECT_EQ(Lines(r.Out), names);
    // The tracks put together are the side, the last padded to a whole frame.
    Samples joined;
    for (const std::string& name : names) {
        const Samples track = ReadWavSamples(name);
        joined.insert(joined.end(), track.begin(), track.end());
    }
    // The size counts both channels, so half of it is the length in samples. Adding 587 rounds up
    // to whole frames: 589 samples give 1176 / 588 = 2.
    const size_t frames = (side.samples.size() / 2 + 587) / 588;
    ASSERT_EQ(joined.size(), 2 * 588 * frames);
    // The length asserted above keeps this comparison from running past the end of joined. The
    // padding after the side's own samples is not compared.
    EXPECT_TRUE(std::equal(side.samples.begin(), side.samples.end(), joined.begin()));
    // Each track begins within a frame of its sound (no margin).
    size_t start = 0;
    for (int t = 0; t < 4; ++t) {
        // After adding track t the sum is where the next track begins, so trackStarts[0] belongs
        // to the second track.
        start += ReadWavSamples(names[t]).size() / 2;
        EXPECT_LE(start, size_t(side.trackStarts[t]) + 588) << t;
        // A cut may come up to 441 samples (10 ms) before the sound and up to 588 after it. The
        // 441 is added on the left because subtracting it from an unsigned start could wrap.
        EXPECT_GE(start + 441, size_t(side.trackStarts[t])) << t;
    }

    // Existing track files are refused, and nothing is written, unless --overwrite.
    const std::vector<uint8_t> old = {1, 2, 3};
    // The five files of the first split are still there. The fourth gets known bytes, while the
    // message names the first one found to exist.
    WriteFile(names[3], old);
    r = RunCli({"split", wav, "--cue", sheet, "-o", dir / "cut.wav"});
    EXPECT_EQ(r.Code, 1);
    EXPECT_NE(r.Err.find(names[0] + " exists: give --overwrite"), std::string::npos) << r.Err;
    EXPECT_EQ(ReadFile(names[3]), old);
    r = RunCli({"split", wav, "--cue", sheet, "-o", dir / "cut.wav", "--overwrite"});
    ASSERT_EQ(r.Code, 0) << r.Err;
    // The earlier cuts lie on frame boundaries, so without --pad the last track's remainder must
    // equal that of the whole side.
    EXPECT_EQ(ReadWavSamples(names[4]).size() % (2 * 588), 2u * (side.samples.size() / 2 % 588)); // unpadded
}

TEST_F(CliTracks, SplitTakesASheetForAnotherFileOnlyWithYes) {
    WriteWav(wav, Ramp(44100));
    WriteText(sheet, "FILE \"other side.wav\" WAVE\r\n  TRACK 01 AUDIO\r\n    INDEX 01 00:00:00\r\n"
                     "  TRACK 02 AUDIO\r\n    INDEX 01 00:00:30\r\n");
    // Without -o the track files take their names from the WAV file: side01.wav and side02.wav.
    CliResult r = RunCli({"split", wav, "--cue", sheet});
    EXPECT_EQ(r.Code, 1);
    EXPECT_NE(r.Err.find("Cue Sheet is not for this WAV file - Read Anyway?"), std::string::npos) << r.Err;
    // The question counts as answered with no when --yes is absent, and that must be settled
    // before the first track file is created.
    EXPECT_FALSE(std::filesystem::exists(dir / "side01.wav"));
    r = RunCli({"split", wav, "--cue", sheet, "--yes"});
    ASSERT_EQ(r.Code, 0) << r.Err;
    const Samples ramp = Ramp(44100);
    // 00:00:30 is 30 frames of 588 samples, so the cut is at 17640 and the first track holds twice
    // that many values.
    EXPECT_EQ(ReadWavSamples(dir / "side01.wav"), Samples(ramp.begin(), ramp.begin() + 2 * 17640));
    EXPECT_EQ(ReadWavSamples(dir / "side02.wav").size(), 2u * (44100 - 17640));
}

TEST_F(CliTracks, UsageErrors) {
    WriteWav(wav, Ramp(1000));
    // m.mkr does not exist, so giving both sources must be refused before the marker file is
    // opened. A comma is not taken as a decimal point, and a level above 0 is out of range.
    const std::vector<std::pair<std::vector<std::string>, std::string>> cases = {
        {{"cue-sheet", wav}, "missing -o OUT.cue"},
        {{"cue-sheet", wav, "-o", sheet, "--level", "-40"}, "--level needs --gaps"},
        {{"cue-sheet", wav, "-o", sheet, "--gaps", "--markers", dir / "m.mkr"}, "give --markers or --gaps"},
        {{"cue-sheet", wav, "-o", sheet, "--gaps", "--level", "6"}, "--level: 6 is out of range (-120 to 0)"},
        {{"cue-sheet", wav, "-o", sheet, "--gaps", "--pause", "1,5"}, "--pause: '1,5' is not a number"},
        {{"split", wav}, "missing --cue SHEET.cue"},
    };
    for (const auto& [args, error] : cases) {
        const CliResult r = RunCli(args);
        EXPECT_EQ(r.Code, 2) << args.back();
        EXPECT_NE(r.Err.find(error), std::string::npos) << r.Err;
    }
    // One check after the loop is enough, because the cases that give an output name the same
    // sheet.
    EXPECT_FALSE(std::filesystem::exists(sheet));
}

} // namespace
} // namespace vornel::test
