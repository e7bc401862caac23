// The rebuild: the new file sample for sample against one built here, and
// the old file safe through every failure: no temporary folder, a full disk,
// Cancel, a destination that cannot be replaced.
#include <gtest/gtest.h>

#include <filesystem>
#include <sys/stat.h>

#include "core/Globals.h"
#include "core/Rebuild.h"
#include "core/Settings.h"
#include "core/Wavefl.h"
#include "support/ScriptedServices.h"
#include "support/WavFixture.h"

namespace vornel {
namespace {

namespace fs = std::filesystem;
using test::Samples;

// Gives each test a fresh document of 20000 stereo samples with two deletions and three insertion
// marks. The source samples serve to build the expected result, and the original bytes show
// whether a failed rebuild touched the file. Messages are cleared last, so the tests see just what
// the rebuild reports.
class RebuildTest : public ::testing::Test {
protected:
    void SetUp() override {
        source = test::Ramp(20000);
        path = dir / "doc.wav";
        test::WriteWav(path, source);
        original = test::ReadFile(path);
        ASSERT_TRUE(wave.Open(path, false, 0));
        Mark(100, 199);
        Mark(5000, 12999); // longer than a copy piece
        wave.AddInsertionMark(50, 10);
        wave.AddInsertionMark(150, 99); // inside a deletion: nothing
        wave.AddInsertionMark(19999, 7000);
        ui.Messages.clear();
    }
    void TearDown() override { Prog = ProgramState{}; }
    void Mark(int32_t a, int32_t b) {
        wave.SelStart = a;
        wave.SelEnd = b;
        wave.MarkDeletion();
    }
    // What the rebuilt file must hold, built sample by sample.
    Samples Expected() const {
        Samples s;
        for (int32_t i = 0; i < 20000; ++i) {
            // Silence is added before the deletion check and ahead of the sample at its position.
            // It counts two values per sample, one for each channel. The mark at 19999 thus leaves
            // the last sample after its 7000 silent ones.
            if (i == 50) s.insert(s.end(), 2 * 10, 0);
            if (i == 19999) s.insert(s.end(), 2 * 7000, 0);
            if ((i >= 100 && i <= 199) || (i >= 5000 && i <= 12999)) continue;
            s.push_back(source[2 * i]);
            s.push_back(source[2 * i + 1]);
        }
        return s;
    }
    std::vector<std::string> Left() const { return dir.Names(); }

    test::ScriptedServices ui;
    test::TempDir dir;
    std::string path;
    Samples source;
    std::vector<uint8_t> original;
    WaveFile wave;
};

TEST_F(RebuildTest, TheNewFileHoldsTheKeptSamplesAndTheSilences) {
    // An unusual mode, so the check below shows that the new file takes over the old one's
    // permissions instead of the defaults.
    ASSERT_EQ(::chmod(path.c_str(), 0640), 0);
    // Four bytes hold one sample of two 16-bit channels: 18910 samples make 75640 bytes, and the
    // file is 44 header bytes longer.
    EXPECT_EQ(RebuiltDataBytes(wave), 4u * (20000 - 100 - 8000 + 10 + 7000));
    ASSERT_TRUE(RebuildFile(wave, path, dir.Path()));
    EXPECT_EQ(test::ReadWavSamples(path), Expected());
    const auto b = test::ReadFile(path);
    EXPECT_EQ(b.size(), 44 + RebuiltDataBytes(wave));
    EXPECT_EQ(Left(), std::vector<std::string>{"doc.wav"});
    EXPECT_EQ(fs::status(path).permissions(),
              fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    EXPECT_EQ(ui.Captions, std::vector<std::string>{" Writing temp file:"});
    EXPECT_EQ(ui.Percents.back(), 100);
    EXPECT_TRUE(ui.Messages.empty());
}

TEST_F(RebuildTest, IntoAnotherFileLeavesTheDocumentsFileAlone) {
    const std::string out = dir / "out.wav";
    ASSERT_TRUE(RebuildFile(wave, out, dir.Path()));
    EXPECT_EQ(test::ReadWavSamples(out), Expected());
    EXPECT_EQ(test::ReadFile(path), original);
}

TEST_F(RebuildTest, FromAnotherFileSystemTheNewFileIsCopiedBesideTheOldFirst) {
    struct stat shm {
    }, here{};
    // A rename cannot cross file systems, so the temporary folder must be on another device than
    // the document to force the copy. Without such a device there is nothing to test.
    if (::stat("/dev/shm", &shm) != 0 || ::stat(dir.Path().c_str(), &here) != 0 || shm.st_dev == here.st_dev)
        GTEST_SKIP() << "no second file system at /dev/shm";
    const std::string folder = "/dev/shm/vornel-rebuild-" + std::to_string(::getpid());
    fs::create_directory(folder);
    ASSERT_TRUE(RebuildFile(wave, path, folder));
    EXPECT_EQ(test::ReadWavSamples(path), Expected());
    EXPECT_TRUE(fs::is_empty(folder));
    EXPECT_EQ(ui.Captions, (std::vector<std::string>{" Writing temp file:", " Moving temp file:"}));
    fs::remove_all(folder);
}

TEST_F(RebuildTest, EveryFailureLeavesTheOldFileAndNoTemporaryFile) {
    struct Case {
        std::string Name;
        std::function<bool()> Run;
        std::string Message; // empty for a quiet cancel
    };
    const std::string missing = dir / "no/such/folder";
    const std::string unreplaceable = dir / "folder.wav";
    const std::string tooLong = dir / (std::string(300, 'n') + ".wav"); // no file system takes the name
    fs::create_directory(unreplaceable);
    const std::vector<Case> cases = {
        {"no temporary folder", [&] { return RebuildFile(wave, path, missing); },
         "Failed to create a temporary file in directory " + missing},
        {"full disk at once",
         [&] {
             // The object lives until the lambda returns, so the write limit covers this rebuild
             // and is gone before the next case.
             const test::FailingWrites full(0);
             return RebuildFile(wave, path, dir.Path());
         },
         "Failed to write to " + (dir / "VN000000")},
        {"full disk part-way",
         [&] {
             const test::FailingWrites full(30000);
             return RebuildFile(wave, path, dir.Path());
         },
         "Failed to write to " + (dir / "VN000000")},
        {"full disk at the sync",
         [&] {
             // The limit equals the size of the whole new file, 44 + 75640 bytes, so the writes
             // themselves fit and the failure comes at the sync.
             const test::FailingWrites full(44 + static_cast<int64_t>(RebuiltDataBytes(wave)));
             return RebuildFile(wave, path, dir.Path());
         },
         "Failed to write to " + (dir / "VN000000")},
        {"cancel",
         [&] {
             ui.CancelAfterSteps = 3;
             const bool done = RebuildFile(wave, path, dir.Path());
             ui.CancelAfterSteps = -1;
             // The flag stays set for the cases that follow and for the final rebuild, which must
             // succeed all the same: a flag left from an earlier cancel may not stop a new run.
             Prog.CancelFlag = true;
             return done;
         },
         ""},
        {"a folder in the way", [&] { return RebuildFile(wave, unreplaceable, dir.Path()); },
         unreplaceable + " is not a regular file"},
        {"rename refused", [&] { return RebuildFile(wave, tooLong, dir.Path()); },
         "Failed to replace old " + tooLong},
    };
    for (const Case& c : cases) {
        ui.Messages.clear();
        EXPECT_FALSE(c.Run()) << c.Name;
        if (c.Message.empty())
            EXPECT_TRUE(ui.Messages.empty()) << c.Name;
        else
            EXPECT_EQ(ui.LastMessage(), c.Message) << c.Name;
        EXPECT_EQ(test::ReadFile(path), original) << c.Name;
        // A leftover temporary file would show here, and would also push the next case on to
        // VN000001, while the expected messages name VN000000 each time.
        EXPECT_EQ(Left(), (std::vector<std::string>{"doc.wav", "folder.wav"})) << c.Name;
    }
    EXPECT_TRUE(fs::is_directory(unreplaceable));
    // The same document is used again, so a failed rebuild must also leave its marks as they were.
    ASSERT_TRUE(RebuildFile(wave, path, dir.Path())); // and then it works
    EXPECT_EQ(test::ReadWavSamples(path), Expected());
}

} // namespace
} // namespace vornel
