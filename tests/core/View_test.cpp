/*
 * Checks how a WaveFile keeps its page, selection and view history consistent, with no file behind
 * it. The fixture sets the sample count directly; the tests then call the page, mark and history
 * methods and read the resulting fields. Results also depend on Config and Prog, which the whole
 * program shares, so the fixture copies them on construction and puts them back afterwards. Some
 * requests that cannot be met in full beep, and ui counts those beeps.
 */
#include <gtest/gtest.h>

#include "core/Globals.h"
#include "core/Settings.h"
#include "core/Wavefl.h"
#include "support/ScriptedServices.h"

namespace vornel {
namespace {

// A document of a given length without a file: the view model needs only its geometry.
class ViewModel : public ::testing::Test {
protected:
    test::ScriptedServices ui;
    WaveFile wave;
    // Member initialisers run before SetUp, so these copies hold the state from before the test
    // touches anything.
    Settings savedConfig = Config;
    ProgramState savedProg = Prog;

    void SetUp() override { Length(10'000'000); }
    void TearDown() override {
        Config = savedConfig;
        Prog = savedProg;
    }
    void Length(int32_t n) {
        wave.NumSamples = n;
        wave.LastSample = n - 1;
    }
    // Sets the start as given, even where the page then runs past the end of the file. The overlap
    // comes last because it is worked out from the page length.
    void Page(int32_t start, int32_t length) {
        wave.PageStart = start;
        wave.SetPageLength(length);
        wave.UpdateOverlap();
    }
};

struct PageCase {
    int PageDisplay;
    int32_t Width;
    int32_t Asked;
    int32_t Length;
    int Beeps;
};

TEST_F(ViewModel, PageLengthKeepsItsLimitsAndFillsTheWidth) {
    // Six samples is the least and the file length the most; a limited request beeps. With
    // pagedisplay 1 the page grows to whole pixels per sample or whole samples per pixel: 300
    // samples in 700 columns get 2 pixels each, so 350 fit, and 1000 need 2 samples per column, so
    // 1400.
    const PageCase cases[] = {
        {0, 800, 5, 6, 1},       {0, 800, 20'000'000, 10'000'000, 1},
        {0, 800, 1234, 1234, 0}, {1, 700, 300, 350, 0},
        {1, 700, 1000, 1400, 0}, {1, 700, 700, 700, 0},
        {1, 700, 1, 6, 1},       {1, 0, 300, 300, 0},
    };
    for (const auto& c : cases) {
        Config.pagedisplay = c.PageDisplay;
        Prog.DisplayWidth = c.Width;
        ui.Beeps = 0;
        wave.SetPageLength(c.Asked);
        EXPECT_EQ(wave.PageLength, c.Length) << c.Asked;
        EXPECT_EQ(ui.Beeps, c.Beeps) << c.Asked;
    }
}

TEST_F(ViewModel, ScrollScaleIsThePowerOfTwoThatFitsThePageInto32767Units) {
    // 10'000'000 / 32767 is about 305.2, and the next power of two is 512.
    const std::pair<int32_t, int32_t> cases[] = {{32767, 1}, {32768, 2}, {70000, 4}, {10'000'000, 512}};
    for (auto [length, scale] : cases) {
        wave.SetPageLength(length);
        EXPECT_EQ(Prog.ScrollScale, scale) << length;
    }
}

TEST_F(ViewModel, MovesStopAtTheFileEndsWithABeep) {
    Page(wave.LastSample - 1000, 1000);
    const int32_t start = wave.PageStart;
    wave.MovePage(wave.PageLength - wave.OverlapSamples);
    EXPECT_EQ(wave.PageStart, start);
    EXPECT_EQ(ui.Beeps, 1);

    // The move gets only as far as sample 0, but since the page does move there is no beep; the
    // beep marks a nonzero move that changes nothing.
    wave.MovePage(-20'000'000);
    EXPECT_EQ(wave.PageStart, 0);
    EXPECT_EQ(ui.Beeps, 1);
    wave.MovePage(-1);
    EXPECT_EQ(ui.Beeps, 2);
    wave.MovePage(0);
    EXPECT_EQ(ui.Beeps, 2);
}

TEST_F(ViewModel, OverlapFollowsThePageLength) {
    Config.pageoverlap = 12.5;
    Page(0, 1000);
    EXPECT_EQ(wave.OverlapSamples, 125);
}

TEST_F(ViewModel, CentredLengthKeepsTheCentreInsideTheFile) {
    // The centre is 10000 + 1000 = 11000, so 800 samples start at 11000 - 400 = 10600.
    Page(10000, 2000);
    wave.SetPageLengthCentred(800);
    EXPECT_EQ(wave.PageStart, 10600);
    EXPECT_EQ(wave.PageLength, 800);
    Page(wave.LastSample - 100, 100);
    wave.SetPageLengthCentred(5000);
    EXPECT_EQ(wave.PageStart, wave.LastSample - 5000);
    Page(0, 100);
    wave.SetPageLengthCentred(5000);
    EXPECT_EQ(wave.PageStart, 0);
}

TEST_F(ViewModel, SelectionAndEntireFile) {
    wave.SelStart = 500;
    wave.SelEnd = 400;
    Page(7, 100);
    wave.ShowSelection(); // start after end: nothing
    EXPECT_EQ(wave.PageStart, 7);
    wave.SelEnd = 900;
    wave.ShowSelection();
    EXPECT_EQ(wave.PageStart, 500);
    EXPECT_EQ(wave.PageLength, 400);

    Page(wave.LastSample - 10, 100);
    wave.SelectDisplayed();
    EXPECT_EQ(wave.SelStart, wave.LastSample - 10);
    EXPECT_EQ(wave.SelEnd, wave.LastSample); // the page end clipped to the file

    wave.ShowEntireFile();
    EXPECT_EQ(wave.PageStart, 0);
    EXPECT_EQ(wave.PageLength, wave.LastSample);
}

TEST_F(ViewModel, ColumnsBecomeSamplesWithinThePage) {
    wave.PageStart = wave.CacheFirst = 1000;
    wave.PageLength = 100;
    wave.ExpandX = true;
    wave.PixelsPerSample = 7;
    EXPECT_EQ(wave.XToSample(0), 1000);
    EXPECT_EQ(wave.XToSample(13), 1001);
    EXPECT_EQ(wave.XToSample(5000), 1100); // at most the page end

    wave.ExpandX = false;
    wave.SamplesPerPixel = 63;
    wave.PageLength = 44100;
    EXPECT_EQ(wave.XToSample(2), 1126);

    wave.PageStart = wave.CacheFirst = 0;
    // The sample is limited to the file while the column is kept as given, here left of the page.
    wave.SetSelStartX(-3);
    EXPECT_EQ(wave.SelStart, 0);
    EXPECT_EQ(wave.SelStartX, -3);
    Length(100);
    wave.SetSelEndX(30);
    EXPECT_EQ(wave.SelEnd, 99);
    EXPECT_EQ(wave.SelEndX, 30);
}

TEST_F(ViewModel, GotoTimeSetsTheMarkAndShowsItAQuarterIntoThePage) {
    Page(0, 40000);
    wave.GotoTime("1:30.5", true, false);
    EXPECT_EQ(wave.SelStart, 3991050);
    EXPECT_EQ(wave.SelEnd, -1);
    EXPECT_EQ(wave.PageStart, 3991050 - 10000);

    wave.GotoTime("1:30.6", false, true); // on the page: the page stays
    EXPECT_EQ(wave.SelEnd, 3991050 + 4410);
    EXPECT_EQ(wave.PageStart, 3991050 - 10000);

    // 999 minutes are 2'643'354'000 samples, more than a signed 32-bit number holds, so the limit
    // must apply before the value is narrowed.
    wave.GotoTime("999:00", false, false); // limited to the file, page kept inside it
    EXPECT_EQ(wave.PageStart, wave.LastSample - 40000);
}

TEST_F(ViewModel, HistoryIsARingOfTen) {
    // Slots count from 1, so the eleventh view lands in slot 1.
    for (int i = 1; i <= 11; ++i) wave.PushView(i * 100, i * 100 + 50);
    EXPECT_EQ(wave.ViewCount, 10);
    EXPECT_EQ(wave.ViewPos, 1);
    EXPECT_EQ(wave.ViewHistory[1].First, 1100); // the oldest entry was overwritten
    EXPECT_EQ(wave.ViewHistory[2].First, 200);

    wave.PushView(500, 550); // already held: becomes current, nothing stored
    EXPECT_EQ(wave.ViewPos, 5);
    EXPECT_EQ(wave.ViewCount, 10);
}

TEST_F(ViewModel, PreviousAndNextWrapAndShowTheEntry) {
    for (int i = 1; i <= 3; ++i) wave.PushView(i * 1000, i * 1000 + 600);
    wave.ViewPos = 1;
    wave.PrevView();
    EXPECT_EQ(wave.ViewPos, 3);
    EXPECT_EQ(wave.PageStart, 3000);
    EXPECT_EQ(wave.PageLength, 600);
    wave.NextView();
    EXPECT_EQ(wave.ViewPos, 1);
    EXPECT_EQ(wave.PageStart, 1000);
    // The item number counts back from the current entry and wraps: from 1, one back is 3; from 3,
    // two back is 1.
    wave.GoView(1);
    EXPECT_EQ(wave.ViewPos, 3);
    wave.GoView(2);
    EXPECT_EQ(wave.ViewPos, 1);
}

TEST_F(ViewModel, MenuCaptionsListTheOtherEntriesNewestBeforeTheCurrentFirst) {
    wave.PushView(0, 44100);
    EXPECT_TRUE(wave.ViewMenuCaptions().empty());
    wave.PushView(44100, 88200);
    wave.PushView(88200, 132300);
    wave.ViewPos = 2;
    const std::vector<std::string> expected = {"&1: 00:00.000 - 00:01.000", "&2: 00:02.000 - 00:03.000"};
    EXPECT_EQ(wave.ViewMenuCaptions(), expected);
    wave.GoView(2); // the entry of item 2
    EXPECT_EQ(wave.PageStart, 88200);
}

} // namespace
} // namespace vornel
