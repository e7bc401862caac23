// Declicking in the main window: a mouse selection repaired with the
// interpolation keys, and Find All Clicks with its result dialog, the Remove
// button and the report, undone and redone as one step.
#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QLabel>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPushButton>
#include <QTest>

#include <cmath>

#include "app/Main.h"
#include "core/Globals.h"
#include "core/Settings.h"
#include "repair/dialogs/Fndrslt.h"
#include "support/SettingsFolder.h"
#include "support/WavFixture.h"

#include "AppFixture.h"
#include "AppTest.h"

using namespace vornel;

namespace {

// A quiet tone on both channels with a one-sample click at 1000 on the left
// and at 3000 on the right.
int Tone(int i) {
    return static_cast<int>(std::lround(1500 * std::sin(i * 0.05)));
}
const int Click = 12000;

} // namespace

class TestDeclick : public test::AppTest {
    Q_OBJECT

private:
    std::unique_ptr<TMainForm> OpenForm() {
        const std::string path = dir->Path() + "/clicks.wav";
        test::WriteWav(path, test::MakeSamples(
                                 8000, [](int i) { return Tone(i) + (i == 1000 ? Click : 0); },
                                 [](int i) { return Tone(i) - (i == 3000 ? Click : 0); }));
        auto form = std::make_unique<TMainForm>();
        form->resize(1024, 720);
        form->show();
        QApplication::setActiveWindow(form.get());
        if (!QTest::qWaitForWindowActive(form.get())) return nullptr;
        if (!form->OpenWaveFile(path)) return nullptr;
        QApplication::processEvents();
        return form;
    }
    // Runs the idle handler as the event loop does before it waits.
    static void Idle() { emit QAbstractEventDispatcher::instance()->aboutToBlock(); }
    static int16_t Value(TMainForm& form, int32_t index, int ch) {
        int16_t l, r;
        form.CurrentWave->ReadSample(nullptr, index, AllOverlays, l, r);
        return ch == 0 ? l : r;
    }
    // The first column that shows the sample or a later one.
    static int Column(TMainForm& form, int32_t sample) {
        int x = 0;
        while (form.CurrentWave->XToSample(x) < sample) ++x;
        return x;
    }
    static void Send(QWidget* w, QEvent::Type type, Qt::MouseButton button, Qt::MouseButtons held, int x) {
        const QPoint at(x, 40);
        QMouseEvent event(type, at, w->mapToGlobal(at), button, held, {});
        QApplication::sendEvent(w, &event);
    }

private slots:
    void interpolationKeysRepairAMouseSelection() {
        auto form = OpenForm();
        QVERIFY(form);
        QWidget* view = form->DisplayWidget();
        form->CurrentWave->PageStart = 900;
        form->CurrentWave->SetPageLength(200);
        view->repaint(); // lays out the page's columns

        // Drag across the click from 990 to 1010.
        const int from = Column(*form, 990), to = Column(*form, 1010);
        Send(view, QEvent::MouseButtonPress, Qt::LeftButton, Qt::LeftButton, from);
        Send(view, QEvent::MouseMove, Qt::NoButton, Qt::LeftButton, (from + to) / 2);
        Send(view, QEvent::MouseMove, Qt::NoButton, Qt::LeftButton, to);
        Send(view, QEvent::MouseButtonRelease, Qt::LeftButton, {}, to);
        const int32_t s = form->CurrentWave->SelStart, e = form->CurrentWave->SelEnd;
        QVERIFY(s < 1000 && 1000 < e);

        // Ctrl+L: a straight line on the left channel only.
        Idle();
        QTest::keyClick(form.get(), Qt::Key_L, Qt::ControlModifier);
        const int16_t vs = Value(*form, s, 0), ve = Value(*form, e, 0);
        QCOMPARE(Value(*form, 1000, 0), int16_t(vs + (ve - vs) * (1000 - s) / (e - s)));
        QCOMPARE(Value(*form, 1000, 1), int16_t(Tone(1000)));

        // B: a Bezier curve over both channels; the left follows the tone again.
        Idle();
        QTest::keyClick(form.get(), Qt::Key_B);
        QVERIFY(std::abs(Value(*form, 1000, 0) - Tone(1000)) < 300);
        QCOMPARE(form->CurrentWave->UndoList.size(), size_t(2));
        QCOMPARE(form->CurrentWave->UndoList.back().Count, 2);

        // Two undo steps bring the click back.
        Idle();
        QTest::keyClick(form.get(), Qt::Key_Delete, Qt::ControlModifier);
        Idle();
        QTest::keyClick(form.get(), Qt::Key_Delete, Qt::ControlModifier);
        QCOMPARE(Value(*form, 1000, 0), int16_t(Tone(1000) + Click));
    }

    void findAllClicksRemovesThemAsOneUndoStep() {
        auto form = OpenForm();
        QVERIFY(form);
        Idle();
        QTest::keyClick(form.get(), Qt::Key_E, Qt::ControlModifier); // Select Entire File
        QString found, report;
        bool labelShownWithReport = true;
        test::WhenShown<TFindResultDlg>([&](TFindResultDlg* dialog) {
            found = dialog->nclicks->text();
            test::WhenShown<QMessageBox>([&](QMessageBox* box) {
                report = box->text();
                labelShownWithReport = form->clicklabel->isVisible();
                box->button(QMessageBox::Ok)->click();
            });
            dialog->RemoveBtn->click();
        });
        Idle();
        QTest::keyClick(form.get(), Qt::Key_F, Qt::ControlModifier); // Find All Clicks
        QCOMPARE(found, QString("2 Potential Clicks Found"));
        QCOMPARE(report, QString("2 Clicks Removed"));
        QVERIFY(!labelShownWithReport);
        QVERIFY(std::abs(Value(*form, 1000, 0) - Tone(1000)) < 300);
        QVERIFY(std::abs(Value(*form, 3000, 1) - Tone(3000)) < 300);
        QCOMPARE(form->CurrentWave->UndoList.size(), size_t(1));
        form->repaint();
        QVERIFY(form->pagesamples->text().contains("#Clicks: 2"));

        form->Undo1Click();
        QCOMPARE(Value(*form, 1000, 0), int16_t(Tone(1000) + Click));
        QCOMPARE(Value(*form, 3000, 1), int16_t(Tone(3000) - Click));
        form->Redo1Click();
        QVERIFY(std::abs(Value(*form, 3000, 1) - Tone(3000)) < 300);

        // N goes to the first click and the status line counts it.
        QApplication::setActiveWindow(form.get()); // back from the closed dialogs
        Idle();
        QTest::keyClick(form.get(), Qt::Key_N);
        QCOMPARE(form->CurrentClick, 0);
        form->repaint();
        QVERIFY(form->pagesamples->text().contains("At Click #1 of 2"));
    }
};

QTEST_MAIN(TestDeclick)
#include "tst_declick.moc"
