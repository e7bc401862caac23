// "Set Insertion Length": caption, control names, the time choice at start
// and no close icon.
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QtTest>

#include "core/dialogs/Setins.h"

using vornel::TInsertLength;

// Builds the insertion length dialog on its own, without a main window, and checks its captions,
// its initial choice and the results of its two closing buttons. The first test reads the widgets
// without showing the dialog; the second shows a new dialog for each button and clicks it.
class TestSetins : public QObject {
    Q_OBJECT
private slots:
    void controls() {
        TInsertLength dlg;
        QCOMPARE(dlg.windowTitle(), QString("Set Insertion Length"));
        QVERIFY(!(dlg.windowFlags() & Qt::WindowCloseButtonHint));
        QCOMPARE(dlg.findChild<QLineEdit*>("len"), dlg.len);
        auto* instype = dlg.findChild<QGroupBox*>("instype");
        QVERIFY(instype);
        // The trailing space belongs to the expected title, since QCOMPARE compares the strings
        // exactly.
        QCOMPARE(instype->title(), QString("Type of Insertion "));
        QCOMPARE(dlg.time->text(), QString("Time (min:sec.frac)"));
        QCOMPARE(dlg.samples->text(), QString("Exact Number of Samples"));
        QVERIFY(dlg.time->isChecked());
        QVERIFY(!dlg.samples->isChecked());
        QCOMPARE(dlg.OKBtn->text(), QString("OK"));
        QCOMPARE(dlg.CancelBtn->text(), QString("Cancel"));
        QVERIFY(dlg.HelpBtn);
    }

    void okAndCancel() {
        // A new dialog for each answer keeps the result of OK from carrying over into the check of
        // Cancel.
        for (bool ok : {true, false}) {
            TInsertLength dlg;
            dlg.show();
            (ok ? dlg.OKBtn : dlg.CancelBtn)->click();
            QCOMPARE(dlg.result(), ok ? int(QDialog::Accepted) : int(QDialog::Rejected));
        }
    }
};

QTEST_MAIN(TestSetins)
#include "tst_setins.moc"
