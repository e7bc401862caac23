// The waveform widget on the offscreen platform: mouse selection and markers,
// the painted selection band, the bars beside the lanes, the Goto Time dialog,
// strokes of Redraw Wave Mode, dragging the overlay block and the repaint
// with peaks once the peak summary is built.
#include <atomic>

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include "app/Main.h"
#include "app/WaveView.h"
#include "core/Globals.h"
#include "core/Settings.h"
#include "core/dialogs/Gotime.h"
#include "core/dialogs/Widgets.h"
#include "shell/Display.h"
#include "support/GatedStream.h"
#include "support/WavFixture.h"

using namespace vornel;

// Sends mouse and key events to the waveform widget of a real main window and checks the document,
// the bars and the painted pixels that result. OpenForm() writes a ramp file, whose sample values
// give away their position, and opens it in a shown window; most tests start from there. Painting
// matters to the order of calls, because it lays out the columns that turn a pixel into a sample.
// cleanup() restores the global program state and settings that a test may have changed.
class TestWaveView : public QObject {
    Q_OBJECT

private:
    test::TempDir dir;

    // A shown main window holding a ramp, one second long unless told otherwise.
    std::unique_ptr<TMainForm> OpenForm(int samples = 44100) {
        // The left channel of the ramp is i % 30000 and the right one its negative, so a value
        // read back tells which sample and which channel it came from.
        test::WriteWav(dir / "ramp.wav", test::Ramp(samples));
        auto form = std::make_unique<TMainForm>();
        form->resize(1024, 720);
        form->show();
        // A null return reports the failure to the test, which checks it with QVERIFY; that macro
        // returns without a value and so cannot be used in this function. The window has to be
        // exposed before its painting can be relied on.
        if (!QTest::qWaitForWindowExposed(form.get())) return nullptr;
        if (!form->OpenWaveFile(dir / "ramp.wav")) return nullptr;
        QApplication::processEvents();
        return form;
    }
    // The form after two pages were shown: the whole file, then its first 1000 samples.
    std::unique_ptr<TMainForm> OpenWithTwoViews() {
        auto form = OpenForm();
        if (!form) return nullptr;
        // A page enters the view history when it is painted, so the whole file is painted once
        // before the page is shortened and then painted again.
        View(*form)->repaint();
        form->CurrentWave->SetPageLength(1000);
        View(*form)->repaint();
        return form;
    }
    static WaveView* View(TMainForm& form) { return qobject_cast<WaveView*>(form.DisplayWidget()); }
    // Delivers the event directly and returns when it has been handled. Here button is the one
    // that changed and held the ones still down, so a drag passes NoButton with LeftButton held,
    // and a release passes nothing held.
    static void Send(QWidget* w, QEvent::Type type, Qt::MouseButton button, Qt::MouseButtons held, QPoint at,
                     Qt::KeyboardModifiers mods = {}) {
        QMouseEvent event(type, at, w->mapToGlobal(at), button, held, mods);
        QApplication::sendEvent(w, &event);
    }
    // Uses the current page layout, so expected positions hold for the page as it was last laid
    // out and must be worked out before the page changes.
    static int32_t Sample(TMainForm& form, int x) { return form.CurrentWave->XToSample(x); }

private slots:
    // Tests here change global settings, such as the time scroller, and these would otherwise
    // carry over into the next window.
    void cleanup() {
        Prog = ProgramState();
        Config = Settings();
    }

    void clicksAndADragSelect() {
        auto form = OpenForm();
        QVERIFY(form);
        WaveView* view = View(*form);
        QVERIFY(view);
        view->repaint(); // lays out the page's columns
        Send(view, QEvent::MouseButtonPress, Qt::LeftButton, Qt::LeftButton, {100, 40});
        Send(view, QEvent::MouseButtonRelease, Qt::LeftButton, {}, {100, 40});
        // A left click sets the start of the selection and a right click its end, each leaving the
        // other mark alone.
        Send(view, QEvent::MouseButtonPress, Qt::RightButton, Qt::RightButton, {300, 40});
        Send(view, QEvent::MouseButtonRelease, Qt::RightButton, {}, {300, 40});
        QCOMPARE(form->CurrentWave->SelStart, Sample(*form, 100));
        QCOMPARE(form->CurrentWave->SelEnd, Sample(*form, 300));

        Send(view, QEvent::MouseButtonPress, Qt::LeftButton, Qt::LeftButton, {400, 40});
        Send(view, QEvent::MouseMove, Qt::NoButton, Qt::LeftButton, {405, 40});
        QCOMPARE(form->CurrentWave->SelStart, Sample(*form, 400)); // five pixels: still a click
        QCOMPARE(form->CurrentWave->SelEnd, Sample(*form, 300));
        // At 50 pixels from the press this counts as a drag and replaces both marks. It runs
        // leftwards, so the ends are swapped: the start goes to column 350 and the end to the
        // pressed column 400.
        Send(view, QEvent::MouseMove, Qt::NoButton, Qt::LeftButton, {350, 40});
        Send(view, QEvent::MouseButtonRelease, Qt::LeftButton, {}, {350, 40});
        QCOMPARE(form->CurrentWave->SelStart, Sample(*form, 350));
        QCOMPARE(form->CurrentWave->SelEnd, Sample(*form, 400));
        QVERIFY(!form->timedisplay->text().isEmpty());

        // With Ctrl a click adds a marker instead of moving the selection. The one at 600 is set
        // first, yet the list comes out in rising order.
        Send(view, QEvent::MouseButtonPress, Qt::LeftButton, Qt::LeftButton, {600, 40}, Qt::ControlModifier);
        Send(view, QEvent::MouseButtonPress, Qt::LeftButton, Qt::LeftButton, {500, 40}, Qt::ControlModifier);
        QCOMPARE(form->Markers, (std::vector<int32_t>{Sample(*form, 500), Sample(*form, 600)}));
    }

    void theSelectionIsPaintedInverted() {
        auto form = OpenForm();
        QVERIFY(form);
        WaveView* view = View(*form);
        view->repaint();
        form->CurrentWave->SelStart = Sample(*form, 200);
        form->CurrentWave->SelEnd = Sample(*form, 260);
        const QImage image = view->grab().toImage();
        const int y = 3; // just below the display's top, away from the waveform
        // Column 230 lies inside the selected columns 200 to 260 and column 150 outside them, so
        // the same background row shows black in one place and white in the other.
        QCOMPARE(image.pixelColor(230, y), QColor(Qt::black));
        QCOMPARE(image.pixelColor(150, y), QColor(Qt::white));
        // The length shown is the number of the last sample: 44100 samples count from 0 to 44099.
        QVERIFY(form->pagesamples->text().startsWith("File Length: 44099      Display: 0 -> 44099"));
    }

    // With no file the window says how to open one; the bars have hints.
    void anEmptyWindowSaysHowToOpenAFile() {
        TMainForm form;
        form.resize(800, 500);
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        WaveView* view = View(form);
        QCOMPARE(view->EmptyHint(),
                 QString("Open a WAV file with File | Open WAV File... (Ctrl+O), or drop one here"));
        const QImage image = view->grab().toImage();
        // Counting the pixels that differ from the background shows that something is painted
        // without tying the test to one font or to the exact place of the text.
        const QColor background = ToQColor(Config.colours[ColMainBack]);
        int drawn = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x) drawn += image.pixelColor(x, y) != background;
        QVERIFY(drawn > 100);
        QVERIFY(!view->vscalebar->toolTip().isEmpty());
        QVERIFY(!view->voffsetbar->toolTip().isEmpty());
    }

    void theVerticalBarsFollowMaximise() {
        auto form = OpenForm();
        QVERIFY(form);
        WaveView* view = View(*form);
        // Called directly, so the bars are up to date at once and need not wait for an idle
        // refresh.
        form->LayoutBars();
        QVERIFY(view->vscalebar->isVisible());
        QVERIFY(!view->vscalebar->isEnabled()); // Maximise Amplitude is on
        QCOMPARE(view->vscalebar->objectName(), QString("vscalebar"));
        // Switches Maximise Amplitude off. The bars take effect after the next layout, so
        // LayoutBars() is called again before they are checked.
        form->MaximiseVerticalScale1Click();
        form->LayoutBars();
        QVERIFY(view->vscalebar->isEnabled());
        QVERIFY(view->voffsetbar->isEnabled());
        view->vscalebar->setValue(1);
        // Low positions of the bar stand for large scales: position 1 gives 5001, while the reset
        // position 87, checked further down, gives 99.
        QCOMPARE(form->CurrentWave->VertScale, 5001);
        // The scale bar takes the rightmost 16 pixels, and the offset bar begins right where it
        // ends.
        QCOMPARE(view->vscalebar->x(), view->width() - 16);
        QCOMPARE(view->voffsetbar->y(), view->vscalebar->height());
        QVERIFY(view->ScaleDivider->isVisible());
        QVERIFY(!view->filesegbar->isVisible());
    }

    void theFileSegmentBarScrollsThePage() {
        auto form = OpenForm();
        QVERIFY(form);
        // The segment bar is shown on request, so the setting must be made before LayoutBars()
        // runs.
        Config.timescroller = true;
        WaveView* view = View(*form);
        form->CurrentWave->SetPageLength(10000); // one sample per unit of the bar
        form->LayoutBars();
        QScrollBar* bar = view->filesegbar;
        QVERIFY(bar->isVisible());
        QCOMPARE(bar->geometry(), QRect(0, view->height() - 16, view->width(), 16));
        QCOMPARE(bar->pageStep(), 10000);
        QCOMPARE(bar->singleStep(), 1600);
        // The range stops one page short of the file, at 34100, since a scroll bar's maximum is
        // the furthest start of the thumb and not its far end.
        QCOMPARE(bar->maximum(), 44100 - 10000); // the thumb spans the page
        QCOMPARE(view->ScaleDivider->y(), form->DisplayHeight());
        bar->triggerAction(QAbstractSlider::SliderPageStepAdd);
        QCOMPARE(form->CurrentWave->PageStart, 10000);
        bar->triggerAction(QAbstractSlider::SliderToMaximum);
        // The bar itself goes to 34100, but a page of 10000 starting there would end at 44100, one
        // past the last sample. The start is therefore held at 34099.
        QCOMPARE(form->CurrentWave->PageStart, 44099 - 10000); // kept inside the file
    }

    void resetPutsTheVerticalBarsBack() {
        auto form = OpenForm();
        QVERIFY(form);
        WaveView* view = View(*form);
        // With Maximise Amplitude off the two bars are enabled, so the values set next are ones a
        // user could have reached.
        form->MaximiseVerticalScale1Click();
        view->vscalebar->setValue(20);
        view->voffsetbar->setValue(-40);
        QCOMPARE(form->VOffsetPosition, -40);
        form->ResetVerticalAdjusters1Click();
        // Position 87 is the bar's resting place and gives a scale of 99, so the bar and the
        // document must both return, not just one of them.
        QCOMPARE(view->vscalebar->value(), 87);
        QCOMPARE(view->voffsetbar->value(), 0);
        QCOMPARE(form->CurrentWave->VertScale, 99);
        QCOMPARE(form->VOffsetPosition, 0);
    }

    void theViewMenuListsEarlierPages() {
        auto form = OpenWithTwoViews();
        QVERIFY(form);
        QMenu* menu = form->Menu(4);
        QCOMPARE(menu->title(), QString("&View"));
        // Earlier pages are listed at the end of the View menu, so the last entry is the whole
        // file painted before the current page.
        QAction* item = menu->actions().back();
        // The last sample is at 44099 / 44100 = 0.99998 seconds. The label cuts this to 0.999 and
        // does not round it up to a full second.
        QCOMPARE(item->text(), QString("&1: 00:00.000 - 00:00.999"));
        item->trigger();
        QApplication::processEvents();
        QCOMPARE(form->CurrentWave->PageLength, 44099);
        // Going back moves the position in the history to 1 and keeps the entry, so the later page
        // can still be found there.
        QCOMPARE(form->CurrentWave->ViewPos, 1);
    }

    void theViewHistoryGoesWithTheDocument() {
        auto form = OpenWithTwoViews();
        QVERIFY(form);
        QMenu* menu = form->Menu(4);
        const int withHistory = static_cast<int>(menu->actions().size());
        // The message box blocks OpenWaveFile until it is closed, so the timer has to run before
        // the call. It repeats because the box may not be open yet at the first tick.
        QTimer closer; // answers the message that the file cannot be opened
        connect(&closer, &QTimer::timeout, [] {
            if (QWidget* box = QApplication::activeModalWidget()) box->close();
        });
        closer.start(10);
        QVERIFY(!form->OpenWaveFile(dir / "missing.wav"));
        // The history is dropped even though the new file could not be opened, which takes the one
        // earlier page out of the menu.
        QCOMPARE(static_cast<int>(menu->actions().size()), withHistory - 1);
    }

    // F1 .. F12 without Ctrl or Alt are kept for the macros and go no further.
    void functionKeysAreTakenWithoutCtrlOrAlt() {
        auto form = OpenForm();
        QVERIFY(form);
        WaveView* view = View(*form);
        // Notes the function keys that arrive at the view. As a filter on the view it runs before
        // the view's own handling, so an empty list means that the key was taken earlier still.
        struct Recorder : QObject {
            std::vector<int> Keys;
            bool eventFilter(QObject*, QEvent* event) override {
                // Other events count as key 0, which lies outside the range F1 to F12 and is not
                // recorded.
                const int key = event->type() == QEvent::KeyPress ? static_cast<QKeyEvent*>(event)->key() : 0;
                if (key >= Qt::Key_F1 && key <= Qt::Key_F12) Keys.push_back(key);
                // Returning false lets the event go on, so the recorder does not change what it
                // watches.
                return false;
            }
        } recorder;
        view->installEventFilter(&recorder);
        QTest::keyClick(view, Qt::Key_F5);
        QTest::keyClick(view, Qt::Key_F5, Qt::ShiftModifier);
        QTest::keyClick(view, Qt::Key_F12);
        QVERIFY(recorder.Keys.empty());
        // With Ctrl or Alt the key is no macro key and travels on to the view, so both presses are
        // recorded.
        QTest::keyClick(view, Qt::Key_F5, Qt::ControlModifier);
        QTest::keyClick(view, Qt::Key_F5, Qt::AltModifier);
        QCOMPARE(recorder.Keys, (std::vector<int>{Qt::Key_F5, Qt::Key_F5}));
        view->removeEventFilter(&recorder);
    }

    // A macro runs from its key (Shift allowed, not Ctrl) and from its button.
    void aMacroRunsFromItsKeyAndItsButton() {
        auto form = OpenForm();
        QVERIFY(form);
        WaveView* view = View(*form);
        WaveFile& w = *form->CurrentWave;
        // The array counts from 0 and the keys and buttons from 1, so entry 4 belongs to F5 and
        // MacroButton5.
        form->Macros[4] =
            MacroDefinition{"Hush", {"Edit | Silence", "[Refresh Display]", "Position | End of Selection"}};
        form->SetMacroButtonHints();
        QCOMPARE(form->Button("MacroButton5")->toolTip(), QString("Hush"));
        w.SelStart = 100;
        w.SelEnd = 199;
        // Buttons take their enabled state from this call. Without it the check on the next line,
        // and the click further down, would meet the state from before the selection was made.
        form->UpdateCommandState();
        QVERIFY(form->Button("MacroButton5")->isEnabled());
        QTest::keyClick(view, Qt::Key_F5, Qt::ControlModifier);
        // No undo entry means that the macro did not run: silencing the selection would have left
        // one.
        QVERIFY(w.UndoList.empty());
        QTest::keyClick(view, Qt::Key_F5, Qt::ShiftModifier);
        // Of the three steps just the silence changes the file, so one entry is expected.
        QCOMPARE(static_cast<int>(w.UndoList.size()), 1);
        // The hold on refreshing must be released once the macro has ended, or the display would
        // stay still.
        QVERIFY(!Prog.RefreshHeld);
        // Taking the first run back empties the list, so the single entry counted below can come
        // only from the button.
        form->Undo1Click();
        form->UpdateCommandState();
        form->Button("MacroButton5")->click();
        QCOMPARE(static_cast<int>(w.UndoList.size()), 1);
        int16_t l, r;
        // Sample 150 lies inside the selection 100 to 199. The ramp holds 150 there, so a 0 shows
        // that the silence took effect.
        w.ReadSample(nullptr, 150, AllOverlays, l, r);
        QCOMPARE(l, static_cast<int16_t>(0));
    }

    void keysPageThroughTheFile() {
        auto form = OpenForm();
        QVERIFY(form);
        WaveView* view = View(*form);
        form->CurrentWave->SetPageLength(10000);
        // The overlap depends on the page length, so it is worked out again after the length
        // changes: 1% of 10000 is 100 samples.
        form->CurrentWave->UpdateOverlap();
        form->UpdateCommandState(); // as the idle refresh does: the page commands are enabled
        QTest::keyClick(view, Qt::Key_Return);
        QCOMPARE(form->CurrentWave->PageStart, 9900); // a page less the 1% overlap
        // Pages back by the same 9900 samples and so returns to the start of the file.
        QTest::keyClick(view, Qt::Key_Plus, Qt::KeypadModifier);
        QCOMPARE(form->CurrentWave->PageStart, 0);
        QTest::keyClick(view, Qt::Key_Space);
        // Space scrolls by part of a page, here 1600 of 10000 samples, the same amount as a single
        // step of the file segment bar. Escape then brings the page back to 0.
        QCOMPARE(form->CurrentWave->PageStart, 1600);
        QTest::keyClick(view, Qt::Key_Escape);
        QCOMPARE(form->CurrentWave->PageStart, 0);
    }

    void gotoTimeSetsTheStartMark() {
        auto form = OpenForm();
        QVERIFY(form);
        View(*form)->repaint();
        // Queued before Goto1Click(), which stays inside the dialog until OK is clicked here.
        QTimer::singleShot(0, [] {
            auto* dialog = qobject_cast<TGotoTimeDlg*>(QApplication::activeModalWidget());
            if (!dialog) return;
            QCOMPARE(dialog->windowTitle(), QString("Goto Time"));
            QVERIFY(dialog->setstart->isChecked());
            dialog->time->setText("0.5");
            dialog->OKBtn->click();
        });
        form->Goto1Click();
        // Half a second at 44100 samples per second is sample 22050.
        QCOMPARE(form->CurrentWave->SelStart, 22050);
    }
    // Redraw Wave Mode from its button: the cursor and background change, a
    // stroke drawn with the mouse becomes line overlays on its lane that
    // rejoin the waveform after its last point, and one Undo takes them back.
    void aStrokeDrawnWithTheMouseIsUndoneInOneStep() {
        auto form = OpenForm();
        QVERIFY(form);
        WaveView* view = View(*form);
        WaveFile& w = *form->CurrentWave;
        // With one column to a sample, the three points of the stroke land on three known samples
        // and can be read back exactly.
        w.SetPageLength(form->DisplayWidth()); // one sample per column
        view->repaint();
        form->UpdateCommandState();
        form->Button("redrawbtn")->click();
        QVERIFY(form->Action("RedrawWaveMode")->isChecked());
        QCOMPARE(form->cursor().shape(), Qt::UpArrowCursor);
        const QImage drawn = view->grab().toImage();
        // The pixel at (5, 5) is near the top corner, while the ramp starts close to zero, so it
        // shows the background and not the waveform.
        QCOMPARE(drawn.pixelColor(5, 5), ToQColor(Config.colours[ColRedrawBack]));

        // Rows in the view; the editor sees them shifted by the display's top.
        const int top = form->DisplayTop(), height = form->DisplayHeight();
        auto value = [&](int row) { return YToValue(w, top, height, top + row); };
        // The rows all lie above the middle of the display, which keeps the whole stroke inside
        // the upper, left lane.
        const int rows[] = {height / 8, height / 5, height / 3};
        Send(view, QEvent::MouseButtonPress, Qt::LeftButton, Qt::LeftButton, {100, rows[0]});
        Send(view, QEvent::MouseMove, Qt::NoButton, Qt::LeftButton, {120, rows[1]});
        Send(view, QEvent::MouseMove, Qt::NoButton, Qt::LeftButton, {140, rows[2]});
        QVERIFY(w.Overlays.Empty()); // nothing changes before the button is let go
        Send(view, QEvent::MouseButtonRelease, Qt::LeftButton, {}, {140, rows[2]});
        const int32_t a = Sample(*form, 100), b = Sample(*form, 120), c = Sample(*form, 140);
        // Three points make two straight pieces, one overlay for each, but the whole stroke is a
        // single undo entry.
        QCOMPARE(static_cast<int>(w.Overlays.Items().size()), 2);
        QCOMPARE(static_cast<int>(w.UndoList.size()), 1);
        int16_t l, r;
        w.ReadSample(nullptr, a, AllOverlays, l, r);
        QCOMPARE(l, value(rows[0]));
        QCOMPARE(r, static_cast<int16_t>(-(a % 30000))); // the right lane is untouched
        w.ReadSample(nullptr, b, AllOverlays, l, r);
        QCOMPARE(l, value(rows[1]));
        // The sample after the last point is read to show that the overlay ends exactly at the
        // point where the button was let go.
        w.ReadSample(nullptr, c + 1, AllOverlays, l, r);
        QCOMPARE(l, static_cast<int16_t>((c + 1) % 30000)); // rejoins the waveform
        QVERIFY(w.SelStart < 0);                            // drawing selects nothing

        // Triggering a disabled action does nothing, so the state is refreshed first to enable
        // Undo after the stroke.
        form->UpdateCommandState();
        form->Action("Undo1")->trigger();
        QVERIFY(w.Overlays.Empty());
        QVERIFY(w.UndoList.empty());
        w.ReadSample(nullptr, b, AllOverlays, l, r);
        QCOMPARE(l, static_cast<int16_t>(b % 30000));

        form->Button("redrawbtn")->click();
        QCOMPARE(form->cursor().shape(), Qt::ArrowCursor);
        view->repaint();
        QCOMPARE(view->grab().toImage().pixelColor(5, 5), ToQColor(Config.colours[ColMainBack]));
    }

    // The window stands in with the sampled picture while the summary is built
    // and repaints on its own once the build has reached the page.
    void theSummaryFinishingRepaintsThePageWithItsPeaks() {
        // A single loud sample among 400,000 silent ones is easily missed by a picture made from
        // samples, but a summary of peaks must show it.
        constexpr int Samples = 400'000, Click = 123'457;
        test::WriteWav(dir / "click.wav",
                       test::MakeSamples(
                           Samples, [](int i) { return i == Click ? 20000 : 0; }, [](int) { return 0; }));
        auto form = OpenForm();
        QVERIFY(form);
        QVERIFY(form->OpenWaveFile(dir / "click.wav"));
        WaveFile& w = *form->CurrentWave;
        std::atomic<int> allowed = 0;
        // Replaces the document's own summary with one that reads through a gated stream. While
        // allowed is 0 the build is held back, so the first repaint has to do without peaks.
        w.Summary = std::make_unique<PeakSummary>(w.DataOffset, w.NumSamples);
        w.Summary->Start(std::make_unique<test::GatedStream>(w.OpenStream(), allowed), form->PeaksProgressed);
        WaveView* view = View(*form);
        view->repaint();
        QVERIFY(!PeaksShown(w));
        allowed = 1000;
        // QTRY_VERIFY keeps the event loop running while it waits. The build reports from another
        // thread, and its notice can reach the window only through that loop. The test itself asks
        // for no repaint here.
        QTRY_VERIFY(PeaksShown(w)); // told, handed to the window's thread, repainted
        const QImage image = view->grab().toImage();
        // The row is two pixels above the middle of the display, near the foot of the upper lane.
        // Both coordinates refer to the form, so the view's own position is subtracted before the
        // picture is read.
        const int x = SampleToX(w, Click), foot = form->DisplayTop() + form->DisplayHeight() / 2 - 2;
        QCOMPARE(image.pixelColor(x - view->x(), foot - view->y()), QColor(Qt::black));
        // Five columns further on there is no click, so the same row must still show the
        // background. This tells a narrow peak from a filled lane.
        QCOMPARE(image.pixelColor(x + 5 - view->x(), foot - view->y()), QColor(Qt::white));
    }

    // At 63 samples per column each column dragged moves the block by 63
    // samples; the copy from the new place lands where the block was lifted.
    void draggingTheOverlayBlockMovesItByWholeColumns() {
        // A page of 63 samples per column across a window about 1000 pixels wide needs some 63,000
        // samples, more than the usual one-second file holds.
        auto form = OpenForm(100000);
        QVERIFY(form);
        WaveView* view = View(*form);
        WaveFile& w = *form->CurrentWave;
        w.SetPageLength(63 * form->DisplayWidth());
        view->repaint();
        QCOMPARE(w.SamplesPerPixel, 63);
        // The block starts at 100 * 63 and is 630 samples long, which makes it ten whole columns
        // wide at this scale.
        w.SelStart = 6300;
        w.SelEnd = 6300 + 630 - 1;
        form->UpdateCommandState();
        form->Button("setovlbtn")->click();
        QVERIFY(w.OverlayActive);
        view->repaint(); // the preview is drawn, so its columns are known
        QVERIFY(w.OverlayFirstX <= w.OverlayLastX);
        // The press has to hit the block to pick it up, so the middle of its drawn columns is
        // used. A press elsewhere would begin a selection.
        const int x = (w.OverlayFirstX + w.OverlayLastX) / 2;
        Send(view, QEvent::MouseButtonPress, Qt::LeftButton, Qt::LeftButton, {x, 40});
        Send(view, QEvent::MouseMove, Qt::NoButton, Qt::LeftButton, {x + 1, 40});
        QCOMPARE(w.OverlayPos, 6300 + 63);
        Send(view, QEvent::MouseMove, Qt::NoButton, Qt::LeftButton, {x + 5, 40});
        // The shift is counted from the column of the press and not from the last move: five
        // columns give 315 samples, so the block stands at 6615.
        QCOMPARE(w.OverlayPos, 6300 + 5 * 63);
        Send(view, QEvent::MouseButtonRelease, Qt::LeftButton, {}, {x + 5, 40});
        QCOMPARE(w.SelStart, 6300); // a drag of the block leaves the selection alone
        QCOMPARE(w.SelEnd, 6300 + 629);

        // Smoothing would blend the copy with the waveform at its ends, and the sample checked
        // below is the very first one of the block.
        form->SetChecked("SmoothEdges", false);
        form->UpdateCommandState();
        form->Action("CopyOverlayLeft")->trigger();
        int16_t l, r;
        w.ReadSample(nullptr, 6300, AllOverlays, l, r);
        // Sample 6300 now holds the value of the ramp at 6615. The right channel still has its own
        // -6300, because the copy was made to the left one alone.
        QCOMPARE(l, static_cast<int16_t>(6300 + 5 * 63));
        QCOMPARE(r, static_cast<int16_t>(-6300));
    }
};

QTEST_MAIN(TestWaveView)
#include "tst_waveview.moc"
