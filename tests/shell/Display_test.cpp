// The waveform display painted into an image: lanes, axes, the end-of-data
// line, the selection band, cue labels, the status text, and the file reads
// a paint makes.
#include "PaintFixture.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

#include "core/Globals.h"
#include "core/Settings.h"
#include "core/Stream.h"
#include "repair/Glitch.h"
#include "shell/Canvas.h"
#include "shell/Display.h"
#include "shell/Editor.h"
#include "support/ScriptedServices.h"
#include "support/WavFixture.h"

namespace vornel {
namespace {

using test::Black;
using test::CountingStream;
using test::ImageCanvas;
using test::White;

// A 1000-sample file with a +1000 spike on the left and a -1000 one on the
// right at sample 50, shown from sample 0 with a page of 100 samples on 750
// columns: 7 columns per sample, 101 points.
class DisplayTest : public test::PaintTest {
protected:
    void SetUp() override {
        Config.showpeaks = false; // the sampled display; the peak overview has tests of its own
        ASSERT_TRUE(Open("spike.wav", test::MakeSamples(
                                          1000, [](int i) { return i == 50 ? 1000 : 0; },
                                          [](int i) { return i == 50 ? -1000 : 0; })));
        Wave().PageStart = 0;
        Wave().SetPageLength(100);
    }
};

TEST_F(DisplayTest, ZoomedInPointsAreStepsAndPositiveValuesLieBelowTheAxis) {
    ASSERT_EQ(H, LaneRows);
    const ImageCanvas c = Paint();
    EXPECT_TRUE(Wave().ExpandX);
    EXPECT_EQ(Wave().PixelsPerSample, 7);
    EXPECT_EQ(Wave().CacheLeft.size(), 101u);
    // Peak 1000 over a quarter lane of 100 rows: 11 units per row.
    const int32_t yL = T + H / 4, yR = T + 3 * H / 4, rise = 1000 / 11;
    EXPECT_EQ(c.At(353, yL + rise), Black); // sample 50 holds +1000 for columns 350 .. 356
    EXPECT_EQ(c.At(353, yL - rise), White);
    EXPECT_EQ(c.At(353, yR - rise), Black); // and -1000 on the right, above its axis
    EXPECT_EQ(c.At(353, yR + rise), White);
    EXPECT_EQ(c.At(350, yL + rise / 2), Black); // the riser of the staircase
    EXPECT_EQ(c.At(707, T + 10), Black);        // the end-of-data line after 101 points
    EXPECT_EQ(c.At(708, T + 10), White);
    EXPECT_EQ(c.At(720, T + H / 2), Black); // the lane divider spans the display width
}

TEST_F(DisplayTest, TheSelectionIsAnInvertedBand) {
    Wave().SelStart = 10;
    Wave().SelEnd = 19;
    const ImageCanvas c = Paint();
    EXPECT_EQ(c.At(70, T + 5), Black);
    EXPECT_EQ(c.At(139, T + H - 1), Black);
    EXPECT_EQ(c.At(140, T + 5), White);
    EXPECT_EQ(c.At(69, T + 5), White);
    EXPECT_EQ(c.At(100, T + H / 4), White); // the flat wave inverted
}

TEST_F(DisplayTest, AStartAfterTheEndIsTwoColouredLines) {
    Wave().SelStart = 40;
    Wave().SelEnd = 19;
    const ImageCanvas c = Paint();
    EXPECT_EQ(c.At(280, T + 5), Config.colours[ColStartSel]);
    EXPECT_EQ(c.At(140, T + 5), Config.colours[ColEndSel]);
    EXPECT_EQ(c.At(200, T + 5), White);
}

TEST_F(DisplayTest, TwoSamplesInOneColumnAreInvertedOneColumnWide) {
    editor.FormResize(300 + 21, editor.ClientHeight);
    Wave().SetPageLength(1000); // four samples per column
    Wave().SelStart = 400;
    Wave().SelEnd = 401;
    const ImageCanvas c = Paint();
    ASSERT_EQ(Wave().SamplesPerPixel, 4);
    EXPECT_EQ(c.At(100, T + 5), Black);
    EXPECT_EQ(c.At(101, T + 5), White);
    EXPECT_EQ(c.At(99, T + 5), White);
}

TEST_F(DisplayTest, DeletionsTheCurrentClickAndTheCompatibleBlockHaveTheirColours) {
    Wave().Deletions = {{20, 25}};
    editor.Clicks = std::make_unique<GlitchList>();
    editor.Clicks->Add(50, 1, 0);
    editor.CurrentClick = 0; // samples 47 .. 53 of the left lane with a click width of 6
    const int32_t yL = T + H / 4, yR = T + 3 * H / 4;
    ImageCanvas c = Paint();
    EXPECT_EQ(c.At(150, yL), Config.colours[ColDeletion]); // the segment of sample 21
    EXPECT_EQ(c.At(150, yR), Config.colours[ColDeletion]);
    EXPECT_EQ(c.At(332, yL), Config.colours[ColClick]); // sample 47
    EXPECT_EQ(c.At(332, yR), Black);
    EXPECT_EQ(c.At(325, yL), Black); // sample 46

    Wave().SelStart = 10;
    Wave().SelEnd = 19;
    Wave().CompatStart = 45; // the spike lands at sample 15 of the selection
    Wave().CompatEnd = 54;
    Wave().Reread = true;
    c = Paint();
    EXPECT_EQ(Wave().CompatCacheLeft.size(), 10u);
    EXPECT_EQ(c.At(108, yL + 1000 / 11), Config.colours[ColCompat]);
    EXPECT_EQ(c.At(332, yL), Black); // no click colour while a compatible block is shown
}

TEST_F(DisplayTest, MarkersAndInsertionMarksAreFullHeightLines) {
    editor.Markers = {20, 500}; // the second lies beyond the window
    Wave().Insertions = {{80, 44100}};
    const ImageCanvas c = Paint();
    EXPECT_EQ(c.At(140, T + 5), Config.colours[ColMarker]);
    EXPECT_EQ(c.At(140, T + H - 1), Config.colours[ColMarker]);
    EXPECT_EQ(c.At(560, T + 30), Config.colours[ColInsertion]);
    const auto label =
        std::find_if(c.Texts.begin(), c.Texts.end(), [](auto& t) { return t.Label == " 00:01.000"; });
    ASSERT_NE(label, c.Texts.end());
    EXPECT_EQ(label->X, 562);
    EXPECT_EQ(label->Style, (Font{"Arial", 12, Config.colours[ColInsertion]}));
}

// The overlay block's samples 45 .. 55 (the spike at 50) previewed at a place on the page.
struct OverlayCase {
    int32_t Pos;
    int32_t FirstX, LastX; // the columns the preview spans
    int32_t SpikeX;        // a column where the previewed spike stands
    bool StartLine;        // the dotted line at the preview's start
};

TEST_F(DisplayTest, TheOverlayBlockPreviewIsDrawnWhereItWouldGo) {
    const OverlayCase cases[] = {
        {70, 490, 560, 528, true}, // wholly inside the page: samples 45 .. 55 at 70 .. 80
        {-5, 0, 35, 3, false},     // begins before the page: samples 50 .. 55 from column 0
    };
    const uint32_t overlay = Config.colours[ColOverlay];
    const int32_t ySpike = T + H / 4 + 1000 / 11;
    for (const auto& c : cases) {
        Wave().OverlayActive = true;
        Wave().OverlaySource = 45;
        Wave().OverlayLength = 10;
        Wave().OverlayPos = c.Pos;
        const ImageCanvas image = Paint();
        EXPECT_EQ(Wave().OverlayFirstX, c.FirstX) << c.Pos;
        EXPECT_EQ(Wave().OverlayLastX, c.LastX) << c.Pos;
        EXPECT_EQ(image.At(c.SpikeX, ySpike), overlay) << c.Pos;
        EXPECT_EQ(image.At(c.FirstX, T) == overlay, c.StartLine) << c.Pos;
        EXPECT_EQ(image.At(c.LastX, T), overlay) << c.Pos; // the end lies inside the page
    }
    Wave().OverlayPos = 500; // off the page: nothing drawn, no columns to drag
    Paint();
    EXPECT_EQ(Wave().OverlayLastX, -1);
}

TEST_F(DisplayTest, APageOfASecondOn700ColumnsReadsEvery63rdSample) {
    test::WriteWav(dir / "ramp.wav", test::Ramp(100000));
    ASSERT_TRUE(editor.OpenWaveFile(dir / "ramp.wav"));
    editor.FormResize(700 + 21, editor.ClientHeight);
    Wave().PageStart = 1000;
    Wave().SetPageLength(44100);
    Paint();
    EXPECT_EQ(Wave().SamplesPerPixel, 63);
    ASSERT_EQ(Wave().CacheLeft.size(), 701u); // the last point at 1000 + 44100, inside the file
    EXPECT_EQ(Wave().CacheLast, 45100);
    int16_t left = 0, right = 0;
    Wave().ReadSample(nullptr, 1063, FileOnly, left, right);
    EXPECT_EQ(Wave().CacheLeft[1], left);
    EXPECT_EQ(Wave().CacheRight[1], right);
}

TEST_F(DisplayTest, CueLinesCarryTheirLabels) {
    Wave().Cues = {{30, true, false}, {60, false, false}};
    const ImageCanvas c = Paint();
    EXPECT_EQ(c.At(210, T + 30), Config.colours[ColCue]);
    const auto cue =
        std::find_if(c.Texts.begin(), c.Texts.end(), [](auto& t) { return t.Label == " T2.1 "; });
    ASSERT_NE(cue, c.Texts.end());
    EXPECT_EQ(cue->X, 212);
    EXPECT_EQ(cue->Y, T + 2);
    EXPECT_EQ(cue->Style, (Font{"Arial", 12, Config.colours[ColCue]}));
    EXPECT_TRUE(std::any_of(c.Texts.begin(), c.Texts.end(), [](auto& t) { return t.Label == " i2.2 "; }));
}

TEST_F(DisplayTest, TheTimeScaleCarriesEightOrNineLabelledTicks) {
    Wave().SetPageLength(800);
    const ImageCanvas c = Paint();
    std::vector<std::string> labels;
    for (const auto& t : c.Texts)
        if (t.Y == T + H + 5) labels.push_back(t.Label);
    ASSERT_EQ(labels.size(), 8u); // samples 0, 100, .. 700: the last tick lies before the window's end
    EXPECT_EQ(labels[0], "00:00.000");
    EXPECT_EQ(labels[1], "00:00.002"); // 100 samples
    EXPECT_EQ(c.At(5, T + H + 10), 0xC0C0C0u);
}

TEST_F(DisplayTest, ARepaintOfTheSamePageReadsNothing) {
    CountingStream file(FileStream::Open(Wave().FileName, OpenMode::Read));
    ImageCanvas canvas(editor.ClientWidth, editor.ClientHeight, White);
    editor.PaintWave(canvas, &file);
    EXPECT_EQ(file.Reads, 101);
    Wave().SelStart = 3; // a selection, a cue or an uncovered window needs no samples
    editor.PaintWave(canvas, &file);
    EXPECT_EQ(file.Reads, 101);
    Wave().Reread = true; // an edit changed samples
    editor.PaintWave(canvas, &file);
    EXPECT_EQ(file.Reads, 202);
}

TEST_F(DisplayTest, TheReadBeforeAPaintGoesOnUntilThePageStandsStill) {
    CountingStream file(FileStream::Open(Wave().FileName, OpenMode::Read));
    file.OnRead = [&] {
        if (file.Reads == 10) Wave().PageStart = 300; // a key moves the page during the read
    };
    EXPECT_TRUE(editor.ReadDisplay(&file));
    EXPECT_EQ(Wave().CacheFirst, 300);
    const int reads = file.Reads;
    ImageCanvas canvas(editor.ClientWidth, editor.ClientHeight, White);
    editor.PaintWave(canvas, &file); // the paint itself reads nothing
    EXPECT_EQ(file.Reads, reads);
    EXPECT_FALSE(editor.ReadDisplay(&file));
}

// An hour of silence in a sparse file, shown whole.
void OpenHour(Editor& editor, const std::string& path) {
    const int64_t samples = int64_t{3600} * 44100;
    test::WavLayout layout;
    layout.DataLengthOverride = samples * 4;
    test::WriteWav(path, {}, layout);
    std::filesystem::resize_file(path, 44 + samples * 4); // no disk space used
    ASSERT_TRUE(editor.OpenWaveFile(path));
    editor.CurrentWave->ShowEntireFile();
}

TEST_F(DisplayTest, AnHourLongPageReadsOneSamplePerColumnWithProgress) {
    const std::string path = dir / "hour.wav";
    OpenHour(editor, path);
    CountingStream file(FileStream::Open(path, OpenMode::Read));
    ImageCanvas canvas(editor.ClientWidth, editor.ClientHeight, White);
    editor.PaintWave(canvas, &file);
    EXPECT_LE(file.Reads, Columns + 1);
    EXPECT_GE(file.Reads, Columns - 1);
    ASSERT_FALSE(ui.Captions.empty());
    EXPECT_EQ(ui.Captions.back(), " Reading:");
}

TEST_F(DisplayTest, OnlyAStaleLongPageWaitsForItsOwnRead) {
    OpenHour(editor, dir / "hour.wav");
    EXPECT_TRUE(PageNeedsLongRead(Wave(), editor.DisplayWidth()));
    Paint();
    EXPECT_FALSE(PageNeedsLongRead(Wave(), editor.DisplayWidth()));
    Wave().Reread = true;
    EXPECT_TRUE(PageNeedsLongRead(Wave(), editor.DisplayWidth()));
    Wave().SetPageLength(LongRead); // short enough to read while painting
    EXPECT_FALSE(PageNeedsLongRead(Wave(), editor.DisplayWidth()));
}

TEST_F(DisplayTest, AFileThatCannotBeOpenedBeepsAndIsTriedAgainAtTheNextPaint) {
    Paint();
    const std::string path = Wave().FileName;
    std::filesystem::rename(path, path + ".away");
    Wave().PageStart = 200;
    Paint();
    EXPECT_EQ(ui.Beeps, 1);
    EXPECT_EQ(Wave().CacheFirst, 0); // the old points keep their old key
    std::filesystem::rename(path + ".away", path);
    Paint();
    EXPECT_EQ(Wave().CacheFirst, 200);
}

TEST_F(DisplayTest, ACancelledLongReadKeepsThePointsReadSoFar) {
    OpenHour(editor, dir / "hour.wav");
    ASSERT_TRUE(Wave().Overlays.AddLine(0, 1000, 0, 500, 500));
    ui.CancelAfterSteps = 2;
    Paint();
    EXPECT_GT(Wave().CacheLeft.size(), 1u);
    EXPECT_LT(Wave().CacheLeft.size(), static_cast<size_t>(Columns) / 2);
    EXPECT_EQ(Wave().CacheLeft[0], 0); // the overlays were not laid over a cancelled read
    EXPECT_FALSE(Wave().Reread);
    const size_t points = Wave().CacheLeft.size();
    Paint(); // the partial picture stays until the page changes
    EXPECT_EQ(Wave().CacheLeft.size(), points);
}

TEST_F(DisplayTest, AnOverlayBetweenGridSamplesLeavesThePictureUnchanged) {
    Wave().SetPageLength(999); // two samples per column
    std::unique_ptr<Interpolation> between = std::make_unique<Interpolation>();
    between->SetLine(51, 51, 0, 5000, 5000); // one sample, off the grid of even samples
    ASSERT_TRUE(Wave().Overlays.Add(between, 0));
    ImageCanvas c = Paint();
    EXPECT_EQ(Wave().CacheLeft[25], 1000);
    ASSERT_TRUE(Wave().Overlays.AddLine(49, 50, 0, -7, -7));
    Wave().Reread = true;
    c = Paint();
    EXPECT_EQ(Wave().CacheLeft[25], -7);
}

TEST_F(DisplayTest, ASilentPageLiesFlatOnItsAxes) {
    Wave().PageStart = 500;
    const ImageCanvas c = Paint();
    EXPECT_EQ(Wave().PeakLevel, 0);
    EXPECT_EQ(Wave().PixelsPerUnit, 1);
    EXPECT_EQ(c.At(300, T + H / 4), Black);
    EXPECT_EQ(c.At(300, T + H / 4 + 1), White);
}

TEST_F(DisplayTest, AWindowTooSmallDrawsNothing) {
    for (auto [w, h] : {std::pair{5, 200}, std::pair{771, T + 22 + 3}, std::pair{0, 0}}) {
        editor.FormResize(w, h);
        ImageCanvas canvas(std::max(w, 1), std::max(h, 1), White);
        editor.PaintWave(canvas);
        EXPECT_EQ(canvas.Operations, 0) << w << "x" << h;
    }
}

struct VerticalCase {
    bool Maximise;
    int16_t Peak;
    int32_t VertScale, Height;
    int Offset;
    bool ExpandY;
    int32_t Factor; // PixelsPerUnit when ExpandY, else UnitsPerPixel
    int32_t VertOffset;
};

TEST(VerticalScale, MaximisedOrFromTheBars) {
    const VerticalCase cases[] = {
        {true, 1000, 100, 400, 50, false, 11, 0}, // a quarter lane of 100 rows, rounded up
        {true, 30, 100, 400, 0, true, 3, 0},
        {true, 0, 100, 400, 0, true, 1, 0}, // a silent page
        {true, 100, 100, 400, 0, false, 1, 0},
        {false, 0, 100, 400, 0, false, 327, 0},     // one lane spans the full 16-bit range
        {false, 0, 5001, 400, 50, false, 6, 16384}, // the offset bar a quarter of the way down
        {false, 0, 5001, 3000, -100, true, 1, -32768},
    };
    for (const auto& c : cases) {
        WaveFile w;
        w.MaxAmplitude = c.Maximise;
        w.PeakLevel = c.Peak;
        w.VertScale = c.VertScale;
        ASSERT_TRUE(VerticalScale(w, c.Height, c.Offset));
        EXPECT_EQ(w.ExpandY, c.ExpandY) << c.Peak << " " << c.VertScale;
        EXPECT_EQ(c.ExpandY ? w.PixelsPerUnit : w.UnitsPerPixel, c.Factor) << c.Peak << " " << c.VertScale;
        EXPECT_EQ(w.VertOffset, c.VertOffset);
        EXPECT_GT(ValueToY(w, 100, 1000), ValueToY(w, 100, 0)); // larger values lie lower
        EXPECT_LT(ValueToY(w, 100, -1000), ValueToY(w, 100, 0));
    }
    WaveFile w;
    EXPECT_FALSE(VerticalScale(w, 3, 0)); // no quarter lane to scale into
    w.MaxAmplitude = false;
    EXPECT_FALSE(VerticalScale(w, 1, 0));
}

TEST(StatusText, EveryVariant) {
    ProgramState saved = Prog;
    WaveFile w;
    w.LastSample = 999;
    w.CacheFirst = 0;
    w.CacheLast = 100;
    EXPECT_EQ(StatusText(w, {}, true, true), "File Length: 999      Display: 0 -> 100      Playback: Stereo");
    EXPECT_EQ(StatusText(w, {}, true, true, false),
              "File Length: 999      Display: 0 -> 100      Playback: Stereo      No playback device");
    w.SelStart = 10;
    w.SelEnd = 20;
    EXPECT_EQ(StatusText(w, {5, -1}, false, true), "File Length: 999      Display: 0 -> 100      Selection: "
                                                   "10 -> 20      #Clicks: 5      Playback: Right");
    EXPECT_EQ(StatusText(w, {5, 2}, false, false),
              "File Length: 999      Display: 0 -> 100      Selection: 10 -> 20"
              "      At Click #3 of 5      Playback: None");
    w.CompatStart = 100;
    w.CompatOffset = -55125; // 1.25 s before the selection
    EXPECT_EQ(StatusText(w, {5, 2}, true, false), "Compatible Block Found at -00:01.250      Playback: Left");
    w.CompatOffset = 441;
    EXPECT_EQ(StatusText(w, {}, true, true), "Compatible Block Found at +00:00.010      Playback: Stereo");
    Prog = saved;
}

TEST(CueLabels, CountTracksAndIndexes) {
    WaveFile w;
    w.Cues = {{10, true, false}, {20, false, false}, {30, true, true}, {40, false, false}};
    const std::vector<std::string> expected = {" T2.1 ", " i2.2 ", " T3.0 ", " i3.1 "};
    EXPECT_EQ(CueLabels(w), expected);
}

} // namespace
} // namespace vornel
