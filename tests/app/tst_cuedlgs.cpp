// The cue dialogs and the Existing Cue File question: captions, control
// names, defaults and what they answer, and the main window's Add Cue Point
// run through its own dialog.
#include <QApplication>
#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
#include <QtTest>

#include "app/Main.h"
#include "cues/dialogs/Cuedlg.h"
#include "cues/dialogs/Existcue.h"
#include "cues/dialogs/Gapsdlg.h"
#include "cues/dialogs/Gocue.h"
#include "support/WavFixture.h"

using namespace vornel;

class TestCueDlgs : public QObject {
    Q_OBJECT
private slots:
    // The number given to the constructor appears as the safety margin. Kind() and Margin() are
    // asked while the dialog has not even been shown, so both must read the controls at the time
    // of the call and not a value stored by OK.
    void addCuePointDefaults() {
        TAddCueDlg dlg(150);
        QCOMPARE(dlg.windowTitle(), QString("Add Cue Point"));
        QCOMPARE(dlg.cuetype->title(), QString("Cue Point Type "));
        QCOMPARE(dlg.findChild<QLineEdit*>("safety"), dlg.safety);
        QCOMPARE(dlg.safety->text(), QString("150"));
        QCOMPARE(dlg.findChild<QCheckBox*>("setstartmk"), dlg.setstartmk);
        QVERIFY(dlg.setstartmk->isChecked());
        QCOMPARE(dlg.setstartmk->text(), QString("Set Start Mark"));
        QVERIFY(dlg.newtrack->isChecked());
        QCOMPARE(dlg.newtrack->text(), QString("New Track with Safety Margin of:"));
        QCOMPARE(dlg.trackidx1->text(), QString("Track, index 1"));
        QCOMPARE(dlg.trackidx0->text(), QString("Track, index 0"));
        QCOMPARE(dlg.index->text(), QString("Index"));
        QCOMPARE(dlg.Kind(), CueKind::NewTrack);
        // Radio buttons exclude each other, so this also clears newtrack, the default checked
        // above.
        dlg.trackidx0->setChecked(true);
        QCOMPARE(dlg.Kind(), CueKind::TrackIndex0);
        dlg.safety->setText("90");
        QCOMPARE(dlg.Margin(), 90);
        QVERIFY(dlg.HelpBtn != nullptr);
    }

    void goToCuePointListsTheLines() {
        // The lines begin and end with a blank, and the list must keep both: the text is compared
        // with them further down.
        TGoCueDlg dlg({" track 2, index 1 ", " track 2, index 2 "});
        QCOMPARE(dlg.windowTitle(), QString("Go To Cue Point"));
        QCOMPARE(dlg.findChild<QListWidget*>("cuelist"), dlg.cuelist);
        QCOMPARE(dlg.cuelist->count(), 2);
        QCOMPARE(dlg.cuelist->item(1)->text(), QString(" track 2, index 2 "));
        QCOMPARE(dlg.cuelist->currentRow(), 0);
        QVERIFY(dlg.setstartmk->isChecked());
        dlg.show();
        // The signal is emitted by hand, so no mouse position is needed; the dialog is shown first
        // and must end as accepted.
        emit dlg.cuelist->itemDoubleClicked(dlg.cuelist->item(1)); // a double click acts as OK
        QCOMPARE(dlg.result(), int(QDialog::Accepted));
    }

    void existingCueFileAnswersWithItsButtons() {
        // Pairs the object name of each button with the code exec() must return for it.
        const std::pair<const char*, int> cases[] = {{"AppendBtn", TExistCueDlg::Appended},
                                                     {"OverwriteBtn", TExistCueDlg::Overwritten},
                                                     {"CancelBtn", TExistCueDlg::Cancelled}};
        for (const auto& [button, result] : cases) {
            TExistCueDlg dlg("/rec/side a.cue");
            QCOMPARE(dlg.windowTitle(), QString("Existing Cue File"));
            QCOMPARE(dlg.filename->text(), QString("/rec/side a.cue already exists"));
            QCOMPARE(dlg.AppendBtn->text(), QString("Append"));
            QCOMPARE(dlg.OverwriteBtn->text(), QString("Overwrite"));
            QCOMPARE(dlg.CancelBtn->text(), QString("Cancel"));
            // exec() blocks in an event loop of its own, so the click has to be queued beforehand
            // and runs once that loop turns. With dlg as its context the timer cannot fire after
            // the dialog is gone. The name is copied into the lambda under a new name because
            // C++17 does not let a lambda capture a structured binding directly.
            QTimer::singleShot(0, &dlg,
                               [&dlg, name = button] { dlg.findChild<QPushButton*>(name)->click(); });
            QCOMPARE(dlg.exec(), result);
        }
    }

    void findTrackGapsTakesTheLevelAndThePause() {
        // The level comes first and the pause second, so -45 fills gaplevel and 2 fills gappause.
        // The 2 is also what an empty pause field falls back to at the end.
        TTrackGapsDlg dlg(GapParams{-45, 2}, 150);
        QCOMPARE(dlg.windowTitle(), QString("Find Track Gaps"));
        QCOMPARE(dlg.findChild<QLineEdit*>("gaplevel"), dlg.gaplevel);
        QCOMPARE(dlg.findChild<QLineEdit*>("gappause"), dlg.gappause);
        QCOMPARE(dlg.gaplevel->text(), QString("-45"));
        QCOMPARE(dlg.gappause->text(), QString("2"));
        dlg.gaplevel->setText("-52.5");
        dlg.gappause->setText("0.8");
        QCOMPARE(dlg.Params().LevelDb, -52.5);
        QCOMPARE(dlg.Params().PauseSeconds, 0.8);
        dlg.gappause->setText(""); // no number: the value it began with
        QCOMPARE(dlg.Params().PauseSeconds, 2.0);
    }

    void theMainWindowAddsACueThroughItsDialog() {
        test::TempDir dir;
        test::WriteWav(dir / "side.wav", test::Ramp(200000));
        TMainForm form;
        QVERIFY(form.OpenWaveFile(dir / "side.wav"));
        form.CurrentWave->SelStart = 1000;
        // AddCue1Click() returns only after its modal dialog has closed, so the answer must be
        // queued before the call. The timer fires inside the dialog's loop and finds it as the
        // active modal window.
        QTimer::singleShot(0, [] {
            auto* dlg = qobject_cast<TAddCueDlg*>(QApplication::activeModalWidget());
            QVERIFY(dlg);
            dlg->trackidx1->setChecked(true);
            dlg->OKBtn->click();
        });
        form.AddCue1Click();
        QCOMPARE(form.CurrentWave->Cues.size(), size_t(1));
        // The cue does not land exactly on the selection start: 1000 was selected and 1176 is
        // stored, 176 samples later.
        QCOMPARE(form.CurrentWave->Cues[0].Position, 1176);
    }
};

QTEST_MAIN(TestCueDlgs)
#include "tst_cuedlgs.moc"
