// vornel-cli cut: the rebuilt file sample for sample, the moved markers,
// FILE untouched, the in-place form, a full disk and bad marks.
#include <gtest/gtest.h>

#include <filesystem>
#include <sys/stat.h>

#include "cli/RunCli.h"
#include "support/SettingsFolder.h"
#include "support/WavFixture.h"

namespace vornel::test {
namespace {

// Runs the cut command on a ramp of 30000 stereo frames and compares the result with one worked
// out here. SetUp writes the ramp and keeps both its samples and the file's bytes: Expected builds
// the wanted samples from the first, and the second shows whether FILE was touched. Most tests
// also list the folder, which catches temporary files and outputs that should not be there.
// Positions and counts in the marks are in frames, while a Samples vector holds two values for
// each frame.
class CliCut : public ::testing::Test {
protected:
    void SetUp() override {
        source = Ramp(30000);
        WriteWav(in, source);
        original = ReadFile(in);
    }
    // The ramp without a..b and with n zero samples before p (p < a).
    Samples Expected(int a, int b, int p, int n) const {
        // The zeros go in when the loop reaches p, ahead of the source frame there. Expected(1000,
        // 1999, 10, 22050) gives 30000 - 1000 + 22050 = 51050 frames, twice as many values.
        Samples s;
        for (int i = 0; i < 30000; ++i) {
            if (i == p) s.insert(s.end(), 2 * static_cast<size_t>(n), 0);
            if (i >= a && i <= b) continue;
            s.insert(s.end(), {source[2 * i], source[2 * i + 1]});
        }
        return s;
    }
    // dir must stay declared before in and out, whose initialisers use it; members are initialised
    // in order of declaration.
    SettingsFolder dir;
    std::string in = dir / "in.wav", out = dir / "out.wav";
    Samples source;
    std::vector<uint8_t> original;
};

TEST_F(CliCut, WritesTheRebuiltFileAndMovesTheMarkers) {
    // Each marker is a 32-bit number, low byte first: 0x2C, 1 is 44 + 256 = 300.
    WriteFile(dir / "in.mkr", {40, 0, 0, 0, 150, 0, 0, 0, 0x2C, 1, 0, 0}); // 40, 150, 300
    const CliResult r = RunCli({"cut", in, "-o", out, "--delete", "100:199", "--delete", "150:220",
                                "--insert", "50:10", "--markers", dir / "in.mkr"});
    ASSERT_EQ(r.Code, 0) << r.Err;
    // The two deletions overlap and count once, as 100..220, which is 121 samples. The command
    // prints the new length, 29889.
    EXPECT_EQ(r.Out, std::to_string(30000 - 121 + 10) + "\n");
    EXPECT_EQ(ReadWavSamples(out), Expected(100, 220, 50, 10));
    EXPECT_EQ(ReadFile(in), original);
    // 40 stays, 150 is cut out, 300 moves by +10 - 121.
    EXPECT_EQ(ReadFile(dir / "out.mkr"), (std::vector<uint8_t>{40, 0, 0, 0, 189, 0, 0, 0}));
    // out.mkr is named after OUT, not after the marker file that was read.
    EXPECT_EQ(dir.Names(), (std::vector<std::string>{"in.mkr", "in.wav", "out.mkr", "out.wav"}));
    // A sheet that cannot be read stops the run before anything is written.
    const CliResult missing = RunCli({"cut", in, "-o", dir / "other.wav", "--cue", dir / "none.cue"});
    EXPECT_EQ(missing.Code, 1);
    EXPECT_FALSE(std::filesystem::exists(dir / "other.wav"));
}

TEST_F(CliCut, MovesTheCuesOfASheetToWholeFrames) {
    // A cue frame is 1/75 of a second, 588 samples at 44100 Hz.
    const std::string sheet = dir / "in.cue";
    const std::string text = "FILE \"" + in + "\" WAVE\r\n  TRACK 01 AUDIO\r\n    INDEX 01 00:00:00\r\n" +
                             "  TRACK 02 AUDIO\r\n    INDEX 01 00:00:02\r\n  TRACK 03 AUDIO\r\n" +
                             "    INDEX 01 00:00:20\r\n";
    WriteFile(sheet, std::vector<uint8_t>(text.begin(), text.end()));
    // Frame 2 is sample 1176, frame 20 sample 11760, which is cut out.
    const CliResult r = RunCli({"cut", in, "-o", out, "--delete", "100:199", "--delete", "11000:12000",
                                "--insert", "500:588", "--cue", sheet});
    ASSERT_EQ(r.Code, 0) << r.Err;
    const auto written = ReadFile(dir / "out.cue");
    const std::string cues(written.begin(), written.end());
    // The rebuilt sheet must name OUT, since its times no longer fit FILE.
    EXPECT_NE(cues.find("FILE " + out + " WAVE"), std::string::npos) << cues;
    EXPECT_NE(cues.find("    INDEX 01 00:00:00"), std::string::npos) << cues;
    // 1176 - 100 + 588 = 1664, rounded up to frame 3.
    EXPECT_NE(cues.find("  TRACK 02 AUDIO\r\n    INDEX 01 00:00:03"), std::string::npos) << cues;
    // Track 3 started inside the deleted 11000..12000, so its whole entry goes, not just its
    // index.
    EXPECT_EQ(cues.find("TRACK 03"), std::string::npos) << cues;
}

TEST_F(CliCut, InPlaceRebuildsFileItselfAndLengthsTakeSeconds) {
    EXPECT_EQ(RunCli({"cut", in, "--in-place", "--delete", "0:9"}).Code, 2); // without --yes
    EXPECT_EQ(ReadFile(in), original);
    const CliResult r =
        RunCli({"cut", in, "--in-place", "--yes", "--delete", "1000:1999", "--insert", "10:0.5s"});
    ASSERT_EQ(r.Code, 0) << r.Err;
    // Half a second at 44100 Hz is 22050 samples. Both marks refer to positions in the old file,
    // so the insertion at 10 does not shift the deletion at 1000.
    EXPECT_EQ(ReadWavSamples(in), Expected(1000, 1999, 10, 22050));
    EXPECT_EQ(dir.Names(), std::vector<std::string>{"in.wav"});
}

TEST_F(CliCut, AFullDiskLeavesOutAsItWasAndNoTemporaryFile) {
    const std::vector<uint8_t> old(100, 'o');
    WriteFile(out, old);
    // The rebuilt file would take 44 + 4 * 29900 = 119644 bytes, about twice the 60000 given here,
    // so the write fails partway.
    const CliResult r = RunCli({"cut", in, "-o", out, "--delete", "0:99"}, 60000);
    EXPECT_EQ(r.Code, 1);
    // The message names a temporary file beside OUT: the rebuild goes there first, which is why
    // the old OUT survives the failure.
    EXPECT_NE(r.Err.find("Failed to write to " + dir / "VN000000"), std::string::npos) << r.Err;
    EXPECT_EQ(ReadFile(out), old);
    EXPECT_EQ(dir.Names(), (std::vector<std::string>{"in.wav", "out.wav"}));
}

TEST_F(CliCut, BadMarksAreRefusedBeforeAnythingIsWritten) {
    // In turn: a reversed range, an end one past the last sample 29999, a start that is no number,
    // an insertion past the last sample, a count of zero, a negative length and a missing count.
    for (const std::vector<std::string>& marks : {std::vector<std::string>{"--delete", "200:100"},
                                                  {"--delete", "0:30000"},
                                                  {"--delete", "x:5"},
                                                  {"--insert", "30000:5"},
                                                  {"--insert", "5:0"},
                                                  {"--insert", "5:-2s"},
                                                  {"--insert", "5"}}) {
        std::vector<std::string> args = {"cut", in, "-o", out};
        args.insert(args.end(), marks.begin(), marks.end());
        EXPECT_EQ(RunCli(args).Code, 2) << marks[1];
    }
    // Naming FILE as OUT fails with 1, not with the 2 that malformed marks give.
    EXPECT_EQ(RunCli({"cut", in, "-o", in}).Code, 1);
    EXPECT_EQ(ReadFile(in), original);
    EXPECT_EQ(dir.Names(), std::vector<std::string>{"in.wav"});
}

// Deleting every sample would leave a WAV that does not open: refused before
// anything is written, in place or not; one sample left will do.
TEST_F(CliCut, DeletingEverySampleIsRefused) {
    const std::string refusal =
        "warning: Every sample is marked for deletion: the file would be left with no samples\n";
    // The whole file is marked by one range, by two that meet at 15000 and 15001, and by one range
    // in place. The second shows that the ranges are judged together, as neither covers the file
    // alone.
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"-o", out, "--delete", "0:29999"},
          {"-o", out, "--delete", "0:15000", "--delete", "15001:29999", "--markers", dir / "in.mkr"},
          {"--in-place", "--yes", "--delete", "0:29999"}}) {
        WriteFile(dir / "in.mkr", {40, 0, 0, 0});
        std::vector<std::string> all = {"cut", in};
        all.insert(all.end(), args.begin(), args.end());
        const CliResult r = RunCli(all);
        EXPECT_EQ(r.Code, 1) << args[0];
        EXPECT_NE(r.Err.find(refusal), std::string::npos) << r.Err;
        EXPECT_EQ(ReadFile(in), original);
        // Neither OUT nor its marker file may appear, and the marker file given must still be
        // there.
        EXPECT_EQ(dir.Names(), (std::vector<std::string>{"in.mkr", "in.wav"})) << args[0];
    }
    const CliResult one = RunCli({"cut", in, "-o", out, "--delete", "0:29998"});
    ASSERT_EQ(one.Code, 0) << one.Err;
    // The last frame is the final two values of the ramp, left and right.
    EXPECT_EQ(ReadWavSamples(out), Samples(source.end() - 2, source.end()));
}

TEST_F(CliCut, AFifoOrFolderAsOutIsLeftAlone) {
    // Opening a fifo for writing normally waits for a reader, and nothing reads this one, so the
    // command has to refuse it by its type.
    ASSERT_EQ(::mkfifo((dir / "fifo").c_str(), 0600), 0);
    std::filesystem::create_directory(dir / "folder");
    for (const char* name : {"fifo", "folder"}) {
        const CliResult r = RunCli({"cut", in, "-o", dir / name, "--delete", "0:9"});
        EXPECT_EQ(r.Code, 1);
        EXPECT_EQ(r.Err, "error: " + dir / name + " is not a regular file\n");
    }
    // Still a fifo: it was not replaced by a regular file of the same name.
    EXPECT_TRUE(std::filesystem::is_fifo(dir / "fifo"));
    EXPECT_EQ(dir.Names(), (std::vector<std::string>{"fifo", "folder", "in.wav"}));

    // The marker file beside OUT is written last: a folder in its place is found before the rebuild.
    WriteFile(dir / "in.mkr", {40, 0, 0, 0});
    std::filesystem::create_directory(dir / "out.mkr");
    const CliResult r = RunCli({"cut", in, "-o", out, "--delete", "0:9", "--markers", dir / "in.mkr"});
    EXPECT_EQ(r.Code, 1);
    EXPECT_EQ(r.Err, "error: " + dir / "out.mkr" + " is not a regular file\n");
    EXPECT_FALSE(std::filesystem::exists(out));
}

} // namespace
} // namespace vornel::test
