// vornel-cli never loses or damages a recording: cut-off files keep their
// size, failed writes fail the run and leave the old file, no output may be
// the input, FIFOs and devices are refused at once, messages say what is wrong.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <sys/stat.h>

#include "cli/ClickedRecording.h"
#include "cli/RunCli.h"
#include "support/SettingsFolder.h"
#include "support/WavFixture.h"

namespace vornel::test {
namespace {

namespace fs = std::filesystem;

// Runs the command line program on a recording in a fresh settings folder and checks exit code,
// messages and what is left on disk. SetUp writes in.wav and keeps its bytes in original, so a
// test can show that a refused or failed run left the input alone. Some tests pass RunCli a byte
// limit that makes writes fail part-way; others point an output at the input, a FIFO or a device.
// Exit code 1 stands for a refused or failed job, 2 for bad arguments.
class CliSafeWrites : public ::testing::Test {
protected:
    void SetUp() override {
        WriteWav(in, ClickedRecording());
        original = ReadFile(in);
    }
    bool Contains(const std::string& text, const std::string& part) {
        return text.find(part) != std::string::npos;
    }
    SettingsFolder dir;
    std::string in = dir / "in.wav";
    std::vector<uint8_t> original;
};

TEST_F(CliSafeWrites, DeclickDirectOnACutOffFileKeepsItsSize) {
    // 111 samples held, 4 GiB claimed: the transfer was cut off.
    WavLayout layout;
    // 0xFFFFFFF0 bytes at 4 a sample claim 1073741820 samples, so the --to 20000 below is in range
    // by the header although the file ends after sample 110. A repair written beyond that point
    // would make the file grow.
    layout.DataLengthOverride = 0xFFFFFFF0;
    const std::string cut = dir / "cut.wav";
    WriteWav(cut,
             MakeSamples(
                 111, [](int i) { return i == 50 ? 20000 : 0; }, [](int) { return 0; }),
             layout);
    const auto before = ReadFile(cut);
    const CliResult r = RunCli({"declick-direct", cut, "--to", "20000", "--shape", "instant-rise", "--yes"});
    EXPECT_EQ(r.Code, 0) << r.Err;
    EXPECT_EQ(fs::file_size(cut), before.size());
}

TEST_F(CliSafeWrites, AFailedWriteIntoTheFileFailsTheRun) {
    // The disk takes nothing past byte 100000: the repair at 10000 fits, the one at 50000 does not.
    const CliResult r = RunCli({"declick-direct", in, "--yes"}, 100000);
    EXPECT_EQ(r.Code, 1);
    EXPECT_TRUE(Contains(r.Err, "Failed to write to " + in)) << r.Err;
    // Neither stream may carry the closing summary, since it would report success for a repair
    // that is not in the file.
    EXPECT_FALSE(Contains(r.Err + r.Out, "Clicks Removed"));
}

TEST_F(CliSafeWrites, FailedNewFilesLeaveTheOldOnesAndNoTemporaryFile) {
    // (Click files are smaller than the messages: their writes fail in the writers' own tests.)
    const std::vector<uint8_t> old(10, 'o');
    const std::string out = dir / "out.wav", played = dir / "played.wav";
    // The targets exist beforehand with ten known bytes, so a writer that truncates its target
    // before it has the new contents is caught.
    for (const std::string& f : {out, played}) WriteFile(f, old);
    const std::vector<std::vector<std::string>> runs = {
        {"declick", in, "-o", out},
        {"make-demo", out, "--seconds", "2"},
        {"play", in, "--device", "file:" + played, "--fast"},
    };
    for (const auto& args : runs) {
        const CliResult r = RunCli(args, 12000); // room for messages, not for the files
        EXPECT_EQ(r.Code, 1) << args[0] << r.Err;
        EXPECT_TRUE(Contains(r.Err, "Failed to write")) << args[0] << r.Err;
    }
    EXPECT_EQ(ReadFile(in), original);
    EXPECT_EQ(ReadFile(out), old);
    std::vector<std::string> expected = {"in.wav", "out.wav", "played.wav"};
    // The whole listing is compared, so a leftover temporary file under whatever name fails the
    // test.
    EXPECT_EQ(dir.Names(), expected); // no settings file either: nothing asked for one
}

TEST_F(CliSafeWrites, NoOutputMayBeTheInputHoweverItIsNamed) {
    fs::create_symlink(in, dir / "link.wav");
    fs::create_hard_link(in, dir / "hard.wav");
    // Comparing path strings would catch the first name alone, and resolving links would still
    // miss the hard link, which is an equal second name for the same file.
    for (const std::string& same : {in, dir.Path() + "/./in.wav", dir / "link.wav", dir / "hard.wav"}) {
        const std::vector<std::vector<std::string>> runs = {
            {"declick", in, "-o", same},
            {"find-clicks", in, "--clicks-out", same},
            {"play", in, "--device", "file:" + same, "--fast"},
        };
        for (const auto& args : runs) {
            const CliResult r = RunCli(args);
            EXPECT_EQ(r.Code, 1) << args[0] << " " << same;
            EXPECT_TRUE(Contains(r.Err, "it is the file being worked on")) << r.Err;
        }
        ::setenv("VORNEL_AUDIO", ("file:" + same).c_str(), 1);
        // With no --device the output comes from VORNEL_AUDIO, which must pass the same check. The
        // variable is unset before the expectations, so it does not reach the next round.
        const CliResult r = RunCli({"play", in});
        ::unsetenv("VORNEL_AUDIO");
        EXPECT_EQ(r.Code, 1) << r.Err;
        EXPECT_TRUE(Contains(r.Err, "it is the file being worked on")) << r.Err;
    }
    EXPECT_EQ(ReadFile(in), original);
}

TEST_F(CliSafeWrites, FifosAndDevicesAreRefusedAtOnce) {
    const std::string fifo = dir / "fifo.wav";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    // Opening a FIFO the ordinary way waits for somebody at its other end, so the sequence from
    // here on is timed.
    const auto start = std::chrono::steady_clock::now();
    for (const char* command : {"info", "samples", "find-clicks", "declick-direct"}) {
        const CliResult r = RunCli({command, fifo, "--yes"});
        EXPECT_NE(r.Code, 0) << command;
        // One argument list serves four commands, so exit code 2, a usage error, is accepted as
        // well as the message about the FIFO.
        EXPECT_TRUE(Contains(r.Err, fifo + " is not a regular file") || r.Code == 2) << command << r.Err;
    }
    for (const std::string& device : {std::string("/dev/null"), fifo}) {
        const CliResult r = RunCli({"declick", in, "-o", device});
        EXPECT_EQ(r.Code, 1);
        EXPECT_TRUE(Contains(r.Err, device + " is not a regular file")) << r.Err;
        const CliResult played = RunCli({"play", in, "--device", "file:" + device, "--fast"});
        EXPECT_EQ(played.Code, 1);
        EXPECT_TRUE(Contains(played.Err, device + " is not a regular file")) << played.Err;
    }
    // A FIFO in the settings file's place reads as no settings.
    ASSERT_EQ(::mkfifo((dir / "VORNEL.DAT").c_str(), 0600), 0);
    const CliResult r = RunCli({"find-clicks", in, "--preset", "Severe LP Clicks"});
    EXPECT_EQ(r.Code, 0) << r.Err;
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(20));
    // Still being a FIFO shows that settings were not saved over it. In the same way a replace or
    // a clean-up after failure must not have removed /dev/null.
    EXPECT_TRUE(fs::is_fifo(dir / "VORNEL.DAT"));
    EXPECT_TRUE(fs::exists("/dev/null"));
}

TEST_F(CliSafeWrites, MessagesSayWhatIsWrong) {
    const CliResult missing = RunCli({"declick", in, "-o", "/nonexistent/o.wav"});
    EXPECT_EQ(missing.Code, 1);
    // The whole error text is compared, so a second message or a usage hint would fail here.
    EXPECT_EQ(missing.Err, "error: Folder /nonexistent does not exist\n");
    // The name has 304 characters, more than the 255 bytes that common Linux file systems take, so
    // the system's own reason has to show up in the message.
    const std::string tooLong = dir / (std::string(300, 'x') + ".wav");
    const CliResult played = RunCli({"play", in, "--device", "file:" + tooLong, "--fast"});
    EXPECT_EQ(played.Code, 1);
    EXPECT_TRUE(Contains(played.Err, "Cannot create file " + tooLong + ": File name too long")) << played.Err;
}

TEST_F(CliSafeWrites, CommandsThatOnlyReadMakeNoSettingsFolder) {
    // Two levels are absent, and the check at the end looks at the upper one, so creating just the
    // parent is noticed too.
    const std::string folder = dir / "new/settings";
    ::setenv("VORNEL_CONFIG_DIR", folder.c_str(), 1);
    for (const std::vector<std::string>& args : {std::vector<std::string>{"info", in},
                                                 {"samples", in, "--to", "3"},
                                                 {"find-clicks", in},
                                                 {"devices"}})
        EXPECT_EQ(RunCli(args).Code, 0) << args[0];
    ::setenv("VORNEL_CONFIG_DIR", dir.Path().c_str(), 1);
    EXPECT_FALSE(fs::exists(dir / "new"));
}

TEST_F(CliSafeWrites, FindClicksReadsAReadOnlyFile) {
    // Without write permission, opening the file for reading and writing fails for an ordinary
    // user, so the command has to ask for reading alone.
    ASSERT_EQ(::chmod(in.c_str(), 0444), 0);
    const CliResult r = RunCli({"find-clicks", in});
    EXPECT_EQ(r.Code, 0) << r.Err;
    // The line count shows that the samples were really searched and not merely that the open
    // succeeded.
    EXPECT_EQ(Lines(r.Out).size(), 3u);
}

} // namespace
} // namespace vornel::test
