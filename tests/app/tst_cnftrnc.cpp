// "Confirm Truncation": captions, control names, the bytes shown and the two answers.
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QtTest>

#include "core/dialogs/Cnftrnc.h"

using vornel::TXtraDlg;

class TestCnftrnc : public QObject {
    Q_OBJECT
private slots:
    void showsCountAndBytes() {
        TXtraDlg dlg(3, {'a', 0x01, 0xFF});
        QCOMPARE(dlg.windowTitle(), QString("Confirm Truncation"));
        QCOMPARE(dlg.findChild<QLabel*>("bytecount"), dlg.bytecount);
        QCOMPARE(dlg.bytecount->text(), QString("3"));
        QCOMPARE(dlg.findChild<QLineEdit*>("bytes"), dlg.bytes);
        // One character is shown per byte: 'a' stays, 0x01 turns into a dot and 0xFF into the
        // character U+00FF, which is added as a QChar so that the literal stays plain ASCII.
        QCOMPARE(dlg.bytes->text(), QString("a.") + QChar(0xFF));
        QCOMPARE(dlg.findChild<QLineEdit*>("hex"), dlg.hex);
        // Each byte gives two upper-case digits and a blank, the last byte too.
        QCOMPARE(dlg.hex->text(), QString("61 01 FF "));
        QVERIFY(dlg.bytes->isReadOnly() && dlg.hex->isReadOnly());

        // These labels are looked up by their text, and a missing one is named in the failure
        // message.
        QStringList labels;
        for (QLabel* l : dlg.findChildren<QLabel*>()) labels << l->text();
        for (const char* text :
             {"There are", "spurious bytes in the file, starting with: ", "(in hexadecimal):"})
            QVERIFY2(labels.contains(text), text);
    }

    void answers_data() {
        QTest::addColumn<bool>("remove");
        QTest::addColumn<int>("result");
        // The row name is also the caption that answers() expects on the button.
        QTest::newRow("Remove Them") << true << int(QDialog::Accepted);
        QTest::newRow("Leave Them") << false << int(QDialog::Rejected);
    }
    void answers() {
        QFETCH(bool, remove);
        QFETCH(int, result);
        TXtraDlg dlg(1, {'x'});
        QPushButton* button = remove ? dlg.OKBtn : dlg.CancelBtn;
        QCOMPARE(button->text(), QString(QTest::currentDataTag()));
        QVERIFY(!remove || button->isDefault());
        dlg.show();
        button->click();
        QCOMPARE(dlg.result(), result);
        // A new dialog's result is already Rejected, so for "Leave Them" this is the check that
        // shows the click had an effect.
        QVERIFY(!dlg.isVisible());
    }
};

QTEST_MAIN(TestCnftrnc)
#include "tst_cnftrnc.moc"
