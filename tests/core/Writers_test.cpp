// The WAV writers: header bytes, free space, proposed names, whole-file
// copies, sections with overlays and the cut after the last whole sample.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <sys/stat.h>

#include "core/Globals.h"
#include "core/Settings.h"
#include "core/Wavefl.h"
#include "core/Writers.h"
#include "support/ScriptedServices.h"
#include "support/WavFixture.h"

namespace vornel {
namespace {

namespace fs = std::filesystem;
using test::ScriptedServices;
using test::TempDir;

// Reads four bytes, lowest first; p + 3 must lie inside the vector. The top byte is widened to
// unsigned before the shift, as a value of 128 or more shifted by 24 does not fit a signed int.
uint32_t Get32(const std::vector<uint8_t>& b, size_t p) {
    return b[p] | b[p + 1] << 8 | b[p + 2] << 16 | static_cast<uint32_t>(b[p + 3]) << 24;
}
uint16_t Get16(const std::vector<uint8_t>& b, size_t p) {
    return static_cast<uint16_t>(b[p] | b[p + 1] << 8);
}
std::string Id(const std::vector<uint8_t>& b, size_t p) {
    return std::string(b.begin() + p, b.begin() + p + 4);
}

class WritersTest : public ::testing::Test {
protected:
    void TearDown() override {
        Prog = ProgramState{};
        Config = Settings{};
    }
    // A document of n ramp samples.
    void OpenDocument(int n, const test::WavLayout& layout = {}) {
        path = dir / "doc.wav";
        test::WriteWav(path, test::Ramp(n), layout);
        // A failed ASSERT in a helper ends only the helper; the calling test would go on with an
        // unopened document.
        ASSERT_TRUE(wave.Open(path, false, 0));
        // Opening may leave a warning of its own; clearing it lets the tests count only the
        // messages of the writer.
        ui.Messages.clear();
    }
    ScriptedServices ui;
    TempDir dir;
    std::string path;
    WaveFile wave;
};

TEST_F(WritersTest, HeaderFields) {
    struct Case {
        int32_t Rate;
        uint32_t Data;
    };
    for (Case c : {Case{44100, 0}, Case{48000, 4000}}) {
        Prog.SampleRate = c.Rate;
        MemoryStream s;
        ASSERT_TRUE(WriteWavHeader(s, c.Data));
        const auto& b = s.Bytes();
        ASSERT_EQ(b.size(), 44u);
        EXPECT_EQ(Id(b, 0), "RIFF");
        // The RIFF length leaves out the first 8 bytes of the file: 44 - 8 = 36, plus the data.
        EXPECT_EQ(Get32(b, 4), c.Data + 36);
        EXPECT_EQ(Id(b, 8), "WAVE");
        EXPECT_EQ(Id(b, 12), "fmt ");
        EXPECT_EQ(Get32(b, 16), 16u);
        EXPECT_EQ(Get16(b, 20), 1);
        EXPECT_EQ(Get16(b, 22), 2);
        EXPECT_EQ(Get32(b, 24), uint32_t(c.Rate));
        // Bytes per second: each stereo sample of 16 bits takes 4 bytes, so 44100 gives 176400.
        EXPECT_EQ(Get32(b, 28), uint32_t(c.Rate) * 4);
        EXPECT_EQ(Get16(b, 32), 4);
        EXPECT_EQ(Get16(b, 34), 16);
        EXPECT_EQ(Id(b, 36), "data");
        EXPECT_EQ(Get32(b, 40), c.Data);
    }
}

// The limit comes from the RIFF length, which is 36 more than the data length. 0xFFFFFFD8 + 36 is
// 0xFFFFFFFC, and one more sample would make it 2^32, which a 32-bit field stores as 0.
TEST_F(WritersTest, DataTooLongForTheHeaderIsRefusedBeforeAnyByte) {
    MemoryStream s;
    ASSERT_TRUE(WriteWavHeader(s, MaxWavDataBytes));
    EXPECT_EQ(Get32(s.Bytes(), 4), 0xFFFFFFFCu); // the RIFF length is the largest that fits
    EXPECT_EQ(Get32(s.Bytes(), 40), 0xFFFFFFD8u);
    // The second length fits the data field but not the RIFF length, and the third is too big for
    // both.
    for (uint64_t data : {MaxWavDataBytes + 4, uint64_t{0xFFFFFFF0}, uint64_t{1} << 32}) {
        MemoryStream t;
        EXPECT_FALSE(WriteWavHeader(t, data)) << data; // it would have wrapped round
        EXPECT_TRUE(t.Bytes().empty());
    }
    EXPECT_TRUE(WavDataFits(MaxWavDataBytes, "x.wav"));
    EXPECT_FALSE(WavDataFits(MaxWavDataBytes + 4, "x.wav"));
    EXPECT_EQ(ui.LastMessage(), "Cannot write x.wav: 1073741815 samples are more than a WAV file holds");

    // A cut-off file claiming 4 GiB: its section with padding would not fit.
    test::WavLayout layout;
    // The declared data stays 8 bytes below the limit, so the file opens and its samples alone
    // would fit. The 1000 samples of padding, 4000 bytes, take the section over it, and the
    // refusal comes before the output file exists.
    layout.DataLengthOverride = 0xFFFFFFD0;
    OpenDocument(100, layout);
    EXPECT_FALSE(WriteSection(wave, dir / "big.wav", 0, 1000, wave.LastSample));
    EXPECT_EQ(ui.Messages.size(), 1u);
    EXPECT_FALSE(fs::exists(dir / "big.wav"));
}

TEST_F(WritersTest, NextFreeNamePutsANumberBeforeTheExtension) {
    // The number is added to the end of the name, not counted on from the 1 already there: side1
    // becomes side11, and side12 once that is taken.
    EXPECT_EQ(NextFreeName(dir / "side1.wav"), dir / "side11.wav");
    test::WriteFile(dir / "side11.wav", {});
    EXPECT_EQ(NextFreeName(dir / "side1.wav"), dir / "side12.wav");
    fs::create_directory(dir / "a.b");
    // The dot belongs to the folder, so the name has no extension and the number goes at the very
    // end.
    EXPECT_EQ(NextFreeName(dir / "a.b/take"), dir / "a.b/take1");
}

TEST_F(WritersTest, FreeSpaceOfTheFolderHoldingThePath) {
    // The file need not exist, but its folder must: a missing folder gives false even for 0 bytes.
    // A bare name stands for the current folder.
    EXPECT_TRUE(HasFreeSpace(dir / "new.wav", 0));
    EXPECT_FALSE(HasFreeSpace(dir / "new.wav", uint64_t(1) << 62));
    EXPECT_FALSE(HasFreeSpace(dir / "missing/new.wav", 0));
    EXPECT_TRUE(HasFreeSpace("bare-name.wav", 0));

    EXPECT_FALSE(EnsureFreeSpace(dir / "new.wav", uint64_t(1) << 62));
    EXPECT_EQ(ui.LastMessage(), "Not enough free space on disk " + DriveOf(dir / "new.wav") + " (" +
                                    std::to_string(uint64_t(1) << 62) + " bytes required)");
    EXPECT_EQ(ui.Messages.back().Kind, MsgKind::Error);
}

TEST_F(WritersTest, DriveIsTheMountPointOfTheFolder) {
    const std::string drive = DriveOf(dir / "new.wav");
    // Searching backwards from position 0 can match only at the start, so this checks that the
    // drive is a prefix of the folder.
    EXPECT_EQ(dir.Path().rfind(drive, 0), 0u) << drive;
    struct stat here {
    }, mount{}, above{};
    ASSERT_EQ(::stat(dir.Path().c_str(), &here), 0);
    ASSERT_EQ(::stat(drive.c_str(), &mount), 0);
    EXPECT_EQ(here.st_dev, mount.st_dev);
    // A mount point and its parent folder lie on different devices, so a drive further down the
    // path than the mount point would fail here. The root has no parent to compare with.
    if (drive != "/") {
        ASSERT_EQ(::stat(fs::path(drive).parent_path().c_str(), &above), 0);
        EXPECT_NE(above.st_dev, mount.st_dev);
    }
}

TEST_F(WritersTest, CopyWholeFileCopiesEveryByte) {
    const auto bytes = test::WavBytes(test::Ramp((2 << 20) + 4000)); // two whole blocks and a part
    test::WriteFile(dir / "a.wav", bytes);
    test::WriteFile(dir / "b.wav", std::vector<uint8_t>(50000, 7)); // replaced
    ASSERT_TRUE(CopyWholeFile(dir / "a.wav", dir / "b.wav", " Writing:"));
    EXPECT_EQ(test::ReadFile(dir / "b.wav"), bytes);
    EXPECT_EQ(ui.Captions, std::vector<std::string>{" Writing:"});
    EXPECT_EQ(ui.Percents.back(), 100);
    EXPECT_TRUE(ui.Messages.empty());
}

TEST_F(WritersTest, CopyThatFailsOrIsCancelledLeavesTheDestinationAsItWas) {
    // 4 MiB of samples and 4044 bytes more, so that a cancel after the first step comes in the
    // middle of the copy.
    test::WriteFile(dir / "big.wav", test::WavBytes(test::Ramp((1 << 20) + 1000))); // two 4 MiB steps
    ui.CancelAfterSteps = 1;
    EXPECT_FALSE(CopyWholeFile(dir / "big.wav", dir / "b.wav", " Writing:"));
    // Neither the destination nor a half-written helper file may remain.
    EXPECT_EQ(dir.Names(), std::vector<std::string>{"big.wav"});
    EXPECT_TRUE(ui.Messages.empty());
    fs::remove(dir / "big.wav");
    test::WriteFile(dir / "a.wav", test::WavBytes(test::Ramp(4000))); // 16044 bytes

    ui.CancelAfterSteps = -1;
    const std::vector<uint8_t> old(50000, 7);
    test::WriteFile(dir / "b.wav", old);
    // 4000 samples and the header make 16044 bytes. Room for 0 or 5000 fails during the writes;
    // with exactly 16044 each byte is accepted and only the final sync reports the full disk, so
    // its result must be checked too.
    for (int64_t room : {0, 5000, 16044}) { // the sync fails when the disk is full at the end
        const test::FailingWrites full(room);
        EXPECT_FALSE(CopyWholeFile(dir / "a.wav", dir / "b.wav", " Writing:")) << room;
        EXPECT_EQ(ui.LastMessage(), "Failed to write file " + (dir / "b.wav"));
        // The old content survives each failure, so it may be replaced only once the new bytes are
        // complete and synced.
        EXPECT_EQ(test::ReadFile(dir / "b.wav"), old);
        EXPECT_EQ(dir.Names(), (std::vector<std::string>{"a.wav", "b.wav"}));
    }

    EXPECT_FALSE(CopyWholeFile(dir / "a.wav", "/dev/full", " Writing:"));
    EXPECT_EQ(ui.LastMessage(), "/dev/full is not a regular file");
    EXPECT_TRUE(fs::exists("/dev/full")); // a device is never written or deleted
    EXPECT_FALSE(CopyWholeFile(dir / "a.wav", dir / "missing/b.wav", " Writing:"));
    EXPECT_EQ(ui.LastMessage(), "Folder " + (dir / "missing") + " does not exist");
    EXPECT_FALSE(CopyWholeFile(dir / "none.wav", dir / "c.wav", " Writing:"));
    EXPECT_EQ(ui.LastMessage(), "Failed to open file " + (dir / "none.wav"));
    EXPECT_EQ(dir.Names(), (std::vector<std::string>{"a.wav", "b.wav"}));
}

TEST_F(WritersTest, CopyOntoItselfIsRefusedAndTheSourceKept) {
    const auto bytes = test::WavBytes(test::Ramp(100));
    test::WriteFile(dir / "a.wav", bytes);
    // The added /./ makes the two paths differ as text, so the check has to compare the files they
    // lead to.
    EXPECT_FALSE(CopyWholeFile(dir / "a.wav", dir.Path() + "/./a.wav", " Writing:"));
    EXPECT_EQ(ui.LastMessage(), "New file same as existing file!");
    EXPECT_EQ(test::ReadFile(dir / "a.wav"), bytes);
}

TEST_F(WritersTest, SectionHoldsSamplesAsReadThenPadding) {
    OpenDocument(5000);
    // One line crosses sample 2000 and the other starts before the section does, so overlays are
    // tested across reads of 1000 and cut at the section's start.
    wave.Overlays.AddLine(1990, 2100, 0, 0, 0);
    wave.Overlays.AddLine(500, 1500, 1, 9, 9);
    const std::string out = dir / "part.wav";
    // The arguments after the path are the first sample, the samples of padding and the last
    // sample, which is included: 3000 + 5 = 3005 samples.
    ASSERT_TRUE(WriteSection(wave, out, 1000, 5, 3999));

    const auto b = test::ReadFile(out);
    ASSERT_EQ(b.size(), 44u + 4 * 3005);
    EXPECT_EQ(Get32(b, 40), 4u * 3005);
    EXPECT_EQ(Get32(b, 4), 4u * 3005 + 36);
    auto s = wave.OpenStream();
    std::vector<int16_t> shown(2 * 3000);
    for (int32_t a = 1000; a <= 3999; a += 1000)
        wave.ReadRange(*s, true, a, a + 999, &shown[2 * size_t(a - 1000)]);
    // k counts single 16-bit values, left and right in turn, which is why it moves 2 bytes at a
    // time past the 44 of the header.
    for (size_t k = 0; k < shown.size(); ++k) ASSERT_EQ(int16_t(Get16(b, 44 + 2 * k)), shown[k]) << k;
    for (size_t p = 44 + 4 * 3000; p < b.size(); ++p) EXPECT_EQ(b[p], 0);
    EXPECT_EQ(ui.Captions, std::vector<std::string>{" part.wav:"});
}

TEST_F(WritersTest, SectionThatFailsOrIsCancelledLeavesTheFileAsItWas) {
    OpenDocument(5000);
    const std::vector<std::string> before = dir.Names();
    ui.CancelAfterSteps = 1;
    EXPECT_FALSE(WriteSection(wave, dir / "part.wav", 0, 0, 4999));
    EXPECT_EQ(dir.Names(), before);
    EXPECT_TRUE(ui.Messages.empty());

    ui.CancelAfterSteps = -1;
    const std::vector<uint8_t> old(300, 1);
    test::WriteFile(dir / "part.wav", old);
    // The disk fills before the first byte, inside the 44-byte header, and among the samples.
    for (int64_t room : {0, 40, 4000}) {
        const test::FailingWrites full(room);
        EXPECT_FALSE(WriteSection(wave, dir / "part.wav", 0, 10, 4999)) << room;
        EXPECT_EQ(ui.LastMessage(), "Failed to write to " + (dir / "part.wav"));
        EXPECT_EQ(test::ReadFile(dir / "part.wav"), old);
    }
    EXPECT_FALSE(WriteSection(wave, "/dev/full", 0, 0, 4999));
    EXPECT_EQ(ui.LastMessage(), "/dev/full is not a regular file");
    // The samples are read from this file while the section is written, so the document's own path
    // is refused as a target.
    EXPECT_FALSE(WriteSection(wave, wave.FileName, 0, 0, 4999));
    EXPECT_EQ(ui.LastMessage(), "Cannot write to " + wave.FileName + ": it is the file being worked on (" +
                                    wave.FileName + ")");
    std::vector<std::string> after = before;
    after.push_back("part.wav");
    std::sort(after.begin(), after.end());
    EXPECT_EQ(dir.Names(), after);
}

TEST_F(WritersTest, SpuriousBytesAreFoundAndCut) {
    test::WavLayout layout;
    layout.Trailer = {'a', 0x01, 0xFF};
    OpenDocument(100, layout);
    // The RIFF length the file should carry: 400 bytes of samples and 44 of header, less the first
    // 8, make 436. The file itself should end at 444.
    const uint32_t r = 100 * 4 + 44 - 8;
    std::optional<SpuriousBytes> extra = FindSpuriousBytes(wave);
    ASSERT_TRUE(extra);
    EXPECT_EQ(extra->Expected, r);
    EXPECT_EQ(extra->Count, 3u);
    EXPECT_EQ(extra->First, layout.Trailer);

    ASSERT_TRUE(RemoveSpuriousBytes(wave, *extra));
    const auto b = test::ReadFile(path);
    EXPECT_EQ(b.size(), r + 8);
    EXPECT_EQ(Get32(b, 4), r);
    EXPECT_EQ(Get32(b, 40), 400u);
    EXPECT_FALSE(FindSpuriousBytes(wave));
}

TEST_F(WritersTest, OnlyTheFirst255SpuriousBytesAreShown) {
    test::WavLayout layout;
    layout.Trailer.assign(1000, 'x');
    OpenDocument(10, layout);
    std::optional<SpuriousBytes> extra = FindSpuriousBytes(wave);
    ASSERT_TRUE(extra);
    // Count gives the full number of bytes even though First holds only the beginning of them.
    EXPECT_EQ(extra->Count, 1000u);
    EXPECT_EQ(extra->First.size(), 255u);
}

TEST_F(WritersTest, DataLengthWithAPartSampleEndsAtTheLastWholeSample) {
    test::WavLayout layout;
    layout.DataLengthOverride = 402; // two bytes of a part sample, then the trailer
    layout.Trailer = {1, 2, 3, 4, 5, 6};
    OpenDocument(100, layout);
    std::optional<SpuriousBytes> extra = FindSpuriousBytes(wave);
    ASSERT_TRUE(extra);
    // 402 bytes hold 100 whole samples, so the document ends at 444. The file is 450 bytes long;
    // the two bytes of the part sample are the first two of the trailer and are counted in the 6.
    EXPECT_EQ(extra->Count, 6u);
    ASSERT_TRUE(RemoveSpuriousBytes(wave, *extra));
    const auto b = test::ReadFile(path);
    EXPECT_EQ(b.size(), 444u);
    EXPECT_EQ(Get32(b, 40), 400u);
    // The cut corrects the open document as well as the header on disk, so later reads and writes
    // agree with the shortened file.
    EXPECT_EQ(wave.DataLength, 400u);
    EXPECT_EQ(wave.NumSamples, 100);
}

TEST_F(WritersTest, DataLengthNear4GiBLeavesNoSpuriousBytes) {
    test::WavLayout layout;
    layout.DataLengthOverride = 0xFFFFFFFC; // the samples would end past what a RIFF length can say
    layout.Trailer = {1, 2, 3};
    OpenDocument(100, layout);
    // In 32 bits 0xFFFFFFFC + 36 would wrap to 32, and nearly the whole file would then look
    // spurious and be cut off.
    EXPECT_FALSE(FindSpuriousBytes(wave));
}

TEST_F(WritersTest, RiffLengthClaimingMoreThanTheFileIsCorrectedWithoutGrowingIt) {
    auto bytes = test::WavBytes(test::Ramp(100));
    // The length is 436, or 0x1B4, so its low byte goes from 180 to 230 without a carry into the
    // next.
    bytes[4] += 50; // RIFF length 50 too long, nothing after the samples
    path = dir / "doc.wav";
    test::WriteFile(path, bytes);
    ASSERT_TRUE(wave.Open(path, false, 0));
    std::optional<SpuriousBytes> extra = FindSpuriousBytes(wave);
    ASSERT_TRUE(extra);
    // A wrong RIFF length is reported even when no bytes follow the samples, so a result with an
    // empty First is valid and still needs the correction.
    EXPECT_TRUE(extra->First.empty());
    ASSERT_TRUE(RemoveSpuriousBytes(wave, *extra));
    const auto b = test::ReadFile(path);
    EXPECT_EQ(b.size(), 444u);
    EXPECT_EQ(Get32(b, 4), 436u);
}

} // namespace
} // namespace vornel
