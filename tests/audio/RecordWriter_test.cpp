// The recording's writer: a disk that stalls holds up neither the caller nor
// any buffer, a short write keeps what the disk took, and the header is
// patched to hold the whole samples written.
#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <mutex>

#include "audio/RecordWriter.h"
#include "core/Globals.h"

using namespace vornel;

namespace {

// A disk in memory that takes at most Room bytes of samples and, until
// released, holds every write after the header.
class SlowDisk : public MemoryStream {
public:
    struct Shared {
        std::mutex Mutex;
        std::condition_variable Wake;
        bool Released = true;
        uint64_t Room = UINT64_MAX;
        std::vector<uint8_t> Bytes;        // what the disk held when the stream closed
        std::vector<uint32_t> DataLengths; // written at byte 40, in order
    };
    explicit SlowDisk(Shared& shared) : shared_(shared) {}
    ~SlowDisk() override { shared_.Bytes = MemoryStream::Bytes(); }

    size_t Write(const void* buf, size_t n) override {
        if (Tell() == 40 && n == 4) {
            const auto* b = static_cast<const uint8_t*>(buf);
            shared_.DataLengths.push_back(b[0] | b[1] << 8 | b[2] << 16 | uint32_t(b[3]) << 24);
        }
        if (Tell() >= 44) {
            std::unique_lock lock(shared_.Mutex);
            shared_.Wake.wait_for(lock, std::chrono::seconds(20), [&] { return shared_.Released; });
            n = static_cast<size_t>(std::min<uint64_t>(n, shared_.Room));
            shared_.Room -= n;
        }
        return MemoryStream::Write(buf, n);
    }

private:
    Shared& shared_;
};

constexpr uint64_t Never = UINT64_MAX; // no header patches along the way

uint32_t Le32(const std::vector<uint8_t>& b, size_t at) {
    return b[at] | b[at + 1] << 8 | b[at + 2] << 16 | uint32_t(b[at + 3]) << 24;
}

std::vector<uint8_t> Block(int index, uint32_t bytes) {
    std::vector<uint8_t> block(bytes);
    for (uint32_t i = 0; i < bytes; ++i) block[i] = uint8_t(index * 7 + i);
    return block;
}

TEST(RecordWriter, AStalledDiskHoldsUpNoBufferAndLosesNone) {
    Prog.AdoptRate(48000);
    SlowDisk::Shared disk;
    disk.Released = false;
    constexpr uint32_t bytes = 400;
    auto writer = RecordWriter::Create(std::make_unique<SlowDisk>(disk), bytes, 64, Never);
    ASSERT_TRUE(writer);
    std::vector<uint8_t> expected;
    for (int i = 0; i < 60; ++i) { // all handed over while the disk takes nothing
        const std::vector<uint8_t> block = Block(i, bytes);
        writer->Write(block.data(), bytes);
        expected.insert(expected.end(), block.begin(), block.end());
    }
    EXPECT_EQ(writer->Written(), 0u);
    {
        std::lock_guard lock(disk.Mutex);
        disk.Released = true;
    }
    disk.Wake.notify_all();
    ASSERT_TRUE(writer->Finish());
    EXPECT_FALSE(writer->Failed());
    EXPECT_EQ(writer->Written(), expected.size());
    ASSERT_EQ(disk.Bytes.size(), 44 + expected.size());
    EXPECT_EQ(std::vector<uint8_t>(disk.Bytes.begin() + 44, disk.Bytes.end()), expected);
    EXPECT_EQ(Le32(disk.Bytes, 4), expected.size() + 36);
    EXPECT_EQ(Le32(disk.Bytes, 24), 48000u);
    EXPECT_EQ(Le32(disk.Bytes, 40), expected.size());
    Prog = ProgramState{};
}

// Room for two blocks and a half sample: the third write comes up short,
// nothing after it is written, and the part-sample is cut off.
TEST(RecordWriter, AShortWriteKeepsTheWholeSamplesTheDiskTook) {
    SlowDisk::Shared disk;
    disk.Room = 2 * 400 + 2;
    auto writer = RecordWriter::Create(std::make_unique<SlowDisk>(disk), 400, 8, Never);
    ASSERT_TRUE(writer);
    std::vector<uint8_t> expected;
    for (int i = 0; i < 5; ++i) {
        const std::vector<uint8_t> block = Block(i, 400);
        writer->Write(block.data(), 400);
        if (i < 2) expected.insert(expected.end(), block.begin(), block.end());
    }
    ASSERT_TRUE(writer->Finish());
    EXPECT_TRUE(writer->Failed());
    EXPECT_EQ(writer->Written(), 800u);
    ASSERT_EQ(disk.Bytes.size(), 44u + 800);
    EXPECT_EQ(std::vector<uint8_t>(disk.Bytes.begin() + 44, disk.Bytes.end()), expected);
    EXPECT_EQ(Le32(disk.Bytes, 4), 836u);
    EXPECT_EQ(Le32(disk.Bytes, 40), 800u);
}

// A file cut off before Finish still has a header that holds nearly all it has.
TEST(RecordWriter, TheHeaderIsKeptUpToDateAlongTheWay) {
    SlowDisk::Shared disk;
    auto writer = RecordWriter::Create(std::make_unique<SlowDisk>(disk), 400, 8, 1000);
    ASSERT_TRUE(writer);
    std::vector<uint8_t> expected;
    for (int i = 0; i < 10; ++i) {
        const std::vector<uint8_t> block = Block(i, 400);
        writer->Write(block.data(), 400);
        expected.insert(expected.end(), block.begin(), block.end());
    }
    ASSERT_TRUE(writer->Finish());
    EXPECT_EQ(disk.DataLengths, (std::vector<uint32_t>{1200, 2400, 3600, 4000}));
    EXPECT_EQ(std::vector<uint8_t>(disk.Bytes.begin() + 44, disk.Bytes.end()), expected);
}

TEST(RecordWriter, NoFileNoWriter) {
    EXPECT_FALSE(RecordWriter::Create(nullptr, 400, 8, Never));
    SlowDisk::Shared disk;
    disk.Room = 0;
    auto writer = RecordWriter::Create(std::make_unique<SlowDisk>(disk), 400, 8, Never);
    ASSERT_TRUE(writer);
    ASSERT_TRUE(writer->Finish()); // a recording of nothing is a valid file
    EXPECT_EQ(disk.Bytes.size(), 44u);
    EXPECT_EQ(Le32(disk.Bytes, 40), 0u);
}

} // namespace
