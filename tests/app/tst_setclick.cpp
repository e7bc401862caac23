// "Click Detection/Repair Parameters": ranges and steps, the coupling rules,
// opening and closing, and the preset list with its buttons and settings file.
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QTimer>
#include <QtTest>
#include <cmath>
#include <cstdlib>

#include "app/Main.h"
#include "app/MainSettings.h"
#include "core/Globals.h"
#include "core/Settings.h"
#include "repair/dialogs/Fndrslt.h"
#include "repair/dialogs/Setclickdlg.h"
#include "shell/Presetstore.h"
#include "shell/Setstore.h"
#include "support/ScriptedServices.h"
#include "support/SettingsFolder.h"
#include "support/WavFixture.h"

using namespace vornel;

// Drives the click parameter dialog by its widgets and compares the bars, labels, preset list and
// settings file with what should follow. Most tests build the dialog from a DeclickParams, the
// shared preset list and a store made from that list, so edits to presets can be checked both in
// the list and on disk. init() gives each test a fresh settings folder, scripted services and the
// factory presets. One test goes through the main window instead, from choosing a preset to the
// clicks found in a generated file.
class TestSetclick : public QObject {
    Q_OBJECT

    std::unique_ptr<test::SettingsFolder> dir;
    std::unique_ptr<test::ScriptedServices> ui;
    ClickPresetList presets;

    TSetClickDlg::PresetStore Store() { return StoredClickPresets(presets); }
    QStringList Listed(const TSetClickDlg& dlg) {
        QStringList names;
        for (int i = 0; i < dlg.click_types->count(); ++i) names << dlg.click_types->item(i)->text();
        return names;
    }
    // Opens the settings anew for each read, so the tests compare what was written rather than
    // what the dialog holds. The keys count from 1, and a missing key gives an empty string.
    std::string Stored(int n) {
        return OpenSettings().ReadString("Declick", "preset" + std::to_string(n), "");
    }

private slots:
    // The folder is made before the services and before a test builds a dialog, so that settings
    // are read and written inside it. Resetting presets here keeps one test's added or deleted
    // entries out of the next.
    void init() {
        dir = std::make_unique<test::SettingsFolder>();
        ui = std::make_unique<test::ScriptedServices>();
        presets = FactoryClickPresets();
    }
    // Taken down in the reverse order of init(), so the services go while the settings folder
    // still exists.
    void cleanup() {
        ui.reset();
        dir.reset();
    }

    void barsHaveTheirRangesStepsAndNames_data() {
        QTest::addColumn<QString>("bar");
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("min");
        QTest::addColumn<int>("max");
        QTest::addColumn<int>("large");
        QTest::addColumn<int>("small");
        // The numbers in a row are minimum, maximum, page step and single step, in the order of
        // the columns above. The window bar thus runs from 10 to 250 and moves by 10 or by 1.
        QTest::newRow("window") << "WindowSizeScroll"
                                << "WindowSizeText" << 10 << 250 << 10 << 1;
        QTest::newRow("width") << "WidthScroll"
                               << "WidthText" << 1 << 40 << 5 << 1;
        QTest::newRow("repair") << "RepairScroll"
                                << "RepairText" << 4 << 120 << 5 << 1;
        QTest::newRow("display") << "DisplayWidthScroll"
                                 << "DisplayWidthText" << 1 << 100 << 10 << 1;
        QTest::newRow("amplitude") << "RelAmpScroll"
                                   << "RelAmpText" << 50 << 2500 << 100 << 10;
        QTest::newRow("offset") << "OffsetScroll"
                                << "RelOffsetText" << 0 << 1000 << 50 << 5;
    }
    void barsHaveTheirRangesStepsAndNames() {
        QFETCH(QString, bar);
        QFETCH(QString, text);
        QFETCH(int, min);
        QFETCH(int, max);
        QFETCH(int, large);
        QFETCH(int, small);
        // The last argument decides whether Find is enabled: with false, as in the next test, the
        // button is disabled.
        TSetClickDlg dlg(DeclickParams(), presets, Store(), true);
        auto* scroll = dlg.findChild<QScrollBar*>(bar);
        auto* label = dlg.findChild<QLabel*>(text);
        QVERIFY(scroll && label);
        QCOMPARE(scroll->minimum(), min);
        QCOMPARE(scroll->maximum(), max);
        QCOMPARE(scroll->pageStep(), large);
        QCOMPARE(scroll->singleStep(), small);
        QVERIFY(label->alignment() & Qt::AlignRight);
        // For the window bar this asks for 1250 and the bar stops at 250. The label is compared
        // with the bar's own value, so it has to follow the clamped number and not the one asked
        // for.
        scroll->setValue(max + 1000); // clamped, and shown
        QCOMPARE(label->text(), QString::number(scroll->value()));
    }

    void opensWithTheParameters() {
        // These values already obey the coupling rules (120 is at least 3 * 9, and 25 is at least
        // 9), so opening the dialog has no reason to adjust them and they can be compared
        // unchanged.
        DeclickParams p;
        p.WindowSize = 120;
        p.ClickWidth = 9;
        p.RepairWidth = 25;
        p.ClickDisplayWidth = 70;
        p.RelAmplitude = 900;
        p.RelOffset = 35;
        p.Shape = csStep;
        p.UseBezier = false;
        p.UseAR = true;
        p.ProcessRight = false;
        TSetClickDlg dlg(p, presets, Store(), false);
        QCOMPARE(dlg.windowTitle(), QString("Click Detection/Repair Parameters"));
        // Two pixels of slack allow for the rounding of centres when a width or height is even.
        QVERIFY(
            (dlg.frameGeometry().center() - dlg.screen()->availableGeometry().center()).manhattanLength() <=
            2);
        QCOMPARE(dlg.WindowSizeText->text(), QString("120"));
        QCOMPARE(dlg.WidthText->text(), QString("9"));
        QCOMPARE(dlg.RepairText->text(), QString("25"));
        QCOMPARE(dlg.DisplayWidthText->text(), QString("70"));
        QCOMPARE(dlg.RelAmpText->text(), QString("900"));
        QCOMPARE(dlg.RelOffsetText->text(), QString("35"));
        QVERIFY(dlg.step->isChecked());
        // The two interpolation buttons show one flag: UseBezier false means that inclinterps is
        // the one checked.
        QVERIFY(!dlg.bezieroption->isChecked() && dlg.inclinterps->isChecked());
        QVERIFY(dlg.arrepair->isChecked());
        QCOMPARE(dlg.arrepair->text(), QString("Repair with AR Model"));
        QCOMPARE(dlg.model->text(), QString("Model (AR)"));
        QVERIFY(dlg.processleft->isChecked() && !dlg.processright->isChecked());
        QVERIFY(!dlg.FindBtn->isEnabled());
        QCOMPARE(dlg.FindBtn->toolTip(), QString("Save Settings & Find All Clicks"));
        QCOMPARE(dlg.click_types->count(), 9);
        QVERIFY(dlg.click_types->selectedItems().isEmpty());

        DeclickParams back;
        // Set to the opposite of what the dialog shows, so the check below fails if TakeParams
        // leaves the field alone.
        back.ProcessRight = true;
        dlg.TakeParams(back);
        QCOMPARE(back.WindowSize, p.WindowSize);
        QCOMPARE(back.RepairWidth, p.RepairWidth);
        QCOMPARE(back.ClickDisplayWidth, p.ClickDisplayWidth);
        QCOMPARE(back.Shape, p.Shape);
        QVERIFY(!back.UseBezier && !back.ProcessRight && back.UseAR);
        // The shape and the AR repair are separate choices: choosing the model shape while AR
        // repair is switched off must give csModel together with UseAR false.
        dlg.model->setChecked(true);
        dlg.arrepair->setChecked(false);
        dlg.TakeParams(back);
        // The cast matches the type of Shape, since QCOMPARE wants the same type on both sides.
        QCOMPARE(back.Shape, int16_t(csModel));
        QVERIFY(!back.UseAR);
    }

    void rulesKeepWindowAndRepairAgainstTheWidth() {
        TSetClickDlg dlg(DeclickParams(), presets, Store(), true); // 50 / 6 / 12
        // The window must hold at least three widths and the repair at least one. A width of 20
        // therefore lifts the window from 50 to 60 and the repair from 12 to 20.
        dlg.WidthScroll->setValue(20);
        QCOMPARE(dlg.WindowSizeScroll->value(), 60);
        QCOMPARE(dlg.RepairScroll->value(), 20);
        // The rule also works the other way: the bar just moved keeps its value and the width
        // gives way. A window of 30 leaves room for a width of 10, since 30 / 3 = 10.
        dlg.WindowSizeScroll->setValue(30);
        QCOMPARE(dlg.WidthScroll->value(), 10);
        // A repair of 5 is below the width of 10, so the width drops to 5. The window of 30 still
        // holds three widths and puts no further limit on it.
        dlg.RepairScroll->setValue(5);
        QCOMPARE(dlg.WidthScroll->value(), 5);
        QCOMPARE(dlg.WidthText->text(), QString("5"));
    }

    void choosingAPresetFillsTheDialogOnly() {
        DeclickParams p;
        TSetClickDlg dlg(p, presets, Store(), true);
        QCOMPARE(Listed(dlg).first(), QString("Mild LP Clicks (1)")); // sorted
        // A preset holds no interpolation choice. Switching Bezier off first shows below that
        // choosing a preset leaves that choice as the user set it.
        dlg.bezieroption->setChecked(false);
        dlg.click_typesClick("Tiny Ticks (3)");
        // The preset's window of 75 is exactly three times its width of 25, so the coupling rules
        // accept the values as they are, in whatever order the bars are set.
        QCOMPARE(dlg.WindowSizeScroll->value(), 75);
        QCOMPARE(dlg.WidthScroll->value(), 25);
        QCOMPARE(dlg.RepairScroll->value(), 30);
        QVERIFY(dlg.blip->isChecked());
        QVERIFY(!dlg.bezieroption->isChecked());
        // The caller's parameters stay as they were while the dialog is open; values are fetched
        // from it with TakeParams.
        QCOMPARE(p.WindowSize, DeclickParams().WindowSize);

        auto* item = dlg.click_types->findItems("Severe LP Clicks", Qt::MatchExactly).first();
        // An item view takes mouse events on its viewport, so the click is sent there, at the
        // centre of the item's rectangle. This covers the path from a real click, where the call
        // above went straight to the handler.
        QTest::mouseClick(dlg.click_types->viewport(), Qt::LeftButton, {},
                          dlg.click_types->visualItemRect(item).center());
        QCOMPARE(dlg.RelAmpScroll->value(), 1800);
        QVERIFY(dlg.hill->isChecked());
    }

    void theListIsSortedWithoutRegardToCaseAndTheKeysChooseToo() {
        // The fields stand in the order window, width, repair, display width, amplitude, offset,
        // shape and name, the same order as in the settings text. The lower-case name would sort
        // after "Zebra" if case counted.
        presets.push_back({120, 9, 25, 70, 900, 35, csStep, "mine"});
        // The six numbers are the minimums of the six bars, so this is the smallest preset the
        // dialog can show.
        presets.push_back({10, 1, 4, 1, 50, 0, csHill, "Zebra"});
        TSetClickDlg dlg(DeclickParams(), presets, Store(), true);
        dlg.show();
        // Rows 0 and 1 are the two "Mild LP Clicks" entries, so the slice starts at row 2, where
        // "mine" falls between "Mild" and "Model".
        QCOMPARE(Listed(dlg).mid(2, 3), QStringList({"mine", "Model (Records)", "Severe LP Clicks"}));
        QCOMPARE(Listed(dlg).last(), QString("Zebra"));

        dlg.click_types->setFocus();
        dlg.click_types->setCurrentRow(4); // Severe LP Clicks
        QCOMPARE(dlg.RelAmpScroll->value(), 1800);
        QTest::keyClick(dlg.click_types, Qt::Key_Up); // Model (Records)
        QVERIFY(dlg.model->isChecked());
        QTest::keyClick(dlg.click_types, Qt::Key_Up); // mine
        QCOMPARE(dlg.WindowSizeScroll->value(), 120);
        QCOMPARE(dlg.OffsetScroll->value(), 35);
        QVERIFY(dlg.step->isChecked());
    }

    void addingNeedsAName() {
        TSetClickDlg dlg(DeclickParams(), presets, Store(), true);
        // The name field is still blank here, so the button must answer with the message and leave
        // the nine factory presets as they are.
        dlg.addpreset->click();
        QCOMPARE(ui->LastMessage(), std::string("Please supply a name for the new preset"));
        QCOMPARE(presets.size(), size_t(9));
    }

    void addDeleteAndRestoreWriteTheList() {
        TSetClickDlg dlg(DeclickParams(), presets, Store(), true);
        // The slash is also the separator in the stored text. The name comes last there, so its
        // own slashes can stay in it without being taken for further fields.
        dlg.newname->setText("My/Record");
        dlg.RelAmpScroll->setValue(1000);
        dlg.addpreset->click();
        QVERIFY(Listed(dlg).contains("My/Record"));
        // The new preset follows the nine factory ones as number 10. It holds the values on the
        // bars: the amplitude of 1000 set above and the defaults for the rest.
        QCOMPARE(Stored(10), std::string("50/6/12/30/1000/50/1/My/Record"));

        dlg.click_types->setCurrentItem(
            dlg.click_types->findItems("Severe LP Clicks", Qt::MatchExactly).first());
        dlg.delpreset->click();
        QVERIFY(!Listed(dlg).contains("Severe LP Clicks"));
        // The stored list is numbered from 1 without a gap after a deletion, so the first key
        // holds a remaining preset.
        QCOMPARE(Stored(1), std::string("100/10/20/45/1200/50/3/Mild LP Clicks (1)"));
        // Deleting asks for no confirmation.
        QVERIFY(ui->Questions.empty());

        // Restoring puts back the missing factory preset and keeps the user's own: nine factory
        // entries and "My/Record" make ten. The restored one goes to the end of the stored list,
        // although the dialog shows it sorted.
        dlg.restorepresets->click();
        QCOMPARE(dlg.click_types->count(), 10);
        QCOMPARE(Stored(10), std::string("100/14/30/45/1800/100/3/Severe LP Clicks"));
    }

    void aPresetChosenInTheDialogIsUsedByFind() {
        // A tone with a hill-shaped click at 20000 on the left.
        const std::string wav = dir->Path() + "/tone.wav";
        test::WriteWav(
            wav, test::MakeSamples(
                     44100,
                     [](int i) {
                         // The click rises over three samples and peaks at 20001 with 12000, six
                         // times the tone's amplitude of 2000. Their sum stays below 14001 and so
                         // fits in 16 bits.
                         const int click = i == 20000 ? 6000 : i == 20001 ? 12000 : i == 20002 ? 6000 : 0;
                         return static_cast<int>(std::lround(2000 * std::sin(i * 0.0627))) + click;
                     },
                     [](int) { return 0; }));
        TMainForm form;
        QVERIFY(form.OpenWaveFile(wav));
        form.CurrentWave->SelStart = 0;
        form.CurrentWave->SelEnd = form.CurrentWave->LastSample;

        QString result;
        // Set1Click opens two modal dialogs in turn and returns after both are closed. A repeating
        // timer can answer whichever one is open, where a single shot would reach the first at
        // most.
        QTimer driver;
        connect(&driver, &QTimer::timeout, this, [&] {
            QWidget* modal = QApplication::activeModalWidget();
            if (auto* dlg = qobject_cast<TSetClickDlg*>(modal)) {
                QVERIFY(dlg->FindBtn->isEnabled());
                dlg->click_typesClick("Mild LP Clicks (2)");
                dlg->FindBtn->click();
            } else if (auto* shown = qobject_cast<TFindResultDlg*>(modal)) {
                result = shown->nclicks->text();
                shown->OKBtn->click();
            }
        });
        driver.start(0);
        form.Set1Click();
        driver.stop();

        QVERIFY(form.Clicks);
        QCOMPARE(result, QString::number(form.Clicks->Count()) + " Potential Clicks Found");
        const ClickPreset& chosen = *GetClickPreset(FactoryClickPresets(), "Mild LP Clicks (2)");
        QCOMPARE(form.WindowSize, chosen.WindowSize);
        QCOMPARE(form.ClickWidth, chosen.ClickWidth);
        QCOMPARE(form.RelAmplitude, chosen.RelAmplitude);
        QCOMPARE(form.RelOffset, chosen.RelOffset);
        QCOMPARE(form.Shape, int16_t(csHill));
        QVERIFY(!form.Clicks->Items.empty());
        // The tolerance is measured from the peak at 20001, so a find on the tone far from the
        // click would fail here.
        for (const Glitch& g : form.Clicks->Items) QVERIFY(std::abs(g.Position - 20001) <= 10);
        // These globals outlive the form. They are put back so that the search just made does not
        // change the defaults seen by later tests.
        Prog = ProgramState();
        Config = Settings();
    }

    void closingAnswers() {
        {
            TSetClickDlg dlg(DeclickParams(), presets, Store(), true);
            dlg.show();
            dlg.FindBtn->click();
            // Find closes with a result code of its own, by which the caller can tell a search
            // from a plain OK or Cancel.
            QCOMPARE(dlg.result(), TSetClickDlg::FindResult);
        }
        {
            TSetClickDlg dlg(DeclickParams(), presets, Store(), true);
            dlg.show();
            dlg.CancelBtn->click();
            QCOMPARE(dlg.result(), int(QDialog::Rejected));
        }
        TSetClickDlg dlg(DeclickParams(), presets, Store(), true);
        dlg.HelpBtn->click();
        QCOMPARE(ui->HelpTopics.back(), std::string("Click_Detection_Repair_Parameters"));
    }
};

QTEST_MAIN(TestSetclick)
#include "tst_setclick.moc"
