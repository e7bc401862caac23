// Save in place: what reaches the file, in which writes, and what is left of
// the overlays and the undo history afterwards.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <functional>

#include "core/Globals.h"
#include "core/Settings.h"
#include "core/Wavefl.h"
#include "support/ScriptedServices.h"
#include "support/WavFixture.h"

namespace vornel {
namespace {

using test::ScriptedServices;
using test::TempDir;

// A memory stream that notes every write and can refuse bytes after a limit.
class RecordingStream : public MemoryStream {
public:
    using MemoryStream::MemoryStream;
    // One call to Write: the position before it and the size asked for, which can be more than was
    // taken.
    struct Write {
        uint64_t Pos;
        size_t Size;
    };
    std::vector<Write> Writes;
    // Set this before writing. Lowering it below what has already been taken would make the
    // unsigned subtraction in Write wrap and lift the limit.
    uint64_t Limit = UINT64_MAX; // total bytes taken before writes come up short

    size_t Write(const void* buf, size_t n) override {
        // Noted before the limit is applied, so a write that comes up short or takes nothing still
        // counts as a write.
        Writes.push_back({Tell(), n});
        // The limit runs over the writes together: with 54 bytes of room a first write of 44
        // passes whole and a second of 44 gets 10.
        const size_t k = static_cast<size_t>(std::min<uint64_t>(n, Limit - taken_));
        taken_ += k;
        return MemoryStream::Write(buf, k);
    }

private:
    uint64_t taken_ = 0;
};

int16_t SampleAt(const std::vector<uint8_t>& file, uint32_t dataOffset, int32_t i, int channel) {
    // A sample is 4 bytes, left then right, 16 bits each with the low byte first. With data at 44,
    // sample 9 on the right starts at 44 + 36 + 2 = 82.
    const size_t p = dataOffset + 4 * static_cast<size_t>(i) + 2 * channel;
    return static_cast<int16_t>(file[p] | file[p + 1] << 8);
}

// A KindSamples overlay allocated over first..last whose values were computed
// up to computedLast (an operation stopped early), then trimmed.
std::unique_ptr<Interpolation> SamplesOverlay(int32_t first, int32_t last, int channel,
                                              const std::function<int16_t(int32_t)>& value,
                                              int32_t computedLast = INT32_MAX) {
    auto o = std::make_unique<Interpolation>();
    o->Allocate(first, last, channel);
    // A computedLast below first sets no value at all: for 400..500 with computedLast 0 the loop
    // does not run and Trim gets an overlay without results.
    for (int32_t i = first; i <= std::min(last, computedLast); ++i) o->SetValue(i, value(i));
    o->Trim();
    return o;
}

// Adds a left and a right KindSamples overlay made together over first..last
// and partners them; the right one was computed up to rightLast.
void AddTwins(Interps& list, int32_t first, int32_t last, int32_t rightLast) {
    auto l = SamplesOverlay(first, last, 0, [](int32_t i) { return int16_t(1000 + i); });
    auto r = SamplesOverlay(
        first, last, 1, [](int32_t i) { return int16_t(-1000 - i); }, rightLast);
    // Add is handed the unique_ptr itself, so the plain pointers needed for partnering are taken
    // beforehand.
    Interpolation* left = l.get();
    Interpolation* right = r.get();
    // A failed ASSERT leaves just this helper, and the test that called it carries on.
    ASSERT_TRUE(list.Add(l, 0));
    ASSERT_TRUE(list.Add(r, 1));
    left->SetPartner(right);
}

class CommitTest : public ::testing::Test {
protected:
    // Prog and Config are globals. Putting their defaults back keeps one test's changes out of the
    // next.
    void TearDown() override {
        Prog = ProgramState{};
        Config = Settings{};
    }
    // A document of n ramp samples.
    void OpenDocument(int n) {
        path = dir / "doc.wav";
        test::WriteWav(path, test::Ramp(n));
        ASSERT_TRUE(wave.Open(path, false, 0));
    }
    // Returns the whole document interleaved, so sample 15 is at index 30 on the left and 31 on
    // the right. With overlays the result is what the user would hear, without them it is what the
    // file holds now.
    std::vector<int16_t> ReadAll(bool overlays) {
        std::vector<int16_t> all(2 * static_cast<size_t>(wave.NumSamples));
        auto s = wave.OpenStream();
        // ReadRange takes an inclusive last sample, hence the -1, and the last block is cut at the
        // end of the document.
        for (int32_t a = 0; a < wave.NumSamples; a += BlockSamples)
            wave.ReadRange(*s, overlays, a, std::min(a + BlockSamples, wave.NumSamples) - 1,
                           &all[2 * size_t(a)]);
        return all;
    }
    // Members are built in this order and destroyed in reverse, so the services exist before wave
    // and outlast it, and the folder is removed after wave is gone.
    ScriptedServices ui;
    TempDir dir;
    std::string path;
    WaveFile wave;
};

TEST_F(CommitTest, SilencePairIsOneZeroRunInBlocksOfAtMost12000Bytes) {
    RecordingStream file(test::WavBytes(test::Ramp(6000)));
    Interps list;
    // Samples 10 to 5009 are 5000 samples. With both channels silent they make one run of 20000
    // zero bytes, starting at 44 + 4 * 10 = 84.
    list.AddLine(10, 5009, 0, 0, 0);
    list.AddLine(10, 5009, 1, 0, 0);
    ASSERT_TRUE(list.Commit(file, 44));

    uint64_t next = 44 + 40, total = 0;
    for (const auto& w : file.Writes) {
        // Every write must begin where the one before ended. Handling the channels one after the
        // other would go back to the start and also double the total.
        EXPECT_EQ(w.Pos, next);
        EXPECT_LE(w.Size, 12000u);
        next += w.Size;
        total += w.Size;
    }
    EXPECT_EQ(total, 20000u);
    const auto& bytes = file.Bytes();
    for (size_t p = 84; p < 84 + 20000; ++p) ASSERT_EQ(bytes[p], 0) << p;
    // The neighbours just outside the run, one checked on each channel, must still hold the ramp.
    EXPECT_EQ(SampleAt(bytes, 44, 9, 0), 9);
    EXPECT_EQ(SampleAt(bytes, 44, 5010, 1), -5010);
    EXPECT_TRUE(list.Empty());
    // A single caption shows that progress was announced once for the whole commit, and it has to
    // finish at 100 percent.
    EXPECT_EQ(ui.Captions, std::vector<std::string>{" Updating:"});
    EXPECT_EQ(ui.Percents.back(), 100);
}

TEST_F(CommitTest, PartneredPairIsOneInterleavedRun) {
    RecordingStream file(test::WavBytes(test::Ramp(8000)));
    Interps list;
    AddTwins(list, 100, 7099, 7099);
    ASSERT_TRUE(list.Commit(file, 44));

    // Two separate passes over the channels would need six writes.
    ASSERT_EQ(file.Writes.size(), 3u); // 7000 samples: 3000, 3000, 1000
    EXPECT_EQ(file.Writes[0].Pos, 44u + 400);
    EXPECT_EQ(file.Writes[2].Pos + file.Writes[2].Size, 44u + 4 * 7100);
    // These are the first and last samples of the run and the two on either side of the first
    // block boundary, 100 + 3000 = 3100.
    for (int32_t i : {100, 3099, 3100, 7099}) {
        EXPECT_EQ(SampleAt(file.Bytes(), 44, i, 0), 1000 + i);
        EXPECT_EQ(SampleAt(file.Bytes(), 44, i, 1), -1000 - i);
    }
    EXPECT_EQ(SampleAt(file.Bytes(), 44, 7100, 0), 7100);
}

TEST_F(CommitTest, OneChannelOverlayIsWrittenInBlocksKeepingTheOtherChannel) {
    RecordingStream file(test::WavBytes(test::Ramp(8000)));
    Interps list;
    // Writes cover whole 4-byte samples, so the left values have to be read from the file and put
    // back between the new right ones.
    auto o = SamplesOverlay(100, 7099, 1, [](int32_t i) { return int16_t(-2 * i); });
    ASSERT_TRUE(list.Add(o, 1));
    ASSERT_TRUE(list.Commit(file, 44));

    ASSERT_EQ(file.Writes.size(), 3u); // 7000 samples: 3000, 3000, 1000
    for (int32_t i : {100, 3099, 3100, 7099}) {
        EXPECT_EQ(SampleAt(file.Bytes(), 44, i, 0), i);
        EXPECT_EQ(SampleAt(file.Bytes(), 44, i, 1), -2 * i);
    }
    EXPECT_EQ(SampleAt(file.Bytes(), 44, 99, 1), -99);
    EXPECT_EQ(SampleAt(file.Bytes(), 44, 7100, 1), -7100);
}

// Whatever the overlays, the saved file holds exactly what reads showed
// before the save.
struct OverlaySet {
    // Becomes part of the test's name, so it must be unique and made of letters and digits.
    const char* Name;
    std::function<void(Interps&)> Make;
};

// GoogleTest looks for this function when it prints a parameter. Without it a failure would show
// the raw bytes of the struct.
void PrintTo(const OverlaySet& set, std::ostream* os) {
    *os << set.Name;
}

class SaveMatchesReads : public CommitTest, public ::testing::WithParamInterface<OverlaySet> {};

TEST_P(SaveMatchesReads, FileHoldsTheSamplesAsRead) {
    OpenDocument(9000);
    GetParam().Make(wave.Overlays);
    // The overlays made by the set form one undo group, which gives the history something for Save
    // to clear.
    wave.CloseUndoGroup(static_cast<int32_t>(wave.Overlays.Count()));
    // Taken before the save, as the overlays are gone afterwards and the file alone has to give
    // the same samples.
    const std::vector<int16_t> shown = ReadAll(true);
    const std::vector<uint8_t> before = test::ReadFile(path);

    ASSERT_TRUE(wave.Save());
    EXPECT_TRUE(wave.Overlays.Empty());
    EXPECT_TRUE(wave.UndoList.empty());
    EXPECT_EQ(ReadAll(false), shown);
    // The header and the file's length are left as they were.
    const std::vector<uint8_t> after = test::ReadFile(path);
    ASSERT_EQ(after.size(), before.size());
    // An overlay that starts before sample 0 could otherwise write into the header, and this
    // comparison would show it.
    EXPECT_TRUE(std::equal(before.begin(), before.begin() + wave.DataOffset, after.begin()));
    EXPECT_TRUE(ui.Messages.empty());
}

INSTANTIATE_TEST_SUITE_P(
    Overlays, SaveMatchesReads,
    ::testing::Values(
        OverlaySet{"OverlappingSameChannelNewestWins",
                   [](Interps& l) {
                       l.AddLine(100, 200, 0, 1000, 1000);
                       std::unique_ptr<Interpolation> o =
                           SamplesOverlay(150, 250, 0, [](int32_t i) { return int16_t(-i); });
                       l.Add(o, 0);
                       // Samples 180 to 190 are covered by three overlays and must end up with the
                       // values of this last one.
                       l.AddLine(180, 190, 0, 5, -5);
                   }},
        OverlaySet{"LongSingleChannelLine", [](Interps& l) { l.AddLine(0, 8999, 1, -30000, 30000); }},
        OverlaySet{"OneChannelSamplesOverBlocksUnderAnOtherChannelLine",
                   [](Interps& l) {
                       // The short line on the left lies across sample 3000, where one block of
                       // the long right overlay ends, so two overlays on different channels must
                       // both survive there.
                       l.AddLine(2990, 3010, 0, 7, 7);
                       auto o = SamplesOverlay(1, 8998, 1, [](int32_t i) { return int16_t(i % 97 - 48); });
                       l.Add(o, 1);
                   }},
        OverlaySet{"SilencePairThenOverlapOnOneChannel",
                   [](Interps& l) {
                       l.AddLine(10, 5009, 0, 0, 0);
                       l.AddLine(10, 5009, 1, 0, 0);
                       // The pair is written in one go, yet samples 4000 to 5009 on the right must
                       // come out as 77, so this newer line has to reach the file after the pair.
                       l.AddLine(4000, 6000, 1, 77, 77);
                   }},
        OverlaySet{"SilencesOverDifferentRangesAreNotAPair",
                   [](Interps& l) {
                       // The ranges differ by one sample. Taken as a pair they would also silence
                       // sample 500 on the right, which must keep its -500.
                       l.AddLine(10, 500, 0, 0, 0);
                       l.AddLine(10, 499, 1, 0, 0);
                   }},
        OverlaySet{"PartnersThenNewerOverlap",
                   [](Interps& l) {
                       AddTwins(l, 2000, 2999, 2999);
                       // The newer line covers part of the right twin alone, while the left twin
                       // must stay whole over the same samples.
                       l.AddLine(2500, 2600, 1, 0, 0);
                   }},
        OverlaySet{"PartnerTrimmedShorterThanItsLeftTwin", [](Interps& l) { AddTwins(l, 300, 800, 600); }},
        OverlaySet{"OverlaysReachingBeforeSampleZero",
                   [](Interps& l) {
                       l.AddLine(-50, 20, 0, -3000, 3000);
                       // With data at byte 44, sample -10 would land on byte 4, inside the header.
                       // The part before sample 0 must be dropped and the rest still written at
                       // its own place.
                       l.AddLine(-10, 5, 0, 0, 0);
                       l.AddLine(-10, 5, 1, 0, 0);
                       AddTwins(l, -20, 30, 30);
                       // These twins end at sample -30, so nothing of them belongs in the file.
                       AddTwins(l, -40, -30, -30);
                   }},
        OverlaySet{"TwinsStoppedBeforeTheirFirstValue",
                   [](Interps& l) {
                       auto none = [](int32_t) { return int16_t(5); };
                       // The last computed sample, 0, is below 400, so both twins are trimmed
                       // without having received a value.
                       auto left = SamplesOverlay(400, 500, 0, none, 0);
                       auto right = SamplesOverlay(400, 500, 1, none, 0);
                       Interpolation* twin = right.get();
                       l.Add(left, 0);
                       // The left twin is reached through the list once Add has been given its
                       // pointer, and it is partnered before the right twin is added.
                       l.Newest()->SetPartner(twin);
                       l.Add(right, 1);
                       l.AddLine(0, 2, 0, 9, 9); // keeps the undo group from being empty
                   }}),
    [](const auto& info) { return std::string(info.param.Name); });

TEST_F(CommitTest, CancelKeepsOverlaysDropsHistoryAndNextSaveFinishes) {
    OpenDocument(1000);
    wave.Overlays.AddLine(10, 20, 0, 0, 0);
    wave.Overlays.AddLine(30, 40, 1, 500, 500);
    wave.CloseUndoGroup(2);
    // Undo and Redo put the history through both lists first, and the overlays are back in place
    // before the save.
    wave.Undo();
    wave.Redo();
    const std::vector<int16_t> shown = ReadAll(true);
    ui.CancelAfterSteps = 1; // the first overlay is written, then Cancel

    EXPECT_FALSE(wave.Save());
    EXPECT_EQ(wave.Overlays.Count(), 2u);
    // The history cannot stay: the first overlay is already in the file, so taking it off would no
    // longer bring the old samples back.
    EXPECT_TRUE(wave.UndoList.empty());
    EXPECT_TRUE(wave.RedoList.empty());
    // Stopping was the user's choice, so no error is shown.
    EXPECT_TRUE(ui.Messages.empty());
    const std::vector<int16_t> partly = ReadAll(false);
    EXPECT_EQ(partly[2 * 15], 0);       // the first overlay reached the file
    EXPECT_EQ(partly[2 * 35 + 1], -35); // the second did not

    ui.CancelAfterSteps = -1;
    // Both overlays were kept, so the first is simply written a second time with the same values
    // and the second follows.
    ASSERT_TRUE(wave.Save());
    EXPECT_EQ(ReadAll(false), shown);
}

TEST_F(CommitTest, FileThatCannotBeOpenedIsReportedAndKeepsEverything) {
    OpenDocument(100);
    wave.Overlays.AddLine(10, 20, 0, 0, 0);
    wave.CloseUndoGroup(1);
    // Points the document at a file that does not exist, so the save fails at opening, before a
    // byte is written. That is why the undo history survives here, unlike after Cancel.
    wave.FileName = dir / "gone.wav";

    EXPECT_FALSE(wave.Save());
    EXPECT_EQ(ui.Beeps, 1);
    ASSERT_EQ(ui.Messages.size(), 1u);
    EXPECT_EQ(ui.Messages[0].Text, "Failed to open file " + wave.FileName + " for reading and writing");
    EXPECT_EQ(ui.Messages[0].Kind, MsgKind::Error);
    EXPECT_EQ(wave.Overlays.Count(), 1u);
    EXPECT_EQ(wave.UndoList.size(), 1u);
}

TEST_F(CommitTest, ShortWriteStopsAndKeepsTheOverlays) {
    RecordingStream file(test::WavBytes(test::Ramp(100)));
    // Samples 10 to 20 are 11 samples of 4 bytes, 44 in all, so the second line gets 10 of its 44
    // bytes.
    file.Limit = 4 * 11 + 10; // the first line's block, and a part of the second's
    Interps list;
    list.AddLine(10, 20, 0, 0, 0);
    list.AddLine(30, 40, 0, 0, 0);
    EXPECT_FALSE(list.Commit(file, 44));
    // The first line stays in the list although it was written whole, so a later commit can repeat
    // the job from the start.
    EXPECT_EQ(list.Count(), 2u);
    EXPECT_EQ(file.Writes.size(), 2u); // stopped at the first short write
}

TEST_F(CommitTest, SaveReportsAFullDisk) {
    OpenDocument(100);
    wave.Overlays.AddLine(10, 20, 0, 0, 0);
    wave.CloseUndoGroup(1);
    for (int64_t room : {0, 6}) { // no byte written; three samples, then the disk is full
        // The message count below is for one save, so the message of the previous round has to go
        // first.
        ui.Messages.clear();
        // Writes fail while this object lives. It ends with each round, which is why the save
        // after the loop finds room again.
        const test::FailingWrites full(room);
        EXPECT_FALSE(wave.Save());
        ASSERT_EQ(ui.Messages.size(), 1u) << room;
        EXPECT_EQ(ui.Messages[0].Text, "Failed to write to " + path);
        EXPECT_EQ(ui.Messages[0].Kind, MsgKind::Error);
        EXPECT_EQ(wave.Overlays.Count(), 1u); // written again at the next Save
    }
    EXPECT_TRUE(wave.Save());
}

} // namespace
} // namespace vornel
