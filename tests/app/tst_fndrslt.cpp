// "Find Clicks Result" and "Goto Click": captions, control names and answers.
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QtTest>

#include "repair/dialogs/Fndrslt.h"
#include "repair/dialogs/Goclick.h"

using vornel::TFindResultDlg;
using vornel::TGotoClkDlg;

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
        QVERIFY(dlg.OKBtn->isDefault());
    }

    void answers_data() {
        QTest::addColumn<int>("count");
        QTest::addColumn<bool>("remove");
        QTest::addColumn<int>("result");
        QTest::newRow("OK") << 3 << false << int(QDialog::Accepted);
        QTest::newRow("Remove") << 3 << true << TFindResultDlg::RemoveResult;
    }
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
        TGotoClkDlg cancelled;
        cancelled.show();
        cancelled.CancelBtn->click();
        QCOMPARE(cancelled.result(), int(QDialog::Rejected));
    }
};

QTEST_MAIN(TestFndrslt)
#include "tst_fndrslt.moc"
