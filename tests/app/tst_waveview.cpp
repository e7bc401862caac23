// The waveform widget on the offscreen platform: mouse selection and markers,
// the painted selection band, the bars beside the lanes and the Goto Time dialog.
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

#include "app/Main.h"
#include "app/WaveView.h"
#include "core/Globals.h"
#include "core/Settings.h"
#include "core/dialogs/Gotime.h"
#include "support/WavFixture.h"

using namespace vornel;

class TestWaveView : public QObject {
    Q_OBJECT

private:
    test::TempDir dir;

    // A shown main window holding a one-second ramp.
    std::unique_ptr<TMainForm> OpenForm() {
        test::WriteWav(dir / "ramp.wav", test::Ramp(44100));
        auto form = std::make_unique<TMainForm>();
        form->resize(1024, 720);
        form->show();
        if (!QTest::qWaitForWindowExposed(form.get())) return nullptr;
        if (!form->OpenWaveFile(dir / "ramp.wav")) return nullptr;
        QApplication::processEvents();
        return form;
    }
    // The form after two pages were shown: the whole file, then its first 1000 samples.
    std::unique_ptr<TMainForm> OpenWithTwoViews() {
        auto form = OpenForm();
        if (!form) return nullptr;
        View(*form)->repaint();
        form->CurrentWave->SetPageLength(1000);
        View(*form)->repaint();
        return form;
    }
    static WaveView* View(TMainForm& form) { return qobject_cast<WaveView*>(form.DisplayWidget()); }
    static void Send(QWidget* w, QEvent::Type type, Qt::MouseButton button, Qt::MouseButtons held, QPoint at,
                     Qt::KeyboardModifiers mods = {}) {
        QMouseEvent event(type, at, w->mapToGlobal(at), button, held, mods);
        QApplication::sendEvent(w, &event);
    }
    static int32_t Sample(TMainForm& form, int x) { return form.CurrentWave->XToSample(x); }

private slots:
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
        Send(view, QEvent::MouseButtonPress, Qt::RightButton, Qt::RightButton, {300, 40});
        Send(view, QEvent::MouseButtonRelease, Qt::RightButton, {}, {300, 40});
        QCOMPARE(form->CurrentWave->SelStart, Sample(*form, 100));
        QCOMPARE(form->CurrentWave->SelEnd, Sample(*form, 300));

        Send(view, QEvent::MouseButtonPress, Qt::LeftButton, Qt::LeftButton, {400, 40});
        Send(view, QEvent::MouseMove, Qt::NoButton, Qt::LeftButton, {405, 40});
        QCOMPARE(form->CurrentWave->SelStart, Sample(*form, 400)); // five pixels: still a click
        QCOMPARE(form->CurrentWave->SelEnd, Sample(*form, 300));
        Send(view, QEvent::MouseMove, Qt::NoButton, Qt::LeftButton, {350, 40});
        Send(view, QEvent::MouseButtonRelease, Qt::LeftButton, {}, {350, 40});
        QCOMPARE(form->CurrentWave->SelStart, Sample(*form, 350));
        QCOMPARE(form->CurrentWave->SelEnd, Sample(*form, 400));
        QVERIFY(!form->timedisplay->text().isEmpty());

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
        QCOMPARE(image.pixelColor(230, y), QColor(Qt::black));
        QCOMPARE(image.pixelColor(150, y), QColor(Qt::white));
        QVERIFY(form->pagesamples->text().startsWith("File Length: 44099      Display: 0 -> 44099"));
    }

    void theVerticalBarsFollowMaximise() {
        auto form = OpenForm();
        QVERIFY(form);
        WaveView* view = View(*form);
        form->LayoutBars();
        QVERIFY(view->vscalebar->isVisible());
        QVERIFY(!view->vscalebar->isEnabled()); // Maximise Amplitude is on
        QCOMPARE(view->vscalebar->objectName(), QString("vscalebar"));
        form->MaximiseVerticalScale1Click();
        form->LayoutBars();
        QVERIFY(view->vscalebar->isEnabled());
        QVERIFY(view->voffsetbar->isEnabled());
        view->vscalebar->setValue(1);
        QCOMPARE(form->CurrentWave->VertScale, 5001);
        QCOMPARE(view->vscalebar->x(), view->width() - 16);
        QCOMPARE(view->voffsetbar->y(), view->vscalebar->height());
        QVERIFY(view->ScaleDivider->isVisible());
        QVERIFY(!view->filesegbar->isVisible());
    }

    void theFileSegmentBarScrollsThePage() {
        auto form = OpenForm();
        QVERIFY(form);
        Config.timescroller = true;
        WaveView* view = View(*form);
        form->CurrentWave->SetPageLength(10000); // one sample per unit of the bar
        form->LayoutBars();
        QScrollBar* bar = view->filesegbar;
        QVERIFY(bar->isVisible());
        QCOMPARE(bar->geometry(), QRect(0, view->height() - 16, view->width(), 16));
        QCOMPARE(bar->pageStep(), 10000);
        QCOMPARE(bar->singleStep(), 1600);
        QCOMPARE(bar->maximum(), 44100 - 10000); // the thumb spans the page
        QCOMPARE(view->ScaleDivider->y(), form->DisplayHeight());
        bar->triggerAction(QAbstractSlider::SliderPageStepAdd);
        QCOMPARE(form->CurrentWave->PageStart, 10000);
        bar->triggerAction(QAbstractSlider::SliderToMaximum);
        QCOMPARE(form->CurrentWave->PageStart, 44099 - 10000); // kept inside the file
    }

    void resetPutsTheVerticalBarsBack() {
        auto form = OpenForm();
        QVERIFY(form);
        WaveView* view = View(*form);
        form->MaximiseVerticalScale1Click();
        view->vscalebar->setValue(20);
        view->voffsetbar->setValue(-40);
        QCOMPARE(form->VOffsetPosition, -40);
        form->ResetVerticalAdjusters1Click();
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
        QAction* item = menu->actions().back();
        QCOMPARE(item->text(), QString("&1: 00:00.000 - 00:00.999"));
        item->trigger();
        QApplication::processEvents();
        QCOMPARE(form->CurrentWave->PageLength, 44099);
        QCOMPARE(form->CurrentWave->ViewPos, 1);
    }

    void theViewHistoryGoesWithTheDocument() {
        auto form = OpenWithTwoViews();
        QVERIFY(form);
        QMenu* menu = form->Menu(4);
        const int withHistory = static_cast<int>(menu->actions().size());
        QTimer closer; // answers the message that the file cannot be opened
        connect(&closer, &QTimer::timeout, [] {
            if (QWidget* box = QApplication::activeModalWidget()) box->close();
        });
        closer.start(10);
        QVERIFY(!form->OpenWaveFile(dir / "missing.wav"));
        QCOMPARE(static_cast<int>(menu->actions().size()), withHistory - 1);
    }

    // F1 .. F12 without Ctrl or Alt are kept for the macros and go no further.
    void functionKeysAreTakenWithoutCtrlOrAlt() {
        auto form = OpenForm();
        QVERIFY(form);
        WaveView* view = View(*form);
        struct Recorder : QObject {
            std::vector<int> Keys;
            bool eventFilter(QObject*, QEvent* event) override {
                const int key = event->type() == QEvent::KeyPress ? static_cast<QKeyEvent*>(event)->key() : 0;
                if (key >= Qt::Key_F1 && key <= Qt::Key_F12) Keys.push_back(key);
                return false;
            }
        } recorder;
        view->installEventFilter(&recorder);
        QTest::keyClick(view, Qt::Key_F5);
        QTest::keyClick(view, Qt::Key_F5, Qt::ShiftModifier);
        QTest::keyClick(view, Qt::Key_F12);
        QVERIFY(recorder.Keys.empty());
        QTest::keyClick(view, Qt::Key_F5, Qt::ControlModifier);
        QTest::keyClick(view, Qt::Key_F5, Qt::AltModifier);
        QCOMPARE(recorder.Keys, (std::vector<int>{Qt::Key_F5, Qt::Key_F5}));
        view->removeEventFilter(&recorder);
    }

    void keysPageThroughTheFile() {
        auto form = OpenForm();
        QVERIFY(form);
        WaveView* view = View(*form);
        form->CurrentWave->SetPageLength(10000);
        form->CurrentWave->UpdateOverlap();
        form->UpdateCommandState(); // as the idle refresh does: the page commands are enabled
        QTest::keyClick(view, Qt::Key_Return);
        QCOMPARE(form->CurrentWave->PageStart, 9900); // a page less the 1% overlap
        QTest::keyClick(view, Qt::Key_Plus, Qt::KeypadModifier);
        QCOMPARE(form->CurrentWave->PageStart, 0);
        QTest::keyClick(view, Qt::Key_Space);
        QCOMPARE(form->CurrentWave->PageStart, 1600);
        QTest::keyClick(view, Qt::Key_Escape);
        QCOMPARE(form->CurrentWave->PageStart, 0);
    }

    void gotoTimeSetsTheStartMark() {
        auto form = OpenForm();
        QVERIFY(form);
        View(*form)->repaint();
        QTimer::singleShot(0, [] {
            auto* dialog = qobject_cast<TGotoTimeDlg*>(QApplication::activeModalWidget());
            if (!dialog) return;
            QCOMPARE(dialog->windowTitle(), QString("Goto Time"));
            QVERIFY(dialog->setstart->isChecked());
            dialog->time->setText("0.5");
            dialog->OKBtn->click();
        });
        form->Goto1Click();
        QCOMPARE(form->CurrentWave->SelStart, 22050);
    }
};

QTEST_MAIN(TestWaveView)
#include "tst_waveview.moc"
