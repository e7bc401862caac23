// CDRWin cue sheets: times, the lines written, appending, the last track
// number, and the reader's rules and tolerances.
#include <gtest/gtest.h>

#include "core/Globals.h"
#include "cues/Cuepoints.h"
#include "cues/Cuesheet.h"
#include "support/ScriptedServices.h"
#include "support/WavFixture.h"

namespace vornel {
namespace {

using test::ScriptedServices;
using test::TempDir;

// Splits a sheet's text at its CR LF line ends; a bare LF fails the test.
std::vector<std::string> SheetLines(const std::string& text) {
    std::vector<std::string> lines;
    size_t start = 0;
    // Each pass takes one line; start then points just past its LF, so after the loop it equals
    // the text's size only if the last line was ended too.
    for (size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1) {
        EXPECT_TRUE(end > start && text[end - 1] == '\r')
            << "line " << lines.size() + 1 << " not ended by CR LF";
        lines.push_back(text.substr(start, end - start - 1));
    }
    EXPECT_EQ(start, text.size()) << "text after the last line end";
    return lines;
}

std::string FileText(const std::string& path) {
    const std::vector<uint8_t> bytes = test::ReadFile(path);
    return std::string(bytes.begin(), bytes.end());
}

void WriteText(const std::string& path, const std::string& text) {
    test::WriteFile(path, std::vector<uint8_t>(text.begin(), text.end()));
}

class CuesheetTest : public ::testing::Test {
protected:
    // Prog is global and the tests change its rate through AdoptRate, so it is reset here to keep
    // one test's rate out of the next.
    void TearDown() override { Prog = ProgramState{}; }
    // A document of n samples at 44100 Hz whose file holds only its first
    // samples: the rest reads as silence, which is all a sheet needs.
    WaveFile& Open(int64_t n, const std::string& name = "side.wav") {
        test::WavLayout layout;
        // Four bytes per sample, two 16-bit channels: the header claims n samples although only
        // 100 are written. Long sides thus cost no disk space.
        layout.DataLengthOverride = 4 * n;
        test::WriteWav(dir / name, test::Ramp(100), layout);
        wave = std::make_unique<WaveFile>();
        // This has to be EXPECT_TRUE, because the ASSERT macros return without a value and cannot
        // be used in a function that returns one.
        EXPECT_TRUE(wave->Open(dir / name, false, 0));
        return *wave;
    }
    std::vector<int32_t> Positions() const {
        std::vector<int32_t> p;
        for (const Cue& c : wave->Cues) p.push_back(c.Position);
        return p;
    }

    ScriptedServices ui;
    TempDir dir;
    // Declared last, so the open file is destroyed before the folder that holds it and before the
    // services.
    std::unique_ptr<WaveFile> wave;
};

// Times round down to the frame and minutes may pass two digits. For example 8467200 / 44100 is
// 192 s, hence 03:12:00, and 587 is still in frame 0 while 588 opens frame 1.
TEST_F(CuesheetTest, TimesAreMinutesSecondsAndTheFrameThatHoldsThem) {
    struct Case {
        int32_t rate, p;
        const char* text;
    } cases[] = {{44100, 0, "00:00:00"},
                 {44100, 587, "00:00:00"},
                 {44100, 588, "00:00:01"},
                 {44100, 1000, "00:00:01"},
                 {44100, 8467200, "03:12:00"},
                 {44100, 18610200, "07:02:00"},
                 {44100, 44100 * 6000, "100:00:00"},
                 {48000, 639, "00:00:00"},
                 {48000, 640, "00:00:01"},
                 {48000, 48000 * 61 + 74 * 640, "01:01:74"}};
    for (const Case& c : cases) {
        // Neither conversion is given a rate, so the rate must be adopted first: 00:00:01 stands
        // for 588 samples at 44100 Hz but 640 at 48000 Hz.
        Prog.AdoptRate(c.rate);
        EXPECT_EQ(SheetTime(c.p), c.text) << c.rate << " " << c.p;
        // Parsing yields the start of the frame, not the original position: 1000 is written as
        // 00:00:01 and comes back as 1000 / 588 * 588 = 588.
        EXPECT_EQ(ParseSheetTime(c.text), c.p / (c.rate / 75) * (c.rate / 75)) << c.text;
    }
    Prog.AdoptRate(44100);
    EXPECT_FALSE(Prog.UseFrames); // the user's choice is back
    // All three fields and the colons are required, and frames need two digits. The last text
    // would be about 3.3e11 samples, far beyond an int32_t.
    for (const char* bad :
         {"", "1:02", "00:00", "00:00:1", "aa:bb:cc", "00.00.00", "-1:00:00", "123456:00:00"})
        EXPECT_EQ(ParseSheetTime(bad), std::nullopt) << bad;
}

TEST_F(CuesheetTest, TheSheetOfTheExampleLineByLine) {
    // Two track cues and one plain cue. The plain one follows an index 0, so it becomes INDEX 01
    // of track 3 instead of INDEX 02.
    const std::vector<Cue> cues = {{8467200, true, false}, {18522000, true, true}, {18610200, false, false}};
    const SheetText sheet = CueSheetText("/rec/side.wav", cues, 1, false);
    const std::vector<std::string> expected = {"REM CDRWin Cue Sheet written by Vornel",
                                               "FILE /rec/side.wav WAVE",
                                               "  TRACK 01 AUDIO",
                                               "    INDEX 01 00:00:00",
                                               "  TRACK 02 AUDIO",
                                               "    INDEX 01 03:12:00",
                                               "  TRACK 03 AUDIO",
                                               "    INDEX 00 07:00:00",
                                               "    INDEX 01 07:02:00"};
    EXPECT_EQ(SheetLines(sheet.Text), expected);
    // Three tracks come from two track cues, since track 1 is written at 00:00:00 without a cue.
    ASSERT_EQ(sheet.Tracks.size(), 3u);
    EXPECT_EQ(sheet.Tracks[1].Number, 2);
    // A track with a pre-gap starts at its index 0, here 7:00, and not at the index 1 two seconds
    // later.
    EXPECT_EQ(sheet.Tracks[2].Start, 18522000);

    // Only a path with a blank is quoted; an index before any track cue is track 1's.
    EXPECT_EQ(SheetLines(CueSheetText("/my rec/side a.wav", {}, 1, false).Text)[1],
              "FILE \"/my rec/side a.wav\" WAVE");
    // Track 1 already has its INDEX 01 at zero, so the cue becomes INDEX 02; sample 1000 lies in
    // frame 1.
    EXPECT_EQ(SheetLines(CueSheetText("/rec/a.wav", {{1000, false, false}}, 1, false).Text).back(),
              "    INDEX 02 00:00:01");
}

TEST_F(CuesheetTest, AppendingNumbersOnFromTheLastTrack) {
    const std::string sheet = dir / "disc.cue";
    struct Case {
        const char* before;
        int last;
    } cases[] = {
        {"FILE a.wav WAVE\r\n  TRACK 01 AUDIO\r\n  TRACK 05 AUDIO\r\n", 5},
        {"FILE a.wav WAVE\n\tTRACK\t04 AUDIO\n  track 05 audio", 5}, // LF only, tabs, no last line end
        {"  TRACK 04 AUDIO\r\n  TRACK AUDIO\r\n", 5},                // no number: the previous + 1
        {"REM nothing\r\n", 1},
        {"", 1},
    };
    // The scan has to cope with sheets from other programs: keywords in lower case, tabs between
    // words and either kind of line end. A sheet without tracks gives 1.
    for (const Case& c : cases) {
        WriteText(sheet, c.before);
        EXPECT_EQ(FindLastTrackNumber(sheet), c.last) << c.before;
    }
    Open(441000);
    // The old text has bare LFs and no final line end on purpose. SheetLines below accepts CR LF
    // only, so appending must also convert the lines already there and end the last one before the
    // new section.
    const std::string before = "FILE a.wav WAVE\n  TRACK 05 AUDIO\n    INDEX 01 00:00:00";
    WriteText(sheet, before);
    // The new section opens with a track of its own at zero, numbered 5 + 1. The cue at 2 s then
    // starts track 7, and the one at 4 s is that track's index 2.
    const auto tracks =
        WriteCueSheet(sheet, wave->FileName, {{88200, true, false}, {176400, false, false}}, true);
    ASSERT_TRUE(tracks);
    // The returned tracks are those of the new section only; track 5 from the old text is not
    // among them.
    EXPECT_EQ(tracks->front().Number, 6);
    const std::vector<std::string> lines = SheetLines(FileText(sheet));
    const std::vector<std::string> expected = {"FILE a.wav WAVE",
                                               "  TRACK 05 AUDIO",
                                               "    INDEX 01 00:00:00",
                                               "REM CDRWin Cue Sheet appended to by Vornel",
                                               "FILE " + wave->FileName + " WAVE",
                                               "  TRACK 06 AUDIO",
                                               "    INDEX 01 00:00:00",
                                               "  TRACK 07 AUDIO",
                                               "    INDEX 01 00:02:00",
                                               "    INDEX 02 00:04:00"};
    EXPECT_EQ(lines, expected);
}

TEST_F(CuesheetTest, WritingFailuresAreReportedAndChangeNothing) {
    Open(441000);
    EXPECT_FALSE(WriteCueSheet(dir / "none/disc.cue", wave->FileName, {}, false));
    EXPECT_EQ(ui.LastMessage(), "Folder " + (dir / "none") + " does not exist");
    // A disk that fills up while a section is appended leaves the sheet as it was.
    const std::string sheet = dir / "disc.cue";
    ASSERT_TRUE(WriteCueSheet(sheet, wave->FileName, {{588, true, false}}, false));
    const std::vector<uint8_t> before = test::ReadFile(sheet);
    {
        // The limit leaves room for the old sheet and 20 bytes more, which is less than the new
        // section's REM line, so writing fails partway through. The inner block ends the simulated
        // failure before the checks and the later calls.
        const test::FailingWrites full(static_cast<int64_t>(before.size()) + 20);
        EXPECT_FALSE(WriteCueSheet(sheet, wave->FileName, {{1176, true, false}}, true));
    }
    EXPECT_EQ(ui.LastMessage(), "Failed to write to " + sheet);
    EXPECT_EQ(test::ReadFile(sheet), before);
    // The whole folder is compared, so a leftover temporary file would show up here.
    EXPECT_EQ(dir.Names(), (std::vector<std::string>{"disc.cue", "side.wav"}));
    // Appending needs an existing sheet: a missing one is reported as a failed open and is not
    // treated as a new sheet.
    EXPECT_FALSE(WriteCueSheet(dir / "missing.cue", wave->FileName, {}, true));
    EXPECT_EQ(ui.LastMessage(), "Failed to open file " + (dir / "missing.cue"));
    // The bytes are kept so that the check below proves the recording was refused before anything
    // was written to it.
    const std::vector<uint8_t> wav = test::ReadFile(wave->FileName);
    EXPECT_FALSE(WriteCueSheet(wave->FileName, wave->FileName, {}, false)); // never over the recording
    EXPECT_EQ(ui.LastMessage(), "New file same as existing file!");
    EXPECT_EQ(test::ReadFile(wave->FileName), wav);
}

TEST_F(CuesheetTest, ASheetReadBackGivesTheSameCuesAndTheSameSheet) {
    // About 453 s, long enough for the last cue at 18999456; the reader drops times beyond the end
    // of the file.
    Open(20000000);
    // The list mixes the shapes a sheet must carry: an index before any track cue, a position
    // inside a frame, and a pre-gap followed by its index 1.
    const std::vector<Cue> cues = {{1176, false, false},
                                   {79380, true, false},
                                   {81585, true, false},
                                   {8467200, true, false},
                                   {18522000, true, true},
                                   {18610200, false, false},
                                   {19000000 / 588 * 588, true, false}};
    const std::string sheet = dir / "side.cue";
    ASSERT_TRUE(WriteCueSheet(sheet, wave->FileName, cues, false));
    wave->Cues = {{5, true, false}}; // replaced by the sheet's
    ASSERT_TRUE(ReadCueSheetFile(sheet, *wave));
    // The FILE line names the open file, so the reader has no reason to ask.
    EXPECT_TRUE(ui.Questions.empty());
    ASSERT_EQ(wave->Cues.size(), cues.size());
    for (size_t i = 0; i < cues.size(); ++i) {
        // 81585 lies inside a frame: it comes back as that frame's start.
        EXPECT_EQ(wave->Cues[i].Position, cues[i].Position == 81585 ? 81144 : cues[i].Position) << i;
        EXPECT_EQ(wave->Cues[i].StartsTrack, cues[i].StartsTrack) << i;
        EXPECT_EQ(wave->Cues[i].IndexZero, cues[i].IndexZero) << i;
    }
    const std::string first = FileText(sheet);
    // The second sheet must match byte for byte. Rounding down happens only once: 81585 and its
    // returned value 81144 are both in frame 138, written as 00:01:63.
    ASSERT_TRUE(WriteCueSheet(sheet, wave->FileName, wave->Cues, false));
    EXPECT_EQ(FileText(sheet), first);
}

TEST_F(CuesheetTest, TheReaderTakesWhatOtherToolsWrite) {
    Open(441000 * 10); // 100 s
    const std::string sheet = dir / "side.cue";
    struct Case {
        const char* text;
        // The expected cues; tracks holds the StartsTrack flag for the position at the same index.
        // The opening INDEX at zero of a section's first track gives no cue.
        std::vector<int32_t> positions;
        std::vector<bool> tracks;
    } cases[] = {
        // Trailing blanks, tabs, LF-only lines, a byte-order mark, no blank after FILE's name.
        {"\xEF\xBB\xBF"
         "FILE side.wav\n\tTRACK 01 AUDIO\n\tINDEX 01 00:00:00 \n\tTRACK 02 AUDIO\n\t\tINDEX\t01\t00:10:00\t "
         "\n",
         {441000},
         {true}},
        // A time beyond the end is dropped: the next INDEX starts the track instead.
        {"FILE \"side.wav\" WAVE\r\n  TRACK 01 AUDIO\r\n    INDEX 01 00:00:00\r\n  TRACK 02 AUDIO\r\n"
         "    INDEX 00 99:00:00\r\n    INDEX 01 00:20:00\r\n    INDEX 02 00:30:00\r\n",
         {882000, 1323000},
         {true, false}},
        // Statements without a time, short lines and other statements add nothing.
        {"REM GENRE Folk\r\nFILE side.wav WAVE\r\nTRACK 01 AUDIO\r\nINDEX 01 00:00:00\r\nTRACK 02 AUDIO\r\n"
         "INDEX 01\r\nPREGAP 00:02:00\r\nx\r\nINDEX 01 00:40:00\r\n",
         {1764000},
         {true}},
        // Two sections for this file: the second replaces the first and its own first track is no cue.
        {"FILE side.wav WAVE\n TRACK 01 AUDIO\n INDEX 01 00:00:00\n TRACK 02 AUDIO\n INDEX 01 00:50:00\n"
         "FILE side.wav WAVE\n TRACK 03 AUDIO\n INDEX 01 00:00:00\n TRACK 04 AUDIO\n INDEX 01 01:00:00\n",
         {2646000},
         {true}},
    };
    for (const Case& c : cases) {
        // All cases share one sheet path and one open file. Each read replaces the cues of the one
        // before, so nothing carries over between cases.
        WriteText(sheet, c.text);
        ASSERT_TRUE(ReadCueSheetFile(sheet, *wave)) << c.text;
        EXPECT_EQ(Positions(), c.positions) << c.text;
        // A wrong cue count only fails the check above and the loop goes on, so the index is
        // bounded by both lists.
        for (size_t i = 0; i < c.tracks.size() && i < wave->Cues.size(); ++i)
            EXPECT_EQ(wave->Cues[i].StartsTrack, c.tracks[i]) << c.text;
    }
    EXPECT_TRUE(ui.Questions.empty()); // the name relative to the sheet's folder is this file
}

TEST_F(CuesheetTest, ASheetForAnotherFileAsksOncePerFileStatement) {
    Open(441000 * 10);
    const std::string sheet = dir / "disc.cue";
    // Two sections for two foreign files, with their second tracks at 10 s and 20 s. The cue that
    // remains, 441000 or 882000, tells which section was read last.
    WriteText(sheet, "FILE other.wav WAVE\r\n  TRACK 01 AUDIO\r\n    INDEX 01 00:00:00\r\n"
                     "  TRACK 02 AUDIO\r\n    INDEX 01 00:10:00\r\n"
                     "FILE third.wav WAVE\r\n  TRACK 03 AUDIO\r\n    INDEX 01 00:00:00\r\n"
                     "  TRACK 04 AUDIO\r\n    INDEX 01 00:20:00\r\n");
    const std::vector<Cue> before = {{588, true, false}};
    wave->Cues = before;
    // With no scripted answer the question is cancelled. The old cue must survive, so the list may
    // be replaced only once a section has been accepted.
    EXPECT_FALSE(ReadCueSheetFile(sheet, *wave)); // Cancel at the first question
    EXPECT_EQ(ui.Questions, std::vector<std::string>{"Cue Sheet is not for this WAV file - Read Anyway?"});
    EXPECT_EQ(Positions(), std::vector<int32_t>{588});

    // Questions pile up over the calls, so the list is emptied before counting those of the next
    // read.
    ui.Questions.clear();
    ui.Answers = {Answer::Ok, Answer::Ok};
    EXPECT_TRUE(ReadCueSheetFile(sheet, *wave));
    EXPECT_EQ(ui.Questions.size(), 2u);
    EXPECT_EQ(Positions(), std::vector<int32_t>{882000}); // the last section's

    // A false result therefore does not mean that the cues are unchanged: the first section had
    // already replaced them when the second was refused.
    ui.Answers = {Answer::Ok, Answer::Cancel}; // the first section's cues stay
    EXPECT_FALSE(ReadCueSheetFile(sheet, *wave));
    EXPECT_EQ(Positions(), std::vector<int32_t>{441000});

    EXPECT_FALSE(ReadCueSheetFile(dir / "none.cue", *wave));
    EXPECT_EQ(ui.LastMessage(), "Failed to open file " + (dir / "none.cue"));
}

} // namespace
} // namespace vornel
