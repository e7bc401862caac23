// vornel-cli record: from a WAV file played in as the sound card, what it
// writes, prints and how it ends.
#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <sys/stat.h>
#include <thread>

#include "cli/RunCli.h"
#include "support/WavFixture.h"

namespace vornel::test {
namespace {

uint32_t Le32(const std::vector<uint8_t>& b, size_t at) {
    return b[at] | b[at + 1] << 8 | b[at + 2] << 16 | uint32_t(b[at + 3]) << 24;
}

// The file's header describes exactly the samples it holds, at the rate given.
void ExpectWholeFile(const std::string& path, uint32_t rate) {
    const std::vector<uint8_t> bytes = ReadFile(path);
    ASSERT_GE(bytes.size(), 44u);
    EXPECT_EQ(Le32(bytes, 4), bytes.size() - 8);
    EXPECT_EQ(Le32(bytes, 24), rate);
    EXPECT_EQ(Le32(bytes, 40), bytes.size() - 44);
}

// The whole source, with markers at the fourth sample of each clipped run.
TEST(CliRecord, RecordsTheInputToItsEndAndPrintsTheClipMarkers) {
    TempDir dir;
    Samples source = Ramp(30000);
    for (int i = 12000; i < 12010; ++i) source[2 * i] = 32767;      // left, ten long
    for (int i = 25000; i < 25004; ++i) source[2 * i + 1] = -32768; // right, four long
    WriteWav(dir / "in.wav", source);
    const CliResult r = RunCli({"record", dir / "out.wav", "--device", "file:" + dir / "in.wav", "--fast"});
    ASSERT_EQ(r.Code, 0) << r.Err;
    EXPECT_EQ(r.Out, "samples: 30000\nmarker: 12003\nmarker: 25003\n");
    EXPECT_EQ(ReadWavSamples(dir / "out.wav"), source);
    ExpectWholeFile(dir / "out.wav", 44100);
}

// N seconds are N x recplaybps buffers of the rate's samples, and no more.
TEST(CliRecord, SecondsStopAtExactlyTheirSamplesAtEitherRate) {
    TempDir dir;
    const Samples source = Ramp(48000 * 3);
    for (int rate : {44100, 48000}) {
        SCOPED_TRACE(rate);
        WriteWav(dir / "in.wav", source, {.Rate = uint32_t(rate)});
        const CliResult r = RunCli({"record", dir / "out.wav", "--rate", std::to_string(rate), "--seconds",
                                    "2", "--device", "file:" + dir / "in.wav", "--fast"});
        ASSERT_EQ(r.Code, 0) << r.Err;
        EXPECT_EQ(r.Out, "samples: " + std::to_string(2 * rate) + "\n");
        EXPECT_NE(r.Err.find("Recording stopped automatically after 0:02"), std::string::npos) << r.Err;
        ExpectWholeFile(dir / "out.wav", rate);
        EXPECT_EQ(ReadWavSamples(dir / "out.wav"), Samples(source.begin(), source.begin() + 4 * rate));
    }
}

// Ctrl+C ends a real-time recording with the header right, exiting 130.
TEST(CliRecord, CtrlCEndsTheRecordingWithACorrectHeader) {
    TempDir dir;
    const Samples source = Ramp(44100 * 60);
    WriteWav(dir / "in.wav", source);
    CliProcess run({"record", dir / "out.wav", "--device", "file:" + dir / "in.wav"});
    std::this_thread::sleep_for(std::chrono::milliseconds(700));
    run.Signal(SIGINT);
    const CliResult r = run.Wait();
    ASSERT_EQ(r.Code, 130) << r.Err;
    ExpectWholeFile(dir / "out.wav", 44100);
    const Samples got = ReadWavSamples(dir / "out.wav");
    EXPECT_EQ(r.Out, "samples: " + std::to_string(got.size() / 2) + "\n");
    EXPECT_GT(got.size(), 0u);
    EXPECT_EQ(got, Samples(source.begin(), source.begin() + got.size()));
}

// The message names the input file and why it cannot be recorded from.
TEST(CliRecord, ADeviceThatCannotOpenFailsWithItsMessage) {
    TempDir dir;
    ASSERT_EQ(::mkfifo((dir / "fifo.wav").c_str(), 0600), 0);
    WriteWav(dir / "in44.wav", Ramp(1000));
    WriteWav(dir / "mono.wav", Samples(1000), {.Channels = 1});
    struct Case {
        std::vector<std::string> Args;
        std::string Message;
    };
    const std::string failed = "error: Failed to open a suitable input device (";
    const std::vector<Case> cases = {
        {{"--device", "file:" + dir / "missing.wav"},
         failed + "Failed to open file " + dir / "missing.wav" + ": No such file or directory)\n"},
        {{"--device", "file:" + dir / "fifo.wav"}, failed + dir / "fifo.wav" + " is not a regular file)\n"},
        {{"--device", "file:" + dir.Path()}, failed + dir.Path() + " is not a regular file)\n"},
        {{"--device", "file:" + dir / "in44.wav", "--rate", "48000"},
         failed + dir / "in44.wav" + " is 44100 Hz, not 48000 Hz)\n"},
        {{"--device", "file:" + dir / "mono.wav"},
         failed + dir / "mono.wav" + " is not a 16-bit stereo PCM WAV file)\n"},
        {{"--device", "7"}, failed + "Bad device ID)\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Args[1]);
        std::vector<std::string> args = {"record", dir / "out.wav"};
        args.insert(args.end(), c.Args.begin(), c.Args.end());
        const CliResult r = RunCli(args);
        EXPECT_EQ(r.Code, 1);
        EXPECT_EQ(r.Err, c.Message);
        EXPECT_EQ(r.Out, "");
    }
}

// A recording whose file cannot be made never began: an error, no result and no file.
TEST(CliRecord, ATargetThatCannotBeMadeFailsWithoutAResult) {
    TempDir dir;
    WriteWav(dir / "in.wav", Ramp(30000));
    ASSERT_EQ(::mkdir((dir / "folder.wav").c_str(), 0700), 0);
    const std::vector<std::pair<std::string, std::string>> cases = {
        {dir / "missing/out.wav", "error: Folder " + dir / "missing" + " does not exist\n"},
        {dir / "folder.wav", "error: " + dir / "folder.wav" + " is not a regular file\n"},
    };
    for (const auto& [target, message] : cases) {
        SCOPED_TRACE(target);
        const CliResult r = RunCli({"record", target, "--device", "file:" + dir / "in.wav", "--fast"});
        EXPECT_EQ(r.Code, 1);
        EXPECT_EQ(r.Err, message);
        EXPECT_EQ(r.Out, "");
    }
    EXPECT_EQ(dir.Names(), (std::vector<std::string>{"folder.wav", "in.wav"}));
}

} // namespace
} // namespace vornel::test
