// vornel-cli info: header facts on stdout, the reader's messages on stderr.
#include <gtest/gtest.h>

#include "cli/RunCli.h"
#include "support/WavFixture.h"

namespace vornel::test {
namespace {

// Runs the info command on WAV files with chosen headers and compares what it prints. An accepted
// file gives its facts on stdout with code 0, even when chunks were skipped with a warning; a file
// that is rejected or cannot be opened gives code 1 and an error on stderr. WavLayout sets the
// header fields a test wants to differ from the standard ones.
TEST(CliInfo, PrintsTheHeaderFactsOfAStandardFile) {
    TempDir dir;
    WriteWav(dir / "a.wav", Ramp(100));
    const CliResult r = RunCli({"info", dir / "a.wav"});
    EXPECT_EQ(r.Code, 0);
    // 100 stereo samples of 16 bits take 400 bytes after a 44-byte header, and 100/44100 s is 2.27
    // ms, shown as .002.
    EXPECT_EQ(r.Out, "rate: 44100\ndata-offset: 44\ndata-length: 400\nsamples: 100\nlength: 00:00.002\n");
    EXPECT_EQ(r.Err, "");
}

TEST(CliInfo, WarnsOnStderrAboutSkippedChunksAndStillPrints) {
    TempDir dir;
    WavLayout layout;
    layout.Rate = 48000;
    // Each chunk adds an 8-byte header to its content, so the data starts at 44 + 34 + 12 = 90.
    layout.Before = {{"LIST", std::vector<uint8_t>(26, 'x')}, {"fact", std::vector<uint8_t>(4, 0)}};
    WriteWav(dir / "list.wav", Ramp(48000), layout);
    const CliResult r = RunCli({"info", dir / "list.wav"});
    EXPECT_EQ(r.Code, 0);
    EXPECT_EQ(r.Out,
              "rate: 48000\ndata-offset: 90\ndata-length: 192000\nsamples: 48000\nlength: 00:01.000\n");
    // One warning names both chunks, in the order they stand in the file.
    EXPECT_EQ(r.Err,
              "warning: Unrecognised chunks (type(s): \"LIST\", \"fact\") in WAV header have been ignored\n");
}

TEST(CliInfo, LengthCountsWholeSamplesAndLetsMinutesPassAnHour) {
    // Only the header is read, so a stored length far beyond the bytes present is fine.
    struct Case {
        uint32_t Rate;
        int64_t DataLength;
        const char* Samples;
        const char* Length;
    } cases[] = {
        {44100, 10, "samples: 2\n", "length: 00:00.000\n"},
        {48000, 4LL * (48000LL * 3605 + 24000), "samples: 173064000\n", "length: 60:05.500\n"},
        {44100, 4LL * 3991050, "samples: 3991050\n", "length: 01:30.500\n"},
    };
    for (const Case& c : cases) {
        TempDir dir;
        WavLayout layout;
        layout.Rate = c.Rate;
        // The header states this length while only two samples follow it.
        layout.DataLengthOverride = c.DataLength;
        WriteWav(dir / "f.wav", Ramp(2), layout);
        const CliResult r = RunCli({"info", dir / "f.wav"});
        EXPECT_EQ(r.Code, 0);
        // The expected text ends in a newline, so "samples: 2" cannot match the start of a longer
        // number.
        EXPECT_NE(r.Out.find(c.Samples), std::string::npos) << r.Out;
        EXPECT_NE(r.Out.find(c.Length), std::string::npos) << r.Out;
    }
}

TEST(CliInfo, RejectedFilesReportOnStderrAndExitOne) {
    // Each row departs from an accepted file in one field only. Format 1 is PCM and 3 is floating
    // point, so the last row is refused for its format code alone, its 16 bits being acceptable.
    struct Case {
        const char* Name;
        uint16_t Channels, Bits, Format;
        uint32_t Rate;
    } cases[] = {
        {"mono", 1, 16, 1, 44100},
        {"8bit", 2, 8, 1, 44100},
        {"22050", 2, 16, 1, 22050},
        {"float", 2, 16, 3, 44100},
    };
    for (const Case& c : cases) {
        TempDir dir;
        const std::string path = dir / (std::string(c.Name) + ".wav");
        WavLayout layout;
        layout.Channels = c.Channels;
        layout.Bits = c.Bits;
        layout.Format = c.Format;
        layout.Rate = c.Rate;
        WriteWav(path, Ramp(10), layout);
        const CliResult r = RunCli({"info", path});
        EXPECT_EQ(r.Code, 1) << c.Name;
        EXPECT_EQ(r.Out, "") << c.Name;
        // The message is the same whichever field is wrong, and it gives the path as it was typed.
        EXPECT_EQ(r.Err, "error: " + path + " is not a 44.1kHz or 48kHz 16bit stereo WAV file\n") << c.Name;
    }
}

TEST(CliInfo, AMissingFileIsReportedAsNotOpened) {
    TempDir dir;
    const CliResult r = RunCli({"info", dir / "none.wav"});
    EXPECT_EQ(r.Code, 1);
    // A file that cannot be opened has its own message, apart from the one for an unsupported
    // format, but the same code 1.
    EXPECT_EQ(r.Err, "error: Failed to open file " + (dir / "none.wav") + "\n");
}

} // namespace
} // namespace vornel::test
