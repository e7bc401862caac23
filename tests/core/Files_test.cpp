// Safe writes: temporary files beside their targets, links and non-regular
// files left alone, the same file recognised by device and inode, writes
// that fail part-way leaving the old file as it was.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

#include "core/Files.h"
#include "support/ScriptedServices.h"
#include "support/WavFixture.h"

namespace vornel {
namespace {

namespace fs = std::filesystem;
using test::ScriptedServices;
using test::TempDir;

// Writes whole files through WriteWholeFile and checks that a target holds either its old bytes or
// the complete new ones. Old and New differ in both length and content, so a target that was
// truncated or partly overwritten matches neither. ScriptedServices collects the messages, and
// FailingWrites limits the room for as long as it lives. The remaining tests cover permissions,
// links, refusal of FIFOs, folders and devices, and telling whether two paths lead to one file.
const std::vector<uint8_t> Old(100, 'o'), New(5000, 'n');

bool WriteNew(const std::string& path) {
    return WriteWholeFile(path, New.data(), New.size());
}

TEST(Files, AWholeFileReplacesItsTargetOnlyWhenComplete) {
    ScriptedServices ui;
    TempDir dir;
    const std::string target = dir / "t.dat";
    ASSERT_TRUE(WriteNew(target)); // a new file
    EXPECT_EQ(test::ReadFile(target), New);
    for (int64_t room : {0, 1, 4999, 5000}) { // the last one fails at the sync
        // The old contents go back before FailingWrites is created, since this write needs the
        // room too.
        test::WriteFile(target, Old);
        const test::FailingWrites full(room);
        EXPECT_FALSE(WriteNew(target)) << room;
        EXPECT_EQ(ui.LastMessage(), "Failed to write to " + target);
        EXPECT_EQ(test::ReadFile(target), Old);
        // The target must be alone in the folder, so the temporary file was removed after the
        // failure.
        EXPECT_EQ(dir.Names(), std::vector<std::string>{"t.dat"});
    }
    ASSERT_TRUE(WriteNew(target));
    EXPECT_EQ(test::ReadFile(target), New);
}

TEST(Files, ReplacingKeepsThePermissionsAndFollowsALinkToItsFile) {
    ScriptedServices ui;
    TempDir dir;
    test::WriteFile(dir / "real.dat", Old);
    // 0640 is neither the 0600 of a private temporary file nor the common 0644, so it can only
    // have come from the file being replaced.
    ASSERT_EQ(::chmod((dir / "real.dat").c_str(), 0640), 0);
    fs::create_symlink(dir / "real.dat", dir / "link.dat");
    ASSERT_TRUE(WriteNew(dir / "link.dat"));
    // Renaming a new file onto the link's own path would turn the link into a regular file and
    // leave real.dat with its old contents.
    EXPECT_TRUE(fs::is_symlink(dir / "link.dat"));
    EXPECT_EQ(test::ReadFile(dir / "real.dat"), New);
    EXPECT_EQ(fs::status(dir / "real.dat").permissions(),
              fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
}

TEST(Files, LinksPlantedAtTemporaryNamesAreNeverFollowed) {
    ScriptedServices ui;
    TempDir dir;
    test::WriteFile(dir / "victim", Old);
    const std::string target = dir / "out.wav";
    // The names a writer of fixed temporary names would have used.
    for (const char* planted : {"out.wav.part", "out.wav.new", "out.wav.tmp"})
        fs::create_symlink(dir / "victim", dir / planted);
    ASSERT_TRUE(WriteNew(target));
    EXPECT_EQ(test::ReadFile(dir / "victim"), Old);
    EXPECT_EQ(test::ReadFile(target), New);
    for (const char* planted : {"out.wav.part", "out.wav.new", "out.wav.tmp"})
        EXPECT_TRUE(fs::is_symlink(dir / planted));
    // The five are victim, the three links and out.wav, so no temporary file stays behind.
    EXPECT_EQ(dir.Names().size(), 5u);
}

TEST(Files, WhatIsNotARegularFileIsRefusedAtOnceAndLeftAlone) {
    ScriptedServices ui;
    TempDir dir;
    ASSERT_EQ(::mkfifo((dir / "fifo").c_str(), 0600), 0);
    fs::create_directory(dir / "folder");
    struct Case {
        std::string Path, Message;
    };
    // The first three exist but are not regular files. The last two cannot be created, one for
    // want of its folder and one because 304 characters exceed the usual 255-byte limit for a
    // name.
    const std::vector<Case> cases = {
        {dir / "fifo", dir / "fifo is not a regular file"},
        {dir / "folder", dir / "folder is not a regular file"},
        {"/dev/null", "/dev/null is not a regular file"},
        {dir / "missing/x.dat", "Folder " + (dir / "missing") + " does not exist"},
        {dir / (std::string(300, 'n') + ".dat"),
         "Cannot create file " + (dir / (std::string(300, 'n') + ".dat")) + ": File name too long"},
    };
    const auto start = std::chrono::steady_clock::now();
    for (const Case& c : cases) {
        EXPECT_FALSE(WriteNew(c.Path)) << c.Path;
        EXPECT_EQ(ui.LastMessage(), c.Message);
        EXPECT_EQ(FileStream::Open(c.Path, OpenMode::Read), nullptr); // no wait for a FIFO's writer
        EXPECT_EQ(FileStream::Open(c.Path, OpenMode::Create), nullptr);
        // Both sides are truth values: the text about regular files must appear for the first
        // three cases and must not appear for the other two.
        EXPECT_EQ(OpenFailureText(c.Path).ends_with("is not a regular file"),
                  c.Message.ends_with("regular file"));
    }
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
    EXPECT_TRUE(fs::is_fifo(dir / "fifo"));
    // The refused writes made neither the absent folder nor a temporary file.
    EXPECT_EQ(dir.Names(), (std::vector<std::string>{"fifo", "folder"}));
}

TEST(Files, TheSameFileIsRecognisedHoweverItIsNamed) {
    ScriptedServices ui;
    TempDir dir;
    test::WriteFile(dir / "a.wav", Old);
    // b.wav has the same bytes as a.wav, so comparing contents would wrongly take the two for one
    // file.
    test::WriteFile(dir / "b.wav", Old);
    fs::create_symlink(dir / "a.wav", dir / "link.wav");
    fs::create_hard_link(dir / "a.wav", dir / "hard.wav");
    for (const std::string& same :
         {dir / "a.wav", dir.Path() + "/./a.wav", dir / "link.wav", dir / "hard.wav"}) {
        // The hard link has a path of its own that resolves to itself, so the file behind the name
        // has to be compared.
        EXPECT_TRUE(SameFile(same, dir / "a.wav")) << same;
        EXPECT_FALSE(OutputIsNotInput(same, dir / "a.wav"));
        EXPECT_EQ(ui.LastMessage(),
                  "Cannot write to " + same + ": it is the file being worked on (" + (dir / "a.wav") + ")");
    }
    // The loop above left its refusals in the list, and the check at the end expects none from the
    // accepted paths.
    ui.Messages.clear();
    // new.wav does not exist yet. It has no file to compare, so it counts as different and may be
    // written.
    for (const std::string& other : {dir / "b.wav", dir / "new.wav"}) {
        EXPECT_FALSE(SameFile(other, dir / "a.wav")) << other;
        EXPECT_TRUE(OutputIsNotInput(other, dir / "a.wav"));
    }
    EXPECT_TRUE(ui.Messages.empty());
}

} // namespace
} // namespace vornel
