// Byte streams: open modes, short reads at the end, 64-bit positions.
#include <gtest/gtest.h>

#include "core/Stream.h"
#include "support/WavFixture.h"

namespace vornel {
namespace {

TEST(FileStreamTest, OpenModes) {
    test::TempDir dir;
    const std::string path = dir / "f.bin";
    // Neither mode creates a missing file: Open answers with null, OpenOrThrow with an exception.
    EXPECT_EQ(FileStream::Open(path, OpenMode::Read), nullptr);
    EXPECT_EQ(FileStream::Open(path, OpenMode::ReadWrite), nullptr);
    EXPECT_THROW(FileStream::OpenOrThrow(path), FileOpenError);
    EXPECT_EQ(FileStream::Open(dir.Path(), OpenMode::Read), nullptr); // a folder is not a file
    {
        // The inner scope closes the stream, so the next open finds the bytes in the file.
        auto s = FileStream::Open(path, OpenMode::Create);
        ASSERT_TRUE(s);
        EXPECT_EQ(s->Write("abcdef", 6), 6u);
    }
    {
        auto s = FileStream::Open(path, OpenMode::ReadWrite); // not emptied
        ASSERT_TRUE(s);
        EXPECT_EQ(s->Size(), 6u);
        s->Seek(2);
        s->Write("XY", 2);
    }
    auto s = FileStream::OpenOrThrow(path);
    // A refused write reports 0 bytes instead of throwing, so callers must compare the count.
    EXPECT_EQ(s->Write("z", 1), 0u); // read only
    char buf[8] = {};
    s->Seek(1);
    EXPECT_EQ(s->Read(buf, 8), 5u); // short at the end of the file
    EXPECT_EQ(std::string(buf, 5), "bXYef");
    EXPECT_EQ(s->Tell(), 6u);
    EXPECT_EQ(s->Read(buf, 8), 0u);
}

TEST(FileStreamTest, PositionsBeyondFourGigabytes) {
    test::TempDir dir;
    const std::string path = dir / "sparse.bin";
    auto s = FileStream::Open(path, OpenMode::Create);
    ASSERT_TRUE(s);
    // Cut to 32 bits this position would become 10. Truncate first extends the file, leaving a
    // hole, so the test need not write four gigabytes.
    const uint64_t far = (uint64_t{1} << 32) + 10;
    ASSERT_TRUE(s->Truncate(far + 4));
    s->Seek(far);
    EXPECT_EQ(s->Write("wxyz", 4), 4u);
    char buf[4] = {};
    s->Seek(far + 1);
    EXPECT_EQ(s->Read(buf, 4), 3u);
    EXPECT_EQ(std::string(buf, 3), "xyz");
    EXPECT_EQ(s->Size(), far + 4);
    // The same call also shortens a file.
    ASSERT_TRUE(s->Truncate(8));
    EXPECT_EQ(s->Size(), 8u);
}

TEST(MemoryStreamTest, ReadsShortAndWritesGrow) {
    MemoryStream s(std::vector<uint8_t>{1, 2, 3});
    uint8_t buf[4] = {};
    // Seeking past the end is allowed: a read there gives nothing, while the write at 5 below
    // fills bytes 3 and 4 with zeros first.
    s.Seek(10);
    EXPECT_EQ(s.Read(buf, 4), 0u);
    s.Seek(1);
    EXPECT_EQ(s.Read(buf, 4), 2u);
    EXPECT_EQ(buf[0], 2);
    s.Seek(5);
    s.Write("\x09", 1);
    EXPECT_EQ(s.Bytes(), (std::vector<uint8_t>{1, 2, 3, 0, 0, 9}));
    s.Truncate(2);
    EXPECT_EQ(s.Size(), 2u);
}

} // namespace
} // namespace vornel
