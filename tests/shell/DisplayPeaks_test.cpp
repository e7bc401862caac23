// The peak overview: column peaks against a direct scan, the sampled picture
// standing in while the summary builds, what a repaint reads, the picture of
// a single-sample click, the marks of found clicks and the Show Peaks item.
#include "PaintFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <random>
#include <thread>

#include "core/Globals.h"
#include "core/Settings.h"
#include "shell/Commands.h"
#include "shell/Display.h"
#include "shell/Editor.h"
#include "shell/Setstore.h"
#include "support/GatedStream.h"
#include "support/ScriptedServices.h"
#include "support/SeenSamples.h"
#include "support/WavFixture.h"

namespace vornel {
namespace {

using test::Black;
using test::CountingStream;
using test::ImageCanvas;
using test::White;

// At 400,000 samples on 750 columns a column takes 534 samples, the page length divided by the
// columns and rounded up. The last of the 750 columns holds only the 34 samples that remain.
constexpr int Samples = 400'000;
// It lies in column 231, which covers samples 123,354 to 123,887. The click is 103 samples past
// the column's first one, so a picture that takes one sample per column does not meet it.
constexpr int Click = 123'457; // one sample of +20000 on the left in quiet music

// Quiet tones with a single loud sample, on 750 columns with 400 lane rows, shown whole.
class PeaksDisplayTest : public test::PaintTest {
protected:
    // The music stays within 1000 on the left and 600 on the right, so a peak well above that can
    // only come from the click or from an overlay a test adds.
    void SetUp() override {
        Config.showpeaks = true;
        ASSERT_TRUE(
            Open("tones.wav", test::MakeSamples(
                                  Samples, [](int i) { return i == Click ? 20000 : (i * 37 % 2001) - 1000; },
                                  [](int i) { return (i * 53 % 1201) - 600; })));
        Wave().ShowEntireFile();
    }
    // Paints, lets the summary finish and paints again, as the window does when told.
    ImageCanvas PaintWithPeaks() {
        // The first paint comes before the wait, so the picture is drawn once with whatever the
        // summary has by then. PeaksArrived then tells the editor of the finished summary, and the
        // second paint is the one returned.
        Paint();
        if (Wave().Summary)
            while (!Wave().Summary->Done()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        editor.PeaksArrived();
        return Paint();
    }
    // Each column's peaks against the samples of its columns.
    void ExpectColumnsExact() {
        // Without peaks on show the columns could be left from an earlier page, and comparing them
        // would prove nothing. An ASSERT here leaves only this helper; the calling test goes on.
        ASSERT_TRUE(PeaksShown(Wave()));
        // The samples are interleaved, left then right, so sample s of channel c is at 2 * s + c.
        const test::Samples seen = test::SeenSamples(Wave());
        const auto& columns = Wave().PeakColumns.Columns;
        const int64_t step = Wave().CacheStep;
        // The division counts the full steps before the last sample and the 1 adds the column that
        // holds it. For samples 0 to 399,999 with a step of 534 that is 749 + 1 = 750.
        ASSERT_EQ(columns.size(), static_cast<size_t>((Wave().CacheLast - Wave().CacheFirst) / step + 1));
        for (size_t k = 0; k < columns.size(); ++k) {
            PeakEntry want;
            const int64_t a = Wave().CacheFirst + static_cast<int64_t>(k) * step;
            // The last column may be shorter than a step, so its scan stops at the last sample
            // shown.
            for (int64_t s = a; s <= std::min<int64_t>(a + step - 1, Wave().CacheLast); ++s)
                for (int c = 0; c < 2; ++c) want.Channel[c].Add(seen[2 * static_cast<size_t>(s) + c]);
            for (int c = 0; c < 2; ++c)
                ASSERT_EQ(columns[k].Channel[c], want.Channel[c]) << "column " << k << " channel " << c;
        }
    }
    // Rows of a column of the left lane in the colour.
    int RowsIn(const ImageCanvas& c, int32_t x, uint32_t colour) const {
        int rows = 0;
        // The left lane is the upper half of the wave area, rows T to T + H / 2 - 1. The
        // comparison adds 1 for each matching row.
        for (int32_t y = T; y < T + H / 2; ++y) rows += c.At(x, y) == colour;
        return rows;
    }
};

// The columns have to include overlays as well as file samples. Pages, widths and starts vary so
// that column borders fall at many places relative to the overlays. The seed is fixed, so a
// failing page comes up again on the next run.
TEST_F(PeaksDisplayTest, ColumnPeaksEqualADirectScanForRandomPagesAndWidthsWithOverlays) {
    ASSERT_TRUE(Wave().Overlays.AddLine(5000, 180'000, 0, -15000, 12000));
    auto stored = std::make_unique<Interpolation>();
    stored->Allocate(70'000, 70'300, 1);
    // The values swing between +9000 and -9000 from one sample to the next. Two neighbouring
    // samples are enough to show both extremes, while reading every second sample would show only
    // one of them.
    for (int32_t i = 70'000; i <= 70'300; ++i)
        stored->SetValue(i, static_cast<int16_t>(i % 2 ? 9000 : -9000));
    ASSERT_TRUE(Wave().Overlays.Add(stored, 1));
    ASSERT_TRUE(Wave().CloseUndoGroup(2));
    std::mt19937 random(11);
    for (int i = 0; i < 12; ++i) {
        const int32_t width = std::uniform_int_distribution<int32_t>(100, 1900)(random);
        // A page of at least two samples per column is needed, since with a single sample per
        // column no peaks are shown and ExpectColumnsExact would stop at its first check.
        const int32_t length = std::uniform_int_distribution<int32_t>(2 * width, Samples)(random);
        // The window is 21 pixels wider than the wave area it leaves.
        editor.FormResize(width + 21, editor.ClientHeight);
        Wave().PageStart = std::uniform_int_distribution<int32_t>(0, Samples - 1)(random);
        Wave().SetPageLength(length);
        PaintWithPeaks();
        // The trace adds the page and width to a failure reported inside the helper, which by
        // itself knows only the column and channel.
        SCOPED_TRACE(testing::Message()
                     << "width " << width << " page " << Wave().PageStart << " + " << length);
        ExpectColumnsExact();
    }
}

// The edit, its undo and its redo are each followed by a plain Paint with no wait for the summary,
// so the columns must be exact at the very next repaint.
TEST_F(PeaksDisplayTest, AfterAnEditUndoAndRedoTheColumnsFollow) {
    PaintWithPeaks();
    Wave().SelStart = Click - 10;
    Wave().SelEnd = Click + 10;
    editor.InterpLeftClick(); // the click repaired
    Paint();
    ExpectColumnsExact();
    // The page starts at sample 0 and each x has one entry, so the x of a sample is also its index
    // in Columns. The limit of 2000 leaves room for the repair to pass the 1000 of the music a
    // little, but none for the click.
    EXPECT_LT(Wave().PeakColumns.Columns[SampleToX(Wave(), Click)].Channel[0].High, 2000);
    editor.Undo1Click();
    Paint();
    ExpectColumnsExact();
    EXPECT_EQ(Wave().PeakColumns.Columns[SampleToX(Wave(), Click)].Channel[0].High, 20000);
    editor.Redo1Click();
    Paint();
    ExpectColumnsExact();
}

TEST_F(PeaksDisplayTest, ASingleSampleClickStandsOutAtTheWholeFileView) {
    // The same rounding up as the display's gives 123,457 / 534 = 231.
    const int32_t x = static_cast<int32_t>((Click - 0) / ((Samples + Columns - 1) / Columns));
    const ImageCanvas peaks = PaintWithPeaks();
    ASSERT_EQ(SampleToX(Wave(), Click), x);
    EXPECT_EQ(Wave().PeakLevel, 20000); // Maximise takes the true peak of the page
    // The axis of the left lane lies a quarter of the height down, and positive values are drawn
    // below it, so the click reaches towards the divider.
    const int32_t axis = T + H / 4;
    EXPECT_EQ(peaks.At(x, axis + H / 4 - 1), Black); // down to the foot of the lane
    EXPECT_GT(RowsIn(peaks, x, Black), H / 4 - 2);
    // With 20,000 spread over 100 rows a row stands for about 200 units, so music of 1000 takes
    // about five rows on either side of the axis, far below the limit of 50.
    EXPECT_LT(RowsIn(peaks, x + 5, Black), H / 8); // its neighbours stay quiet

    Config.showpeaks = false; // the sampled picture misses it
    // No page starts at -1, so the stored points no longer match the page and the next paint has
    // to read them again.
    Wave().CacheFirst = -1;
    Paint();
    EXPECT_LT(*std::max_element(Wave().CacheLeft.begin(), Wave().CacheLeft.end()), 20000);
}

// A block lifted around the click and placed further on shows it in its preview too.
TEST_F(PeaksDisplayTest, TheOverlayBlockPreviewShowsItsColumnPeaks) {
    // The block spans 60,001 samples with the click in the middle.
    Wave().SelStart = Click - 30'000;
    Wave().SelEnd = Click + 30'000;
    editor.SetupOverlayBlockClick();
    Wave().OverlayPos = 250'000;
    Wave().SelStart = Wave().SelEnd = -1;
    const ImageCanvas c = PaintWithPeaks();
    ASSERT_TRUE(OverlayPeaksShown(Wave()));
    const ColumnPeaks& preview = Wave().OverlayPeakColumns;
    // First and Last of the preview count samples at the block's source, not at the place where it
    // is shown, so they index the seen samples directly.
    const test::Samples seen = test::SeenSamples(Wave());
    const int64_t step = preview.Step;
    ASSERT_EQ(preview.Columns.size(), static_cast<size_t>((preview.Last - preview.First) / step + 1));
    for (size_t k = 0; k < preview.Columns.size(); ++k) {
        PeakEntry want;
        const int64_t a = preview.First + static_cast<int64_t>(k) * step;
        for (int64_t s = a; s <= std::min<int64_t>(a + step - 1, preview.Last); ++s)
            for (int ch = 0; ch < 2; ++ch) want.Channel[ch].Add(seen[2 * static_cast<size_t>(s) + ch]);
        for (int ch = 0; ch < 2; ++ch) ASSERT_EQ(preview.Columns[k].Channel[ch], want.Channel[ch]) << k;
    }
    // The column is counted from the block's first sample, then moved to where the preview starts
    // on the page.
    const int32_t x = Wave().OverlayFirstX + static_cast<int32_t>((Click - preview.First) / step);
    const uint32_t overlay = Config.colours[ColOverlay];
    EXPECT_EQ(c.At(x, T + H / 2 - 2), overlay); // down to the foot of the lane
    EXPECT_GT(RowsIn(c, x, overlay), H / 4 - 2);
    // The block would end near sample 310,000, well inside the page, so no column of the preview
    // is cut off.
    EXPECT_EQ(Wave().OverlayLastX, Wave().OverlayFirstX + static_cast<int32_t>(preview.Columns.size()) - 1);
}

TEST_F(PeaksDisplayTest, FoundClicksAreTicksAtTheTopOfTheirLanes) {
    const uint32_t clickColour = Config.colours[ColClick];
    editor.Clicks = std::make_unique<GlitchList>();
    // The two flags choose the lanes: this click is marked on the left only, the next on the right
    // only.
    editor.Clicks->Add(Click, 1, 0);
    editor.Clicks->Add(300'000, 0, 1);
    const ImageCanvas c = PaintWithPeaks();
    const int32_t left = SampleToX(Wave(), Click), right = SampleToX(Wave(), 300'000);
    EXPECT_EQ(c.At(left, T + 2), clickColour);
    EXPECT_EQ(c.At(right, T + H / 2 + 2), clickColour);
    EXPECT_NE(c.At(right, T + 2), clickColour);
    // The mark is a short tick, so 20 rows down the lane's own picture shows again.
    EXPECT_NE(c.At(left, T + 20), clickColour);

    Config.showpeaks = false;
    const ImageCanvas plain = Paint();
    EXPECT_NE(plain.At(left, T + 2), clickColour);
}

TEST_F(PeaksDisplayTest, TheSampledPictureStandsInUntilTheSummaryHasThePage) {
    std::atomic<int> allowed = 0;
    // This summary takes the place of the one made on opening, and its reads wait on the gate.
    // With none allowed it cannot reach the page before the first paint.
    Wave().Summary = std::make_unique<PeakSummary>(Wave().DataOffset, Wave().NumSamples);
    Wave().Summary->Start(
        std::make_unique<test::GatedStream>(FileStream::Open(Wave().FileName, OpenMode::Read), allowed), {});
    const ImageCanvas first = Paint();
    EXPECT_FALSE(PeaksShown(Wave()));
    Config.showpeaks = false;
    EXPECT_EQ(first.Pixels, Paint().Pixels); // just as without peaks
    Config.showpeaks = true;

    // The count is taken here because the paints and the opening may have asked for repaints
    // already.
    const int invalidations = ui.Invalidations;
    editor.PeaksArrived(); // nothing new for the page: no repaint
    EXPECT_EQ(ui.Invalidations, invalidations);
    // The gate must open before the wait below, or Done would never come.
    allowed = 1000;
    while (!Wave().Summary->Done()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    editor.PeaksArrived();
    // One arrival that completes the page asks for exactly one repaint.
    EXPECT_EQ(ui.Invalidations, invalidations + 1);
    Paint();
    ExpectColumnsExact();
}

TEST_F(PeaksDisplayTest, AnUnchangedRepaintReadsNothing) {
    PaintWithPeaks();
    ASSERT_TRUE(PeaksShown(Wave()));
    // Paint reads through this stream, so Reads counts what the repaint itself takes from the
    // file.
    CountingStream file(FileStream::Open(Wave().FileName, OpenMode::Read));
    Paint(&file);
    EXPECT_EQ(file.Reads, 0);
    Wave().SelStart = 10; // a new selection is drawn from what was read
    Wave().SelEnd = 90'000;
    Paint(&file);
    EXPECT_EQ(file.Reads, 0);
}

TEST_F(PeaksDisplayTest, ZoomedInToASamplePerColumnThePictureIsTheSampledOne) {
    // 750 samples give one sample per column and 100 give several columns per sample. In both
    // cases a column has no range of samples to take a peak from, even with the summary complete.
    for (int32_t length : {Columns, 100}) {
        Wave().SetPageLength(length);
        const ImageCanvas peaks = PaintWithPeaks();
        EXPECT_FALSE(PeaksShown(Wave()));
        Config.showpeaks = false;
        EXPECT_EQ(peaks.Pixels, Paint().Pixels);
        Config.showpeaks = true;
    }
}

TEST_F(PeaksDisplayTest, ShowPeaksIsACheckItemKeptInTheOptions) {
    const auto index = FindMenuCommand("View | Show Peaks");
    ASSERT_TRUE(index);
    // The item stands directly after MaximiseVerticalScale1 in the menu table.
    EXPECT_EQ(MenuTable()[*index - 1].Name, std::string("MaximiseVerticalScale1"));
    EXPECT_TRUE(editor.Checked("ShowPeaks1"));
    editor.UpdateCommandState();
    editor.RunCommand(*index);
    EXPECT_FALSE(Config.showpeaks);
    EXPECT_FALSE(editor.Checked("ShowPeaks1"));
    // The default passed is true, so false can only come from the stored options.
    EXPECT_FALSE(OpenSettings().ReadBool("Options", "showpeaks", true));
    editor.RunCommand(*index);
    EXPECT_TRUE(Config.showpeaks);
    // Set by hand against the stored value, so that true afterwards must have been read from the
    // file.
    Config.showpeaks = false;
    editor.ReadOptions(); // the setting comes back from the file with its check mark
    EXPECT_TRUE(Config.showpeaks);
    EXPECT_TRUE(editor.Checked("ShowPeaks1"));
}

} // namespace
} // namespace vornel
