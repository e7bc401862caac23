// The Declick Preview Parameters dialog on the offscreen platform: its
// controls write straight into the parameters with the bars coupled, a
// preset sets them all, Stop, Remove and Esc end the preview; then the
// preview from the main window, heard through the file device in real time,
// left with Remove.
#include <QApplication>
#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QTest>
#include <QTimer>
#include <cmath>

#include "app/Main.h"
#include "core/Globals.h"
#include "core/Settings.h"
#include "repair/dialogs/Dclkprvw.h"
#include "support/ScriptedServices.h"
#include "support/SettingsFolder.h"
#include "support/WavFixture.h"

#include "AppFixture.h"
#include "AppTest.h"

using namespace vornel;

namespace {

// A sine with a peak of 1500 and a period of about 126 samples (2 pi / 0.05). Neighbouring samples
// differ by at most about 75, so a single sample moved by 12000 stands out clearly as a click.
int Tone(int i) {
    return static_cast<int>(std::lround(1500 * std::sin(i * 0.05)));
}

ClickPresetList Presets() {
    ClickPresetList presets = FactoryClickPresets();
    // The values are window, click, repair and display width, then relative amplitude, relative
    // offset and shape. The name starts with a small "a" so that it comes first only when the sort
    // ignores case; by character code it would follow the capitals.
    presets.push_back({60, 5, 10, 12, 700, 20, csStep, "a lower-case name"});
    return presets;
}

// A dialog over its own parameters, counting the presses of Stop and Remove.
struct Opened {
    // The dialog writes into params, so params is declared before it: members are destroyed in
    // reverse order, and the dialog goes first.
    DeclickParams params;
    ClickPresetList presets = Presets();
    int stops = 0, removes = 0;
    std::unique_ptr<TDeclickPreviewDlg> dialog;
    explicit Opened(const DeclickParams& p) : params(p) {
        // Both callbacks hold this, so an Opened must stay where it was built for as long as its
        // dialog lives.
        dialog = std::make_unique<TDeclickPreviewDlg>(
            params, presets, [this] { ++stops; }, [this] { ++removes; });
        dialog->show();
    }
};

} // namespace

// AppTest's init() and cleanup() run around each test function, so every test has a fresh settings
// folder in dir and leaves no program state to the next.
class TestDeclickPreview : public test::AppTest {
    Q_OBJECT

private slots:
    void controlsShowTheParametersAndWriteStraightIntoThem() {
        DeclickParams p;
        p.WindowSize = 100;
        p.Shape = csHill;
        p.IncludeUpdates = false;
        Opened o(p);
        TDeclickPreviewDlg& d = *o.dialog;
        QCOMPARE(d.windowTitle(), QString("Declick Preview Parameters"));
        QVERIFY(d.windowFlags() & Qt::WindowStaysOnTopHint);
        // Without a close button in the title bar, the dialog is left through its own buttons or
        // Esc.
        QVERIFY(!(d.windowFlags() & (Qt::WindowCloseButtonHint | Qt::WindowMinMaxButtonsHint)));
        QVERIFY(!d.isModal());

        // Only the window size of 100 was set by this test; the other values in the last column
        // are the defaults of DeclickParams.
        const struct {
            QScrollBar* Bar;
            QLabel* Text;
            const char* Name;
            int Min, Max, Large, Small, Value;
        } bars[] = {{d.wndszscrl, d.wndsztxt, "wndszscrl", 10, 250, 10, 1, 100},
                    {d.clkwidscrl, d.clkwidtxt, "clkwidscrl", 1, 40, 5, 1, 6},
                    {d.repwidscrl, d.repwidtxt, "repwidscrl", 4, 120, 5, 1, 12},
                    {d.relampscrl, d.relamptxt, "relampscrl", 50, 2500, 100, 10, 600},
                    {d.reloffscrl, d.relofftxt, "reloffscrl", 0, 1000, 50, 5, 50}};
        for (const auto& b : bars) {
            QCOMPARE(d.findChild<QScrollBar*>(b.Name), b.Bar);
            QCOMPARE(b.Bar->minimum(), b.Min);
            QCOMPARE(b.Bar->maximum(), b.Max);
            QCOMPARE(b.Bar->pageStep(), b.Large);
            QCOMPARE(b.Bar->singleStep(), b.Small);
            QCOMPARE(b.Bar->value(), b.Value);
            QCOMPARE(b.Text->text(), QString::number(b.Value));
        }
        QVERIFY(d.hill->isChecked());
        QCOMPARE(d.hill->text(), QString("Hill"));
        QCOMPARE(d.instant->text(), QString("Instant"));
        QCOMPARE(d.findChild<QGroupBox*>("Shape")->title(), QString("Shape "));
        QVERIFY(d.declickon->isChecked() && d.procleftchk->isChecked() && d.procrightchk->isChecked());
        QVERIFY(!d.usechng->isChecked() && d.bezier->isChecked() && !d.diffonly->isChecked());
        QCOMPARE(d.diffonly->text(), QString("Hear Only What Is Removed"));
        QCOMPARE(d.clickcount->text(), QString("0"));
        QCOMPARE(d.lastclickcount->text(), QString("0"));
        QCOMPARE(d.BitBtn3->toolTip(), QString("Stop Preview and Remove Clicks"));

        // The presets sorted without regard to case, none selected.
        QStringList names;
        for (int i = 0; i < d.click_types->count(); ++i) names << d.click_types->item(i)->text();
        QCOMPARE(names.first(), QString("a lower-case name"));
        QCOMPARE(names.last(), QString("Tiny Ticks (3)"));
        QVERIFY(d.click_types->selectedItems().isEmpty());

        // Each click toggles the state verified above, and the parameter is read right after it,
        // so a control that wrote its value only on closing would fail here.
        d.declickon->click();
        QVERIFY(!o.params.DeclickOn);
        d.diffonly->click();
        QVERIFY(o.params.DiffOnly);
        d.procrightchk->click();
        QVERIFY(!o.params.ProcessRight);
        d.usechng->click();
        QVERIFY(o.params.IncludeUpdates);
        d.bezier->click();
        QVERIFY(!o.params.UseBezier);
        QVERIFY(!d.arrepair->isChecked());
        QCOMPARE(d.arrepair->text(), QString("Repair with AR Model"));
        d.arrepair->click();
        QVERIFY(o.params.UseAR);
        d.model->click();
        QCOMPARE(o.params.Shape, int16_t(csModel));
        QCOMPARE(d.model->text(), QString("Model (AR)"));
        d.blip->click();
        QCOMPARE(o.params.Shape, int16_t(csBlip));
        d.instant->click();
        QCOMPARE(o.params.Shape, int16_t(csInstantRise));
        // One page step moves the bar from 600 by 100 to 700.
        d.relampscrl->triggerAction(QAbstractSlider::SliderPageStepAdd);
        QCOMPARE(o.params.RelAmplitude, int16_t(700));
        QCOMPARE(d.relamptxt->text(), QString("700"));
    }

    // The expected values follow two rules: the window is at least three click widths, and the
    // repair is at least as wide as the click. The bar being moved keeps its value and the others
    // give way. A click width of 40 thus lifts the window from 100 to 120 and the repair from 12
    // to 40.
    void theBarsStayCoupledWhileTheUserMovesThem() {
        DeclickParams p;
        p.WindowSize = 100;
        Opened o(p);
        TDeclickPreviewDlg& d = *o.dialog;
        d.clkwidscrl->triggerAction(QAbstractSlider::SliderToMaximum); // click width 40
        QCOMPARE(o.params.ClickWidth, int16_t(40));
        QCOMPARE(o.params.WindowSize, int16_t(120));
        QCOMPARE(o.params.RepairWidth, int16_t(40));
        QCOMPARE(d.wndszscrl->value(), 120);
        QCOMPARE(d.wndsztxt->text(), QString("120"));
        QCOMPARE(d.repwidscrl->value(), 40);
        QCOMPARE(d.repwidtxt->text(), QString("40"));

        d.repwidscrl->triggerAction(QAbstractSlider::SliderToMinimum); // repair 4 narrows the click
        QCOMPARE(o.params.ClickWidth, int16_t(4));
        QCOMPARE(d.clkwidtxt->text(), QString("4"));
        d.wndszscrl->triggerAction(QAbstractSlider::SliderToMinimum); // window 10: click 3
        QCOMPARE(o.params.ClickWidth, int16_t(3));
        QCOMPARE(d.clkwidscrl->value(), 3);
        QCOMPARE(o.params.WindowSize, int16_t(10));

        // Opening with values that break the coupling corrects them at once.
        DeclickParams broken;
        // The default click width of 6 would need a window of 18, so with 10 it is cut to 3. No
        // bar has been moved, so the correction must come from opening the dialog.
        broken.WindowSize = 10;
        Opened fixed(broken);
        QCOMPARE(fixed.params.ClickWidth, int16_t(3));
        QCOMPARE(fixed.dialog->clkwidtxt->text(), QString("3"));
    }

    void aPresetSetsEveryValueTheDisplayWidthToo() {
        DeclickParams p;
        // Switched off so that the last check can tell whether a preset touches the channel
        // switches.
        p.ProcessLeft = false;
        Opened o(p);
        TDeclickPreviewDlg& d = *o.dialog;
        const QList<QListWidgetItem*> found = d.click_types->findItems("a lower-case name", Qt::MatchExactly);
        QCOMPARE(found.size(), 1);
        // visualItemRect() gives viewport coordinates, so the click is sent to the viewport. This
        // name sorts first, so its row is in view without scrolling.
        QTest::mouseClick(d.click_types->viewport(), Qt::LeftButton, {},
                          d.click_types->visualItemRect(found.first()).center());
        // The preset already satisfies the coupling (60 is at least 3 x 5, and 10 at least 5), so
        // its numbers arrive unchanged.
        QCOMPARE(o.params.WindowSize, int16_t(60));
        QCOMPARE(o.params.ClickWidth, int16_t(5));
        QCOMPARE(o.params.RepairWidth, int16_t(10));
        QCOMPARE(o.params.ClickDisplayWidth, int16_t(12));
        QCOMPARE(o.params.RelAmplitude, int16_t(700));
        QCOMPARE(o.params.RelOffset, int16_t(20));
        QCOMPARE(o.params.Shape, int16_t(csStep));
        QVERIFY(d.step->isChecked());
        QCOMPARE(d.wndsztxt->text(), QString("60"));
        QVERIFY(!o.params.ProcessLeft && !d.procleftchk->isChecked()); // the switches stay
    }

    void stopRemoveEscAndHelp() {
        test::ScriptedServices ui;
        Opened o(DeclickParams{});
        TDeclickPreviewDlg& d = *o.dialog;
        d.BitBtn1->click();
        QCOMPARE(o.stops, 1);
        d.BitBtn3->click();
        QCOMPARE(o.removes, 1);
        // Remove calls its own callback only; the count of stops stays at 1.
        QCOMPARE(o.stops, 1);
        // Esc would normally reject and hide a QDialog; here it counts as a second Stop.
        QTest::keyClick(&d, Qt::Key_Escape);
        QCOMPARE(o.stops, 2);
        QVERIFY(d.isVisible()); // it goes when the playback has ended
        d.BitBtn2->click();
        QCOMPARE(ui.HelpTopics, std::vector<std::string>{"Declick_Preview"});
    }

    // Ctrl+P over the whole file: the preview plays until Remove, which
    // removes with the values moved meanwhile as one undo step.
    void thePreviewFromTheMainWindowEndsWithRemove() {
        const std::string path = *dir / "clicks.wav";
        // Three clicks in all: upward ones at 1000 and 9000 in the first channel and a downward
        // one at 3000 in the second. This is where the 3 in the final report comes from.
        test::WriteWav(path, test::MakeSamples(
                                 20000, [](int i) { return Tone(i) + (i == 1000 || i == 9000 ? 12000 : 0); },
                                 [](int i) { return Tone(i) - (i == 3000 ? 12000 : 0); }));
        auto form = test::OpenHearing(path, *dir / "heard.wav");
        QVERIFY(form);
        QVERIFY(form->Action("DeclickPreview1")->isEnabled());

        // The dialog no longer exists once trigger() returns, so what it showed is copied into
        // these locals while it is up.
        bool shown = false, stayedOnTop = false;
        QString counted, report;
        // trigger() below does not return until the preview is over, so this must be scheduled
        // first. It runs during playback, and its references stay valid because the test function
        // is still waiting in trigger().
        QTimer::singleShot(250, form.get(), [&] {
            TDeclickPreviewDlg* d = form->DeclickPreviewDlg;
            QVERIFY(d);
            shown = d->isVisible();
            stayedOnTop = d->windowFlags() & Qt::WindowStaysOnTopHint;
            counted = d->clickcount->text();
            d->relampscrl->setValue(900);
            // Set up before Remove is pressed, because the report is a modal box that waits for an
            // answer.
            test::WhenShown<QMessageBox>([&](QMessageBox* box) {
                report = box->text();
                box->button(QMessageBox::Ok)->click();
            });
            d->BitBtn3->click();
        });
        form->Action("DeclickPreview1")->trigger();
        QVERIFY(shown && stayedOnTop);
        // How many clicks have been counted after 250 ms depends on how far playback has come, so
        // only a count above zero is required.
        QVERIFY(counted.toInt() > 0);
        QVERIFY(!form->DeclickPreviewDlg);
        QVERIFY(!form->Playing);
        // The value moved during the preview has to reach the main window as well.
        QCOMPARE(form->RelAmplitude, int16_t(900));
        QCOMPARE(report, QString("3 Clicks Removed"));
        // The three removals share a single undo entry.
        QCOMPARE(form->CurrentWave->UndoList.size(), size_t(1));
        int16_t l, r;
        form->CurrentWave->ReadSample(nullptr, 1000, AllOverlays, l, r);
        // Tone(1000) is -394 and the file held 11606 there, so a click left in place would miss
        // the limit of 300 by far, while a repair need not restore the tone exactly.
        QVERIFY(std::abs(l - Tone(1000)) < 300);
    }
};

QTEST_MAIN(TestDeclickPreview)
#include "tst_dclkprvw.moc"
