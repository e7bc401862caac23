// "Find Clicks Result" and "Goto Click": captions, control names and answers.
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QtTest>

#include "app/Main.h"
#include "repair/dialogs/Fndrslt.h"
#include "repair/dialogs/Goclick.h"
#include "support/SettingsFolder.h"
#include "support/WavFixture.h"

using vornel::TFindResultDlg;
using vornel::TGotoClkDlg;
using vornel::TMainForm;

// Tests the two small click dialogs first alone and then through the main window. Alone, a dialog
// is shown without its own event loop, a button is clicked and the result code read directly.
// Through the window, the call blocks in a modal dialog, so a zero timer set beforehand finds the
// active dialog and answers it.
class TestFndrslt : public QObject {
    Q_OBJECT
private slots:
    void showsTheCount() {
        TFindResultDlg dlg(17);
        QCOMPARE(dlg.windowTitle(), QString("Find Clicks Result"));
        QCOMPARE(dlg.findChild<QLabel*>("nclicks"), dlg.nclicks);
        QCOMPARE(dlg.nclicks->text(), QString("17 Potential Clicks Found"));
        QCOMPARE(dlg.findChild<QPushButton*>("OKBtn"), dlg.OKBtn);
        QCOMPARE(dlg.findChild<QPushButton*>("RemoveBtn"), dlg.RemoveBtn);
        QCOMPARE(dlg.RemoveBtn->text(), QString("&Remove"));
        // As the default button, OK is what Enter presses, so removal needs a deliberate choice.
        QVERIFY(dlg.OKBtn->isDefault());
    }

    // Each row names a button and the dialog code it must leave. Remove has its own code, so a
    // caller can tell it from a plain OK.
    void answers_data() {
        QTest::addColumn<int>("count");
        QTest::addColumn<bool>("remove");
        QTest::addColumn<int>("result");
        QTest::newRow("OK") << 3 << false << int(QDialog::Accepted);
        QTest::newRow("Remove") << 3 << true << TFindResultDlg::RemoveResult;
    }
    // Runs once per row. The QFETCH names and types must match the columns added in
    // answers_data().
    void answers() {
        QFETCH(int, count);
        QFETCH(bool, remove);
        QFETCH(int, result);
        TFindResultDlg dlg(count);
        dlg.show();
        (remove ? dlg.RemoveBtn : dlg.OKBtn)->click();
        QCOMPARE(dlg.result(), result);
        QVERIFY(!dlg.isVisible());
    }

    // With a count of zero the text is still shown, but Remove is disabled.
    void removeNeedsClicks() {
        TFindResultDlg dlg(0);
        QCOMPARE(dlg.nclicks->text(), QString("0 Potential Clicks Found"));
        QVERIFY(!dlg.RemoveBtn->isEnabled());
    }

    void gotoClickTakesANumber() {
        TGotoClkDlg dlg;
        QCOMPARE(dlg.windowTitle(), QString("Goto Click"));
        QCOMPARE(dlg.findChild<QLineEdit*>("clickno"), dlg.clickno);
        QStringList labels;
        for (QLabel* l : dlg.findChildren<QLabel*>()) labels << l->text();
        QVERIFY(labels.contains("Click Number:"));
        dlg.show();
        QTest::keyClicks(dlg.clickno, "12");
        dlg.OKBtn->click();
        QCOMPARE(dlg.result(), int(QDialog::Accepted));
        QCOMPARE(dlg.clickno->text(), QString("12"));
        // A fresh dialog is used because the first one already holds an accepted result.
        TGotoClkDlg cancelled;
        cancelled.show();
        cancelled.CancelBtn->click();
        QCOMPARE(cancelled.result(), int(QDialog::Rejected));
    }

    // The main window shows the dialogs for the editor and hands back the answers.
    void mainWindowAsks() {
        // Declared before the form so that it is destroyed after it.
        const vornel::test::SettingsFolder settings;
        TMainForm form;
        // The timer fires inside the modal loop that ShowFindResult starts. Pressing Remove makes
        // that call return true.
        QTimer::singleShot(0, [] {
            auto* dialog = qobject_cast<TFindResultDlg*>(QApplication::activeModalWidget());
            QVERIFY(dialog);
            QCOMPARE(dialog->nclicks->text(), QString("5 Potential Clicks Found"));
            dialog->RemoveBtn->click();
        });
        QVERIFY(form.ShowFindResult(5));
        QTimer::singleShot(0, [] {
            auto* dialog = qobject_cast<TGotoClkDlg*>(QApplication::activeModalWidget());
            QVERIFY(dialog);
            dialog->clickno->setText("7");
            dialog->OKBtn->click();
        });
        // The answer comes back as the text typed, not as a number, so turning it into one is left
        // to the caller.
        QCOMPARE(form.AskClickNumber(), std::optional<std::string>("7"));
        form.SetClickCountLabel("#Clicks Found: 2");
        QCOMPARE(form.clicklabel->text(), QString("#Clicks Found: 2"));
    }
};

QTEST_MAIN(TestFndrslt)
#include "tst_fndrslt.moc"
