// The view commands, the navigation dialogs and the mouse over the display,
// driven through the editor with a scripted window.
#include <gtest/gtest.h>

#include <tuple>

#include "core/Globals.h"
#include "core/Settings.h"
#include "shell/Display.h"
#include "shell/Editor.h"
#include "support/ScriptedServices.h"
#include "support/WavFixture.h"

namespace vornel {
namespace {

// The window side with answers for the two dialogs and a record of what it was asked to show.
class ScriptedWindow : public DisplayWindow {
public:
    std::vector<std::pair<int32_t, int32_t>> Invalidated;
    std::string Time;
    std::vector<std::string> History;
    std::string Text, Start, End;
    int Mark = 0;
    // Accept is the answer both dialogs return, and Progress set to true makes the editor believe
    // a long operation is running.
    bool BySample = false, Accept = true, Progress = false;

    void InvalidateColumns(int32_t a, int32_t b) override { Invalidated.push_back({a, b}); }
    void ShowPageSamples(const std::string&) override {}
    void ShowTimeUnderMouse(const std::string& text) override { Time = text; }
    bool ProgressShowing() const override { return Progress; }
    void ShowViewHistory(const std::vector<std::string>& captions) override { History = captions; }
    void SetVerticalAdjusters(int, int) override {}
    // The texts are handed over even when Accept is false, so a test can show that the editor
    // ignores them after Cancel.
    bool AskGotoTime(std::string& text, int& mark) override {
        text = Text;
        mark = Mark;
        return Accept;
    }
    bool AskMarkRegion(std::string& start, std::string& end, bool& bySample) override {
        start = Start;
        end = End;
        bySample = BySample;
        return Accept;
    }
};

// A ten-second file on a display of 800 columns.
class ViewCommands : public ::testing::Test {
protected:
    test::ScriptedServices ui;
    test::TempDir dir;
    Editor editor;
    ScriptedWindow window;
    // Copied while the fixture is constructed, before SetUp or a test can change the globals.
    // TearDown puts both back.
    Settings savedConfig = Config;
    ProgramState savedProg = Prog;

    void SetUp() override {
        test::WriteWav(dir / "a.wav", test::Ramp(441000));
        ASSERT_TRUE(editor.OpenWaveFile(dir / "a.wav"));
        editor.Window = &window;
        // 21 of the window's columns lie outside the display, which leaves the 800 that the column
        // sums below rely on. The height of 600 gives a display 506 rows high.
        editor.FormResize(800 + 21, 600);
    }
    void TearDown() override {
        Config = savedConfig;
        Prog = savedProg;
    }
    WaveFile& Wave() { return *editor.CurrentWave; }
    // Sets up a page without a real paint. The length has to be in place before the overlap and
    // the column scale are worked out from it, and the mouse tests then use that scale to turn
    // columns into samples.
    void Page(int32_t start, int32_t length) {
        Wave().PageStart = start;
        Wave().SetPageLength(length);
        Wave().UpdateOverlap();
        // The columns as a paint would lay them out.
        HorizontalScale(Wave(), editor.DisplayWidth());
        Wave().CacheFirst = start;
    }
};

TEST_F(ViewCommands, ZoomKeepsTheChosenPartOfThePage) {
    // Zooming in halves the page 1000 to 1800. Choice 0 keeps the left edge at 1000, 1 keeps the
    // middle at 1400 and so starts at 1200, and 2 keeps the right edge at 1800 and starts at 1400.
    const std::tuple<int, int32_t, int32_t> cases[] = {{0, 1000, 400}, {1, 1200, 400}, {2, 1400, 400}};
    for (auto [centre, start, length] : cases) {
        Config.zoomcenter = centre;
        Page(1000, 800);
        editor.ZoomIn1Click();
        EXPECT_EQ(Wave().PageStart, start) << centre;
        EXPECT_EQ(Wave().PageLength, length) << centre;
    }
    Config.zoomcenter = 1;
    Page(1000, 800);
    editor.ZoomOut1Click();
    EXPECT_EQ(Wave().PageStart, 600);
    EXPECT_EQ(Wave().PageLength, 1600);
    // The middle is 500 and the doubled page would start at 500 - 800 = -300, so the start is held
    // at 0.
    Page(100, 800);
    editor.ZoomOut1Click();
    EXPECT_EQ(Wave().PageStart, 0);
}

TEST_F(ViewCommands, PageCommandsMoveByPageFragmentAndToTheEnds) {
    // A page step is the page length less the overlap: 1000 - 10% = 900. A fragment is 16% of the
    // page, 160 samples, which leads from 900 to 1060. The backward commands undo exactly these
    // steps.
    Config.pageoverlap = 10;
    Config.fragment = 16;
    Page(0, 1000);
    editor.NextPage1Click();
    EXPECT_EQ(Wave().PageStart, 900);
    editor.NextFragment1Click();
    EXPECT_EQ(Wave().PageStart, 1060);
    editor.PreviousFragment1Click();
    editor.PreviousPage1Click();
    EXPECT_EQ(Wave().PageStart, 0);
    editor.EndofFile1Click();
    EXPECT_EQ(Wave().PageStart, Wave().LastSample - 1000);
    editor.BeginningofFile1Click();
    EXPECT_EQ(Wave().PageStart, 0);

    // When the page already holds the whole file, going to the end has nowhere to move and the
    // start stays 0.
    editor.EntireFile1Click();
    editor.EndofFile1Click();
    EXPECT_EQ(Wave().PageStart, 0);
    editor.StandardDetailScale1Click(); // detailscale 0: one sample per column
    EXPECT_EQ(Wave().PageLength, 800);
}

TEST_F(ViewCommands, GotoPositionAndMarkRegion) {
    Page(0, 40000);
    // 5.5 seconds at 44100 samples a second is sample 242550. The page keeps its length and starts
    // a quarter page, 10000 samples, before that point.
    window.Text = "0:05.5";
    editor.Goto1Click();
    EXPECT_EQ(Wave().SelStart, 242550);
    EXPECT_EQ(Wave().PageStart, 242550 - 10000);

    // Typed sample numbers count from 1, so 1 and 100 become 0 and 99. The page is then fitted to
    // the region, and its length is the difference of the two, 99.
    window.BySample = true;
    window.Start = "1";
    window.End = "100";
    editor.MarkRegion1Click();
    EXPECT_EQ(Wave().SelStart, 0);
    EXPECT_EQ(Wave().SelEnd, 99);
    EXPECT_EQ(Wave().PageStart, 0);
    EXPECT_EQ(Wave().PageLength, 99);

    window.Start = "7";
    window.End = "x1";
    editor.MarkRegion1Click();
    EXPECT_EQ(Wave().SelStart, 6); // stored before the end text was read
    EXPECT_EQ(Wave().SelEnd, 99);
    EXPECT_EQ(ui.LastMessage(), "'x1' is not a valid integer value");

    // The same fields read as times: 1 and 2 seconds become samples 44100 and 88200.
    window.BySample = false;
    window.Start = "1";
    window.End = "2";
    editor.MarkRegion1Click();
    EXPECT_EQ(Wave().SelStart, 44100);
    EXPECT_EQ(Wave().SelEnd, 88200);
    EXPECT_EQ(Wave().PageStart, 44100);

    // After Cancel the new start of 3 seconds must leave the selection as it was.
    window.Accept = false;
    window.Start = "3";
    editor.MarkRegion1Click();
    EXPECT_EQ(Wave().SelStart, 44100);
}

TEST_F(ViewCommands, SelectionDetailsCountFromOne) {
    // Positions are stored from 0 and shown from 1. Both ends belong to the selection, so 9 to 19
    // is 11 samples.
    Wave().SelStart = 9;
    Wave().SelEnd = 19;
    editor.SelectionDetails1Click();
    ASSERT_EQ(ui.Messages.size(), 1u);
    EXPECT_EQ(ui.Messages[0].Text, "Selection is from sample 10 to 20 (length: 11)");
    EXPECT_EQ(ui.Messages[0].Kind, MsgKind::Information);
}

TEST_F(ViewCommands, RememberAndReinstate) {
    Wave().SelStart = 5;
    Wave().SelEnd = 50;
    editor.RetainRegion1Click();
    // Selecting the whole file overwrites the current selection, which proves that the remembered
    // region is kept apart from it.
    editor.SelectEntireFile1Click();
    EXPECT_EQ(Wave().SelEnd, Wave().NumSamples - 1);
    editor.RestoreRegion1Click();
    EXPECT_EQ(Wave().SelStart, 5);
    EXPECT_EQ(Wave().SelEnd, 50);
}

TEST_F(ViewCommands, VerticalScaleFollowsItsBar) {
    // The scale falls as the bar position rises, and not evenly: the 13 steps from 100 down to 87
    // add just 98, while an even spread up to 5001 would add about 657.
    const std::pair<int, int32_t> cases[] = {{87, 99}, {1, 5001}, {100, 1}};
    for (auto [position, scale] : cases) {
        editor.vscalebarChange(position);
        EXPECT_EQ(Wave().VertScale, scale) << position;
    }
}

TEST_F(ViewCommands, OnlyOneLaneMayBeIgnored) {
    editor.IgnoreLeftClick();
    EXPECT_TRUE(editor.Checked("IgnoreLeft"));
    // Ignoring the second lane as well is refused with a beep. The left lane has to be released
    // first.
    editor.IgnoreRightClick();
    EXPECT_FALSE(editor.Checked("IgnoreRight"));
    EXPECT_EQ(ui.Beeps, 1);
    editor.IgnoreLeftClick();
    editor.IgnoreRightClick();
    EXPECT_TRUE(editor.Checked("IgnoreRight"));
}

TEST_F(ViewCommands, FramesInTimesRelabelTheHistory) {
    // Two views are pushed but the history lists one, the earlier view. Its end, 22050, is 37.5
    // frames of 588 samples, shown as the frame it falls in, 37.
    Wave().PushView(0, 22050);
    Wave().PushView(22050, 44100);
    editor.FrameOptClick();
    EXPECT_TRUE(Prog.UseFrames);
    EXPECT_TRUE(editor.Checked("FrameOpt"));
    ASSERT_EQ(window.History.size(), 1u);
    EXPECT_EQ(window.History[0], "&1: 00:00.00 - 00:00.37");
}

TEST_F(ViewCommands, ClicksSetTheEndsAndADragBeyondFivePixelsSelectsARange) {
    Page(0, 8000); // ten samples per column
    editor.FormMouseDown(MouseButton::Left, false, 100, 300);
    editor.FormMouseUp(MouseButton::Left, false, 100, 300);
    editor.FormMouseDown(MouseButton::Right, false, 300, 300);
    EXPECT_EQ(Wave().SelStart, 1000);
    EXPECT_EQ(Wave().SelEnd, 3000);
    // The end may be set before the start. It is stored as clicked and not swapped.
    editor.FormMouseDown(MouseButton::Right, false, 50, 300); // left of the start: start after end
    EXPECT_EQ(Wave().SelEnd, 500);

    editor.FormMouseDown(MouseButton::Left, false, 400, 300);
    // Five columns from the press is not yet a drag, so the old end stays and nothing is
    // repainted. The sixth column starts the range from the pressed sample, 4000, to 4060.
    editor.FormMouseMove(true, false, 405, 300);
    EXPECT_EQ(Wave().SelStart, 4000);
    EXPECT_EQ(Wave().SelEnd, 500);
    EXPECT_TRUE(window.Invalidated.empty());
    editor.FormMouseMove(true, false, 406, 300);
    EXPECT_EQ(Wave().SelStart, 4000);
    EXPECT_EQ(Wave().SelEnd, 4060);
    ASSERT_EQ(window.Invalidated.size(), 1u);
    // The selected columns 400 to 406 with one more on either side.
    EXPECT_EQ(window.Invalidated[0], (std::pair<int32_t, int32_t>{399, 407}));
    editor.FormMouseMove(true, false, 380, 300); // leftwards past the anchor
    EXPECT_EQ(Wave().SelStart, 3800);
    EXPECT_EQ(Wave().SelEnd, 4000);
    // The repaint covers the old range as well as the new one, so the part no longer selected, up
    // to column 407, is drawn again.
    EXPECT_EQ(window.Invalidated.back(), (std::pair<int32_t, int32_t>{379, 407}));
    // Column 380 is sample 3800, and 3800 / 44100 is 0.086 seconds.
    EXPECT_EQ(window.Time, "00:00.086");
}

TEST_F(ViewCommands, CtrlClickDropsSortedMarkersAndTheBarStripIsIgnored) {
    Page(0, 8000);
    editor.FormMouseDown(MouseButton::Left, true, 300, 300);
    editor.FormMouseDown(MouseButton::Left, true, 100, 300);
    // The markers were dropped in the order 3000, 1000 and are kept sorted. Dropping them leaves
    // the selection start at -1, its unset value.
    EXPECT_EQ(editor.Markers, (std::vector<int32_t>{1000, 3000}));
    EXPECT_EQ(Wave().SelStart, -1);
    editor.FormMouseDown(MouseButton::Right, true, 200, 300); // Ctrl+right click sets the end
    EXPECT_EQ(Wave().SelEnd, 2000);
    // Columns count from 0, so DisplayWidth() is the first one to the right of the display.
    editor.FormMouseDown(MouseButton::Left, false, editor.DisplayWidth(), 300);
    EXPECT_EQ(Wave().SelStart, -1);
}

TEST_F(ViewCommands, KeysPageThroughTheFileAndFunctionKeysAreKeptForTheMacros) {
    Config.fragment = 16;
    Config.pageoverlap = 1;
    Page(10000, 1000);
    editor.UpdateCommandState();
    // The keys run one after another, each from the page the last one left. Enter moves by 1000
    // less 1% overlap to 10990 and the keypad plus returns. Space moves by 16% to 10160 and Escape
    // returns.
    const std::pair<DisplayKey, int32_t> keys[] = {{DisplayKey::Enter, 10990},
                                                   {DisplayKey::KeypadPlus, 10000},
                                                   {DisplayKey::Space, 10160},
                                                   {DisplayKey::Escape, 10000}};
    for (auto [key, start] : keys) {
        EXPECT_TRUE(editor.FormKeyDown(key));
        EXPECT_EQ(Wave().PageStart, start) << static_cast<int>(key);
    }
    EXPECT_EQ(MacroKeyNumber(FunctionKey(1)), 1);
    EXPECT_EQ(MacroKeyNumber(FunctionKey(12)), 12);
    // 0 stands for a key that is not a function key.
    EXPECT_EQ(MacroKeyNumber(DisplayKey::Enter), 0);
    EXPECT_TRUE(editor.FormKeyDown(FunctionKey(5))); // taken, and no page command runs
    EXPECT_EQ(Wave().PageStart, 10000);
    EXPECT_FALSE(editor.FormKeyDown(DisplayKey::Other));
}

TEST_F(ViewCommands, WhileALongOperationRunsTheMouseAndKeysLeaveThePageAndSelectionAlone) {
    Page(0, 8000);
    editor.UpdateCommandState();
    window.Progress = true;
    editor.FormMouseDown(MouseButton::Left, false, 100, 300);
    editor.FormMouseMove(true, false, 200, 300);
    editor.FormMouseDown(MouseButton::Left, true, 100, 300);
    // The key is reported as taken although no page command runs.
    EXPECT_TRUE(editor.FormKeyDown(DisplayKey::Enter));
    EXPECT_EQ(Wave().SelStart, -1);
    EXPECT_EQ(Wave().SelEnd, -1);
    EXPECT_TRUE(editor.Markers.empty());
    editor.filesegbarScroll(100);
    EXPECT_EQ(Wave().PageStart, 0);
    // Five mouse, key and scroll calls were made while the operation ran, but just four beeps are
    // counted.
    EXPECT_EQ(ui.Beeps, 4);
    Wave().Painting = true; // the progress of the display's own read: the click counts
    editor.FormMouseDown(MouseButton::Left, false, 100, 300);
    EXPECT_EQ(Wave().SelStart, 1000);
    EXPECT_EQ(ui.Beeps, 4);
}

// Which of the navigation commands are enabled in which state of the document.
TEST_F(ViewCommands, NavigationCommandsAreEnabledByTheirConditions) {
    const char* const document[] = {"StandardDetailScale1",
                                    "SelectDisplayedSamples1",
                                    "SelectEntireFile1",
                                    "ZoomIn1",
                                    "ZoomOut1",
                                    "EntireFile1",
                                    "MaximiseVerticalScale1",
                                    "IgnoreLeft",
                                    "IgnoreRight",
                                    "ResetVerticalAdjusters1",
                                    "BeginningofFile1",
                                    "EndofFile1",
                                    "NextPage1",
                                    "PreviousPage1",
                                    "NextFragment1",
                                    "PreviousFragment1",
                                    "Goto1",
                                    "MarkRegion1"};
    const char* const selection[] = {"SelectedSamples1", "StartofSelection1", "EndofSelection1",
                                     "RetainRegion1", "SelectionDetails1"};
    const char* const views[] = {"PreviousView1", "NextView1"};
    auto enabled = [&](const char* name) { return editor.ItemEnabled(*editor.ItemIndex(name)); };
    // Names is a reference to a whole array, which lets the loop know its length. The three lists
    // have different lengths, so the parameter type is left generic.
    auto expectAll = [&](auto& names, bool on, const char* state) {
        for (const char* name : names) EXPECT_EQ(enabled(name), on) << name << " " << state;
    };

    editor.UpdateCommandState();
    expectAll(document, true, "document");
    expectAll(selection, false, "document");
    expectAll(views, false, "document");
    EXPECT_FALSE(enabled("RestoreRegion1"));
    EXPECT_TRUE(enabled("FrameOpt"));

    Wave().SelStart = 10;
    Wave().SelEnd = 20;
    editor.RetainRegion1Click();
    // The two views pushed here are what turns both PreviousView1 and NextView1 on.
    Wave().PushView(0, 100);
    Wave().PushView(100, 200);
    editor.UpdateCommandState();
    expectAll(selection, true, "selection");
    expectAll(views, true, "views");
    EXPECT_TRUE(enabled("RestoreRegion1"));

    // The command states do not follow the selection by themselves, hence another
    // UpdateCommandState after each change.
    Wave().SelEnd = 5; // a start after the end is no selection
    editor.UpdateCommandState();
    expectAll(selection, false, "start after end");

    editor.CurrentWave.reset();
    editor.UpdateCommandState();
    expectAll(document, false, "no document");
    expectAll(views, false, "no document");
    // The choice of time format does not depend on a document, so it stays available without one.
    EXPECT_TRUE(enabled("FrameOpt"));
}

TEST_F(ViewCommands, EditSwitchesRefuseOverlays) {
    editor.EditLeftClick();
    EXPECT_FALSE(editor.Checked("EditLeft"));
    // The third argument is the channel. With Edit Left off, the overlay list itself refuses a
    // line on channel 0 and still takes one on channel 1.
    EXPECT_FALSE(Wave().Overlays.AddLine(1, 5, 0, 0, 0));
    EXPECT_TRUE(Wave().Overlays.AddLine(1, 5, 1, 0, 0));
    editor.EditLeftClick();
    EXPECT_TRUE(Prog.EditLeft);
}

// Rows to values in both vertical scale forms, with a display 506 rows high
// from row 72 (the middle row 325, a quarter 126 rows).
TEST_F(ViewCommands, RowsGiveValuesInBothScaleFormsHeldTo16Bits) {
    ASSERT_EQ(editor.DisplayTop(), 72);
    ASSERT_EQ(editor.DisplayHeight(), 506);
    struct Case {
        bool ExpandY;
        int32_t Scale, Offset, Row, Value;
    };
    // The left lane is centred on row 72 + 126 = 198 and values grow downwards, so row 72 gives
    // -126 * 100 = -12600. The right lane is centred on row 451, which makes row 452 worth 100.
    // The offset is subtracted at the end. In the expanded form rows are divided: 7 rows at 3 per
    // unit give 2. Results beyond 16 bits stop at -32768 or 32767.
    const Case cases[] = {
        {false, 100, 0, 72 + 126, 0},       {false, 100, 0, 72, -12600},     {false, 100, 0, 325, 12700},
        {false, 100, 0, 326 + 126, 100},    {false, 100, 40, 72 + 126, -40}, {true, 3, 0, 72 + 133, 2},
        {true, 3, 5, 72 + 133, -3},         {true, 3, 0, 62, -45},           {false, 1000, 0, 72, -32768},
        {false, 1000, 0, 326 + 400, 32767},
    };
    for (const Case& c : cases) {
        // ExpandY decides which of the two scale fields is in use, so the case's scale is stored
        // in that one.
        Wave().ExpandY = c.ExpandY;
        (c.ExpandY ? Wave().PixelsPerUnit : Wave().UnitsPerPixel) = c.Scale;
        Wave().VertOffset = c.Offset;
        EXPECT_EQ(YToValue(Wave(), 72, 506, c.Row), c.Value) << c.Row << " " << c.Scale;
    }
}

// At 63 samples per column each column moves the block 63 samples; at 7
// columns per sample the columns add up until they make a whole sample.
TEST_F(ViewCommands, DraggingTheOverlayPreviewMovesItByWholeSamples) {
    Page(0, 800 * 63);
    ASSERT_EQ(Wave().SamplesPerPixel, 63);
    Wave().SelStart = 10000;
    Wave().SelEnd = 10999;
    editor.SetupOverlayBlockClick();
    // The columns follow from the scale: 10000 / 63 is 158 and 10999 / 63 is 174. The press at 160
    // has to fall between them to take hold of the block.
    Wave().OverlayFirstX = 158, Wave().OverlayLastX = 174; // where the paint drew it
    editor.FormMouseDown(MouseButton::Left, false, 160, 300);
    EXPECT_EQ(Wave().SelStart, 10000); // a press on the block drags it and selects nothing
    editor.FormMouseMove(true, false, 161, 300);
    EXPECT_EQ(Wave().OverlayPos, 10063);
    // Covers the block's old columns, 158 to 174, and its new ones, which end at 175.
    EXPECT_EQ(window.Invalidated.back(), (std::pair<int32_t, int32_t>{158, 175}));
    editor.FormMouseMove(true, false, 158, 300);
    EXPECT_EQ(Wave().OverlayPos, 10063 - 3 * 63);
    editor.FormMouseUp(MouseButton::Left, false, 158, 300);
    EXPECT_FALSE(editor.OverlayDragging);

    // 800 columns for 114 samples give 7 whole columns per sample.
    Page(0, 114);
    ASSERT_EQ(Wave().PixelsPerSample, 7);
    Wave().OverlayPos = 10;
    Wave().OverlayFirstX = 70, Wave().OverlayLastX = 147;
    editor.FormMouseDown(MouseButton::Left, false, 100, 300);
    const size_t repaints = window.Invalidated.size();
    // Three columns are less than one sample, so the block stays and nothing is repainted. The
    // movement is not lost, though: it counts towards the next move.
    editor.FormMouseMove(true, false, 103, 300);
    EXPECT_EQ(Wave().OverlayPos, 10);
    EXPECT_EQ(window.Invalidated.size(), repaints);
    editor.FormMouseMove(true, false, 110, 300); // one sample, three columns left over
    EXPECT_EQ(Wave().OverlayPos, 11);
    // 14 columns from the press at 100, which is two samples: the three left over before and four
    // new ones make the second.
    editor.FormMouseMove(true, false, 114, 300);
    EXPECT_EQ(Wave().OverlayPos, 12);
    // Seven columns left of the press, so one sample before the starting position of 10.
    editor.FormMouseMove(true, false, 93, 300);
    EXPECT_EQ(Wave().OverlayPos, 9);
}

// Redraw Wave Mode on a page of one sample per column and 100 units per row.
class Strokes : public ViewCommands {
protected:
    void SetUp() override {
        // The base class opens the file and sizes the display, and the page and the row figures
        // below depend on both.
        ViewCommands::SetUp();
        Page(0, 800);
        Wave().ExpandY = false;
        Wave().UnitsPerPixel = 100;
        Wave().VertOffset = 0;
        T = editor.DisplayTop();
        H = editor.DisplayHeight();
        mid = T + H / 2;
        q = H / 4;
        editor.RedrawWaveModeClick();
    }
    // The row on which a left-lane value lies, counted from the lane's centre T + q. Values should
    // be multiples of 100, because a row is 100 units and the division drops the rest.
    int32_t LeftRow(int value) const { return T + q + value / 100; }
    // Plays a whole stroke: press at the first point, move through the others, release at the
    // last. At least one point is needed. Ctrl is passed with the release alone.
    void Draw(const std::vector<std::pair<int32_t, int32_t>>& points, bool ctrl = false) {
        editor.FormMouseDown(MouseButton::Left, false, points[0].first, points[0].second);
        for (size_t k = 1; k < points.size(); ++k)
            editor.FormMouseMove(true, false, points[k].first, points[k].second);
        editor.FormMouseUp(MouseButton::Left, ctrl, points.back().first, points.back().second);
    }
    using Line = std::tuple<int32_t, int32_t, int, int16_t, int16_t>;
    std::vector<Line> Lines() const {
        std::vector<Line> lines;
        for (const auto& o : editor.CurrentWave->Overlays.Items())
            lines.emplace_back(o->First, o->Last, o->Channel, o->FirstValue, o->LastValue);
        return lines;
    }
    // Reads the sample with the overlays applied, so a drawn line shows up here while the file
    // stays untouched.
    int16_t Read(int32_t i, int ch) {
        int16_t l, r;
        Wave().ReadSample(nullptr, i, AllOverlays, l, r);
        return ch == 0 ? l : r;
    }
    int32_t T = 0, H = 0, mid = 0, q = 0;
};

TEST_F(Strokes, AStrokeBecomesLinesThatRejoinTheWaveformAndOneUndoTakesThemBack) {
    EXPECT_TRUE(Prog.RedrawMode);
    EXPECT_TRUE(editor.Checked("RedrawWaveMode"));
    const std::vector<std::pair<int32_t, int32_t>> stroke = {{100, LeftRow(1000)},
                                                             {105, LeftRow(200)},
                                                             {105, LeftRow(300)},
                                                             {110, LeftRow(-500)},
                                                             {120, LeftRow(2000)}};
    Draw(stroke);
    // Column 105 was visited at two heights: the first line ends at 200 and the next begins at
    // 300, with no line for the jump. The last line runs one sample past the stroke and ends on
    // the waveform's own value, 121 at sample 121, so the final height of 2000 does not appear.
    const std::vector<Line> expected = {
        {100, 105, 0, 1000, 200}, {105, 110, 0, 300, -500}, {110, 121, 0, -500, 121}};
    EXPECT_EQ(Lines(), expected);
    EXPECT_EQ(Read(100, 0), 1000);
    EXPECT_EQ(Read(121, 0), 121);
    EXPECT_EQ(Read(99, 0), 99);
    EXPECT_EQ(Wave().SelStart, -1); // drawing selects nothing
    // The three lines form a single undo group.
    ASSERT_EQ(Wave().UndoList.size(), 1u);
    EXPECT_TRUE(Prog.SaveEnabled);
    editor.Undo1Click();
    EXPECT_TRUE(Wave().Overlays.Empty());
    EXPECT_EQ(Read(110, 0), 110);

    Draw({stroke.rbegin(), stroke.rend()}); // drawn from right to left: the same lines
    EXPECT_EQ(Lines(), expected);
}

TEST_F(Strokes, AStrokeWanderingIntoTheOtherLaneIsHeldAtTheLanesEdge) {
    const int16_t edge =
        static_cast<int16_t>((q - 1) * 100); // the left lane's bottom, nearest the right lane
    // The lane is fixed by the row of the press. The two points below the middle stay on channel 0
    // at its lowest row: q is 126, so the edge is 125 * 100 = 12500. The right lane keeps its
    // samples.
    Draw({{100, LeftRow(0)}, {110, mid + 10}, {120, mid + 20}, {130, LeftRow(0)}});
    EXPECT_EQ(Lines(), (std::vector<Line>{
                           {100, 110, 0, 0, edge}, {110, 120, 0, edge, edge}, {120, 131, 0, edge, 131}}));
    EXPECT_EQ(Read(115, 1), -115);

    editor.Undo1Click();
    const int32_t rightRow = mid + q + 10; // 1000 on the right lane
    // The same rule for the right lane: the point near the top of the display is held at -edge,
    // the right lane's uppermost value.
    Draw({{200, rightRow}, {210, T + 5}, {220, mid + q}});
    EXPECT_EQ(Lines(), (std::vector<Line>{{200, 210, 1, 1000, -edge}, {210, 221, 1, -edge, -221}}));
}

TEST_F(Strokes, CtrlAtReleaseOrLeavingTheModeDiscardsTheStroke) {
    const int before = ui.Invalidations;
    Draw({{100, LeftRow(1000)}, {120, LeftRow(0)}}, true);
    EXPECT_TRUE(Wave().Overlays.Empty());
    EXPECT_GT(ui.Invalidations, before); // repainted without it

    editor.FormMouseDown(MouseButton::Left, false, 100, LeftRow(1000));
    editor.FormMouseMove(true, false, 120, LeftRow(0));
    // Leaving the mode with the button still down drops the unfinished stroke, so the release that
    // follows has nothing to turn into overlays.
    editor.RedrawWaveModeClick();
    EXPECT_FALSE(Prog.RedrawMode);
    editor.FormMouseUp(MouseButton::Left, false, 120, LeftRow(0));
    EXPECT_TRUE(Wave().Overlays.Empty());
    editor.FormMouseDown(MouseButton::Left, false, 100, 300);
    EXPECT_EQ(Wave().SelStart, 100); // out of the mode a click selects again

    editor.RedrawWaveModeClick();
    Draw({{100, LeftRow(1000)}}); // one point makes nothing
    // Switches the left lane off for editing, so the lines of the next stroke are refused.
    editor.EditLeftClick();
    Draw({{100, LeftRow(1000)}, {120, LeftRow(0)}}); // every overlay refused: no undo group
    EXPECT_TRUE(Wave().UndoList.empty());
    EXPECT_TRUE(Wave().Overlays.Empty());
}

} // namespace
} // namespace vornel
