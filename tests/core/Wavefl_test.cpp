// The WAV document: opening, header checks and sample access.
#include <gtest/gtest.h>

#include <cstring>
#include <fcntl.h>
#include <unistd.h>

#include "core/Globals.h"
#include "core/Settings.h"
#include "core/Wavefl.h"
#include "support/ScriptedServices.h"
#include "support/WavFixture.h"

namespace vornel {
namespace {

using test::Chunk;
using test::ScriptedServices;
using test::TempDir;
using test::WavLayout;

// Restores the program-wide values a test changes.
class WaveFileTest : public ::testing::Test {
protected:
    // Assigns fresh default objects instead of saved copies. The tests lean on those defaults, for
    // instance on a rate of 44100 after a rejected file.
    void TearDown() override {
        Prog = ProgramState{};
        Config = Settings{};
    }
    ScriptedServices ui;
    TempDir dir;
};

TEST_F(WaveFileTest, CreateStartsEmpty) {
    WaveFile w;
    EXPECT_EQ(w.VertScale, 100);
    EXPECT_TRUE(w.MaxAmplitude);
    // Sample 0 is a valid position, so -1 stands for an unset mark. ViewPos can use 0 for that,
    // because the history slots count from 1.
    EXPECT_EQ(w.SelStart, -1);
    EXPECT_EQ(w.SelEnd, -1);
    EXPECT_EQ(w.SavedSelStart, -1);
    EXPECT_EQ(w.CompatStart, -1);
    EXPECT_EQ(w.CompatEnd, -1);
    EXPECT_EQ(w.ViewPos, 0);
    EXPECT_TRUE(w.FileName.empty());
}

TEST_F(WaveFileTest, OpensStandardFileAndReadsSamples) {
    const std::string path = dir / "a.wav";
    test::WriteWav(path, test::Ramp(100));
    WaveFile w;
    ASSERT_TRUE(w.Open(path, false, 0));
    EXPECT_EQ(w.FileName, path);
    // The standard header is 44 bytes, and 100 stereo samples of 16 bits take 4 bytes each, hence
    // 400. With 0 seconds asked for, the page covers the whole file.
    EXPECT_EQ(w.DataOffset, 44u);
    EXPECT_EQ(w.DataLength, 400u);
    EXPECT_EQ(w.NumSamples, 100);
    EXPECT_EQ(w.LastSample, 99);
    EXPECT_EQ(w.PageStart, 0);
    EXPECT_EQ(w.PageLength, 100);
    EXPECT_EQ(w.CacheFirst, -1);
    EXPECT_EQ(w.OverlayCacheStep, -1);
    EXPECT_TRUE(ui.Messages.empty());
    int16_t l = 0, r = 0;
    // Without a stream ReadSample opens the file by FileName for this one read. The ramp holds i
    // on the left and -i on the right, so swapped channels or a shifted offset show at once.
    w.ReadSample(nullptr, 42, FileOnly, l, r);
    EXPECT_EQ(l, 42);
    EXPECT_EQ(r, -42);
    auto s = w.OpenStream();
    std::vector<int16_t> buf(2 * BlockSamples);
    // Both ends of the range are included, and the buffer is filled from its start with left and
    // right in turn: sample 10 + i lands at 2 * i and 2 * i + 1.
    w.ReadRange(*s, true, 10, 19, buf.data());
    for (int i = 0; i < 10; ++i) {
        EXPECT_EQ(buf[2 * i], 10 + i);
        EXPECT_EQ(buf[2 * i + 1], -(10 + i));
    }
}

TEST_F(WaveFileTest, MissingFileFailsToOpen) {
    WaveFile w;
    EXPECT_FALSE(w.Open(dir / "none.wav", false, 0));
    EXPECT_EQ(ui.LastMessage(), "Failed to open file " + (dir / "none.wav"));
    EXPECT_EQ(ui.Messages.back().Kind, MsgKind::Error);
}

TEST_F(WaveFileTest, ReadSampleWithoutStreamRaisesWhenFileIsGone) {
    WaveFile w;
    w.FileName = dir / "gone.wav";
    int16_t l, r;
    // Reading reports a missing file by an exception, where Open shows a message and returns
    // false. A caller without a stream of its own must be ready for it.
    EXPECT_THROW(w.ReadSample(nullptr, 0, AllOverlays, l, r), FileOpenError);
}

// Overwrites four bytes in place, lowest byte first, as WAV fields are stored. The vector must
// already reach at + 4; nothing is checked or grown. Put32(b, 16, 8) leaves 08 00 00 00 at bytes
// 16 to 19.
void Put32(std::vector<uint8_t>& b, size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) b[at + i] = static_cast<uint8_t>(v >> (8 * i));
}

// A default layout with some fields changed.
template <class F> WavLayout Layout(F change) {
    WavLayout s;
    change(s);
    return s;
}

// Places chunks between the format chunk and the data chunk. Capturing by reference holds because
// Layout calls the lambda before this function returns.
WavLayout Before(std::vector<Chunk> chunks) {
    return Layout([&](WavLayout& s) { s.Before = std::move(chunks); });
}

// One header variant: its bytes, whether it opens, and what it gives.
struct HeaderCase {
    const char* Name;
    std::vector<uint8_t> File;
    bool Accepted;
    // The offset and the count are compared only for accepted files, so rejected cases leave them
    // at 0.
    uint32_t DataOffset = 0;
    int32_t NumSamples = 0;
    // Empty means that no message at all is expected.
    std::string Warning = "";
};

std::vector<HeaderCase> HeaderCases() {
    const test::Samples ten = test::Ramp(10);
    std::vector<HeaderCase> cases;
    cases.push_back({"standard", test::WavBytes(ten), true, 44, 10});
    cases.push_back(
        {"48 kHz", test::WavBytes(ten, Layout([](WavLayout& s) { s.Rate = 48000; })), true, 44, 10});
    // The two extra format bytes push the samples from 44 to 46, so the start must follow the
    // declared chunk length.
    cases.push_back({"format chunk of 18", test::WavBytes(ten, Layout([](WavLayout& s) { s.FmtExtra = 2; })),
                     true, 46, 10});
    // The skipped chunk takes 8 bytes of header and 26 of content: 44 + 34 = 78.
    cases.push_back({"LIST chunk", test::WavBytes(ten, Layout([](WavLayout& s) {
                                                      s.Before = {{"LIST", std::vector<uint8_t>(26)}};
                                                  })),
                     true, 78, 10,
                     "Unrecognised chunks (type(s): \"LIST\") in WAV header have been ignored"});
    // The odd length of 3 is followed directly by the next chunk, with no padding byte: 8 + 3 = 11
    // bytes, then 8 + 4 = 12.
    cases.push_back({"LIST and fact",
                     test::WavBytes(ten, Before({{"LIST", std::vector<uint8_t>(3)}, {"fact", {1, 2, 3, 4}}})),
                     true, 44 + 11 + 12, 10,
                     "Unrecognised chunks (type(s): \"LIST\", \"fact\") in WAV header have been ignored"});
    // The explicit length of 4 keeps the zero byte and the c in the identifier. In the warning the
    // name stops at the zero, while the chunk still counts as 8 bytes in the file.
    cases.push_back({"identifier with a zero byte",
                     test::WavBytes(ten, Before({{std::string("ab\0c", 4), {}}})), true, 52, 10,
                     "Unrecognised chunks (type(s): \"ab\") in WAV header have been ignored"});
    {
        std::vector<Chunk> many;
        std::string listed;
        // Counting from 100 keeps each identifier at four characters, c100 to c124. The warning
        // names the first twenty and then puts three dots, but all 25 headers are skipped: 44 + 25
        // * 8 = 244.
        for (int i = 0; i < 25; ++i) {
            many.push_back({"c" + std::to_string(100 + i), {}});
            if (i < 20) listed += (i ? ", \"c" : "\"c") + std::to_string(100 + i) + "\"";
        }
        cases.push_back(
            {"many chunks", test::WavBytes(ten, Before(many)), true, 44 + 25 * 8, 10,
             "Unrecognised chunks (type(s): " + listed + ", ...) in WAV header have been ignored"});
    }
    // 10 bytes hold two whole samples of 4; the remaining two bytes do not count.
    cases.push_back({"length not a multiple of 4",
                     test::WavBytes(ten, Layout([](WavLayout& s) { s.DataLengthOverride = 10; })), true, 44,
                     2});
    cases.push_back({"one sample", test::WavBytes(test::Ramp(1)), true, 44, 1});
    // The count follows the declared length, 4000 / 4 = 1000, though the file holds only ten
    // samples. Readers of such a file must cope with missing bytes.
    cases.push_back({"data beyond the file",
                     test::WavBytes(ten, Layout([](WavLayout& s) { s.DataLengthOverride = 4000; })), true, 44,
                     1000});
    // The largest length a header can state still gives a count that fits int32_t, as long as the
    // division by 4 is done unsigned.
    cases.push_back({"data length near 2^32",
                     test::WavBytes(ten, Layout([](WavLayout& s) { s.DataLengthOverride = 0xFFFFFFFF; })),
                     true, 44, 0x3FFFFFFF});
    cases.push_back({"no samples", test::WavBytes({}), false});
    cases.push_back({"mono", test::WavBytes(ten, Layout([](WavLayout& s) { s.Channels = 1; })), false});
    cases.push_back({"8 bit", test::WavBytes(ten, Layout([](WavLayout& s) { s.Bits = 8; })), false});
    cases.push_back({"22050 Hz", test::WavBytes(ten, Layout([](WavLayout& s) { s.Rate = 22050; })), false});
    cases.push_back({"not PCM", test::WavBytes(ten, Layout([](WavLayout& s) { s.Format = 3; })), false});
    {
        auto b = test::WavBytes(ten);
        // 36 bytes keep the RIFF header and the format chunk. The LIST chunk added behind them is
        // complete, so the search runs out of chunks and not into a cut one.
        b.resize(36);
        b.insert(b.end(), {'L', 'I', 'S', 'T', 4, 0, 0, 0, 1, 2, 3, 4});
        cases.push_back({"no data chunk", b, false});
    }
    {
        // Read as declared, a format chunk of 8 would end where a "data" header
        // hides in its own fixed fields, and the samples would start at byte 36.
        auto b = test::WavBytes(ten);
        Put32(b, 16, 8);
        std::memcpy(b.data() + 28, "data", 4);
        // Stored as 00 00 10 00, the value serves two readings: as a chunk length it is 1048576,
        // and as format fields it leaves 16 at byte 34. The bit depth therefore looks right, and
        // only the format length of 8 gives the file away.
        Put32(b, 32, 0x00100000); // also bits per sample 16
        cases.push_back({"format chunk overlapping a data header", b, false});
    }
    for (uint32_t n : {0u, 8u, 15u}) {
        auto b = test::WavBytes(ten);
        Put32(b, 16, n);
        cases.push_back({"format chunk shorter than 16", b, false});
    }
    // Lengths that would wrap in 32-bit sums. The junk content starts at byte 44, and 44 +
    // 0xFFFFFFF8 wraps to 36, the start of the same chunk, so a scan adding in 32 bits would go
    // round for ever. 0x80000000 turns negative if taken as signed.
    for (uint32_t n : {0xFFFFFFFFu, 0xFFFFFFF8u, 0xFFFFFFE4u, 0x80000000u}) {
        auto b = test::WavBytes(ten, Before({{"junk", {}}}));
        Put32(b, 40, n);
        cases.push_back({"chunk length past the end", b, false});
        auto f = test::WavBytes(ten);
        Put32(f, 16, n);
        cases.push_back({"format length past the end", f, false});
    }
    {
        auto w = test::WavBytes(ten);
        w[3] = 'X';
        cases.push_back({"not RIFF", w, false});
        w = test::WavBytes(ten);
        w[8] = 'A';
        cases.push_back({"not WAVE", w, false});
        w = test::WavBytes(ten, Before({{"LIST", {}}}));
        std::memcpy(w.data() + 12, "LIST", 4);
        cases.push_back({"format chunk not first", w, false});
    }
    // A header cut at every byte up to the first sample.
    const auto whole = test::WavBytes(ten);
    for (size_t n = 0; n < 44; ++n)
        cases.push_back({"cut header", {whole.begin(), whole.begin() + n}, false});
    // The header is complete and declares 40 bytes, so the file opens with ten samples although
    // none is there.
    cases.push_back({"cut after the data header", {whole.begin(), whole.begin() + 44}, true, 44, 10});
    return cases;
}

TEST_F(WaveFileTest, HeaderTable) {
    for (const HeaderCase& c : HeaderCases()) {
        SCOPED_TRACE(std::string(c.Name) + " (" + std::to_string(c.File.size()) + " bytes)");
        ui.Messages.clear();
        // A 48 kHz case leaves its rate in Prog, which would upset the check for 44100 in a later
        // rejected case.
        Prog = ProgramState{};
        MemoryStream s(c.File);
        WaveFile w;
        ASSERT_EQ(w.ParseHeader(s, false), c.Accepted);
        if (!c.Accepted) {
            // ParseHeader itself stays silent on a rejected header and leaves the rate alone; the
            // error message comes from Open, which knows the path.
            EXPECT_TRUE(ui.Messages.empty());
            EXPECT_EQ(Prog.SampleRate, 44100);
            continue;
        }
        EXPECT_EQ(w.DataOffset, c.DataOffset);
        EXPECT_EQ(w.NumSamples, c.NumSamples);
        EXPECT_EQ(w.LastSample, c.NumSamples - 1);
        // The page never goes below six samples, even for the file with a single one.
        EXPECT_GE(w.PageLength, 6);
        if (c.Warning.empty()) {
            EXPECT_TRUE(ui.Messages.empty());
        } else {
            ASSERT_EQ(ui.Messages.size(), 1u);
            EXPECT_EQ(ui.Messages[0].Text, c.Warning);
            EXPECT_EQ(ui.Messages[0].Kind, MsgKind::Warning);
        }
    }
}

TEST_F(WaveFileTest, RejectedFileNamesTheAcceptedFormats) {
    const std::string path = dir / "mono.wav";
    test::WriteWav(path, test::Ramp(10), Layout([](WavLayout& s) {
                       // 48 kHz is an accepted rate, so only the channel count fails. If the rate
                       // were adopted before the other fields were checked, Prog would be left at
                       // 48000.
                       s.Rate = 48000;
                       s.Channels = 1;
                   }));
    WaveFile w;
    EXPECT_FALSE(w.Open(path, false, 0));
    EXPECT_EQ(ui.LastMessage(), path + " is not a 44.1kHz or 48kHz 16bit stereo WAV file");
    EXPECT_EQ(ui.Messages.back().Kind, MsgKind::Error);
    EXPECT_TRUE(w.FileName.empty());
    EXPECT_EQ(Prog.SampleRate, 44100);
}

TEST_F(WaveFileTest, OrdinaryOpenAdoptsTheRate) {
    const std::string path = dir / "a.wav";
    test::WriteWav(path, test::Ramp(10), Layout([](WavLayout& s) { s.Rate = 48000; }));
    WaveFile w;
    ASSERT_TRUE(w.Open(path, false, 0));
    EXPECT_EQ(Prog.SampleRate, 48000);
    // Both values are a tenth of a second, 48000 / 10, and change together with the rate.
    EXPECT_EQ(Prog.SamplesPerTick, 4800);
    EXPECT_EQ(Prog.CompatSearchRange, 4800);
}

TEST_F(WaveFileTest, MatchRateRejectsAnotherRate) {
    const std::string path = dir / "a.wav";
    test::WriteWav(path, test::Ramp(10), Layout([](WavLayout& s) { s.Rate = 44100; }));
    Prog.AdoptRate(48000);
    WaveFile w;
    // With the second argument true the file must have the rate already in Prog, and the message
    // names that rate alone. Neither outcome changes Prog.
    EXPECT_FALSE(w.Open(path, true, 0));
    EXPECT_EQ(ui.LastMessage(), path + " is not a 48kHz 16bit stereo WAV file");
    EXPECT_EQ(Prog.SampleRate, 48000);

    Prog.AdoptRate(44100);
    test::WriteWav(path, test::Ramp(10), Layout([](WavLayout& s) { s.Rate = 48000; }));
    EXPECT_FALSE(w.Open(path, true, 0));
    EXPECT_EQ(ui.LastMessage(), path + " is not a 44.1kHz 16bit stereo WAV file");
    test::WriteWav(path, test::Ramp(10), Layout([](WavLayout& s) { s.Rate = 44100; }));
    // The same object opens a file after two failures, so a refused Open leaves nothing behind
    // that blocks the next one.
    EXPECT_TRUE(w.Open(path, true, 0));
    EXPECT_EQ(Prog.SampleRate, 44100);
}

TEST_F(WaveFileTest, InitialSecondsSetThePage) {
    const std::string path = dir / "a.wav";
    test::WriteWav(path, test::Ramp(100000));
    // Has to be set before Open, which works out the overlap along with the page.
    Config.pageoverlap = 2.5;
    WaveFile w;
    ASSERT_TRUE(w.Open(path, false, 1));
    EXPECT_EQ(w.PageLength, 44100);
    EXPECT_EQ(w.OverlapSamples, 1102); // 1102.5 rounds to even
}

// Samples the file does not hold read as silence, never as stale buffer contents.
TEST_F(WaveFileTest, BytesOutsideTheFileReadAsZero) {
    // The header declares 100 samples while the file holds ten. Indices 10 to 14 are thus within
    // the document but past its bytes, and -3 to -1 would fall on header bytes.
    MemoryStream s(test::WavBytes(test::Ramp(10), Layout([](WavLayout& s) { s.DataLengthOverride = 400; })));
    WaveFile w;
    ASSERT_TRUE(w.ParseHeader(s, false));
    // The filler 777 shows up wherever a read leaves a value untouched.
    std::vector<int16_t> buf(2 * BlockSamples, 777);
    w.ReadRange(s, true, -3, 14, buf.data());
    for (int i = -3; i <= 14; ++i) {
        SCOPED_TRACE(i);
        const int16_t want = i >= 0 && i < 10 ? static_cast<int16_t>(i) : 0;
        EXPECT_EQ(buf[2 * (i + 3)], want);
        EXPECT_EQ(buf[2 * (i + 3) + 1], -want);
        int16_t l = 777, r = 777;
        w.ReadSample(&s, i, AllOverlays, l, r);
        EXPECT_EQ(l, want);
        EXPECT_EQ(r, -want);
    }
    EXPECT_EQ(buf[2 * 18], 777); // nothing written past the block
}

TEST_F(WaveFileTest, ReadModesConsultTheOverlays) {
    MemoryStream s(test::WavBytes(test::Ramp(20)));
    WaveFile w;
    ASSERT_TRUE(w.ParseHeader(s, false));
    w.Overlays.AddLine(0, 9, 0, 500, 500);
    w.Overlays.AddLine(5, 14, 1, 600, 600);
    struct Case {
        int32_t Index;
        ReadMode Mode;
        int16_t Left, Right;
    };
    // The second line, on the right channel from 5 to 14, is the newest. Sample 2 lies outside it,
    // so NewestOverlay gives the file's values there; at 7 it replaces the right channel only,
    // while AllOverlays also takes 500 from the older line on the left.
    const Case cases[] = {
        {2, FileOnly, 2, -2},       {2, NewestOverlay, 2, -2},  {2, AllOverlays, 500, -2},
        {7, NewestOverlay, 7, 600}, {7, AllOverlays, 500, 600}, {12, AllOverlays, 12, 600},
        {15, AllOverlays, 15, -15},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Index);
        int16_t l, r;
        w.ReadSample(&s, c.Index, c.Mode, l, r);
        EXPECT_EQ(l, c.Left);
        EXPECT_EQ(r, c.Right);
    }
}

TEST_F(WaveFileTest, NewerSamplesOverlayWinsOverOlderLine) {
    MemoryStream s(test::WavBytes(test::Ramp(20)));
    WaveFile w;
    ASSERT_TRUE(w.ParseHeader(s, false));
    // The older line rises from 0 to 800 over the same samples and would give 400 at sample 8; the
    // newer values must give 1008 there.
    w.Overlays.AddLine(4, 12, 0, 0, 800);
    auto o = std::make_unique<Interpolation>();
    o->Allocate(4, 12, 0);
    for (int i = 4; i <= 12; ++i) o->SetValue(i, static_cast<int16_t>(1000 + i));
    ASSERT_TRUE(w.Overlays.Add(o, 0));
    std::vector<int16_t> buf(2 * BlockSamples);
    w.ReadRange(s, true, 0, 19, buf.data());
    for (int i = 0; i < 20; ++i) {
        EXPECT_EQ(buf[2 * i], i >= 4 && i <= 12 ? 1000 + i : i);
        EXPECT_EQ(buf[2 * i + 1], -i);
    }
    // With false the overlays are left out, and sample 8 reads as the file's own 8.
    w.ReadRange(s, false, 0, 19, buf.data());
    EXPECT_EQ(buf[2 * 8], 8);
}

TEST_F(WaveFileTest, WriteRangeWritesTheFileOnly) {
    MemoryStream s(test::WavBytes(test::Ramp(20)));
    WaveFile w;
    ASSERT_TRUE(w.ParseHeader(s, false));
    w.Overlays.AddLine(0, 19, 0, 9, 9);
    const std::vector<int16_t> block = {100, -100, 101, -101, 102, -102};
    // Samples 5 to 7 take three pairs. The neighbours 4 and 8 are read back too, to catch a range
    // that is off by one.
    w.WriteRange(s, 5, 7, block.data());
    std::vector<int16_t> buf(2 * BlockSamples);
    w.ReadRange(s, false, 4, 8, buf.data());
    EXPECT_EQ(std::vector<int16_t>(buf.begin(), buf.begin() + 10),
              (std::vector<int16_t>{4, -4, 100, -100, 101, -101, 102, -102, 8, -8}));
    EXPECT_EQ(s.Bytes().size(), 44u + 80u);
    // Sample 0 takes the third pair, 102, so the dropped samples still use up their place in the
    // block. Written unclipped, -2 and -1 would land on bytes 36 to 43, the header of the data
    // chunk.
    w.WriteRange(s, -2, 0, block.data()); // the part before sample 0 is dropped
    w.ReadRange(s, false, 0, 0, buf.data());
    EXPECT_EQ(buf[0], 102);
    EXPECT_EQ(std::string(s.Bytes().begin(), s.Bytes().begin() + 4), "RIFF");
}

TEST_F(WaveFileTest, CompatCacheFollowsTheStep) {
    const std::string path = dir / "a.wav";
    test::WriteWav(path, test::Ramp(100));
    WaveFile w;
    ASSERT_TRUE(w.Open(path, false, 0));
    // With no compat marks set there is nothing to load, and the call returns with empty caches.
    w.ReadCompatCache(nullptr);
    EXPECT_TRUE(w.CompatCacheLeft.empty());
    w.SelStart = 5;
    w.CompatStart = 20;
    w.CompatEnd = 30;
    w.CacheStep = 4;
    w.Overlays.AddLine(23, 25, 1, 7, 7);
    w.ReadCompatCache(nullptr);
    // The offset is CompatStart - SelStart, 20 - 5. With a step of 4 the cache takes samples 20,
    // 24 and 28, since 32 lies past the end at 30; the overlay covers only 24, on the right.
    EXPECT_EQ(w.CompatOffset, 15);
    EXPECT_EQ(w.CompatCacheLeft, (std::vector<int16_t>{20, 24, 28}));
    EXPECT_EQ(w.CompatCacheRight, (std::vector<int16_t>{-20, 7, -28}));
    w.ClearCompatBlock();
    EXPECT_EQ(w.CompatStart, -1);
    EXPECT_EQ(w.CompatEnd, -1);
    EXPECT_EQ(w.CompatOffset, 0);
    EXPECT_TRUE(w.CompatCacheRight.empty());
}

// A sparse file whose data chunk reaches past 2^31 bytes; only a few blocks hold data.
TEST_F(WaveFileTest, SamplesBeyondTwoGigabytesReadCorrectly) {
    const int32_t n = 700'000'000;
    const std::string path = dir / "big.wav";
    // The long long factor matters: 4 * 700'000'000 is 2.8 billion and would overflow an int.
    auto header = test::WavBytes({}, Layout([](WavLayout& s) { s.DataLengthOverride = 4ll * n; }));
    test::WriteFile(path, header);
    {
        auto s = FileStream::Open(path, OpenMode::ReadWrite);
        ASSERT_TRUE(s);
        // Growing the file this way adds a hole that reads as zeros. The enclosing block ends the
        // life of the stream before the document is opened.
        ASSERT_TRUE(s->Truncate(44 + 4ull * n));
    }
    WaveFile w;
    ASSERT_TRUE(w.Open(path, false, 0));
    ASSERT_EQ(w.NumSamples, n);
    const int32_t at = 600'000'000; // byte 2,400,000,044
    EXPECT_EQ(w.BytePos(at), 2'400'000'044ull);
    auto s = w.OpenStream(OpenMode::ReadWrite);
    const std::vector<int16_t> block = {11, -11, 12, -12, 13, -13};
    w.WriteRange(*s, at, at + 2, block.data());
    int16_t l, r;
    // Opens its own handle while s is still open, so the samples just written must already be
    // visible outside that stream.
    w.ReadSample(nullptr, at + 1, FileOnly, l, r);
    EXPECT_EQ(l, 12);
    EXPECT_EQ(r, -12);
    // The line starts on the last written sample: at + 2 reads as 13 and 500, and at + 3, still in
    // the hole, as 0 and 500.
    w.Overlays.AddLine(at + 2, at + 10, 1, 500, 500);
    std::vector<int16_t> buf(2 * BlockSamples);
    w.ReadRange(*s, true, at - 1, at + 3, buf.data());
    EXPECT_EQ(std::vector<int16_t>(buf.begin(), buf.begin() + 10),
              (std::vector<int16_t>{0, 0, 11, -11, 12, -12, 13, 500, 0, 500}));
    w.ReadSample(s.get(), n - 1, FileOnly, l, r);
    EXPECT_EQ(l, 0);
}

} // namespace
} // namespace vornel
