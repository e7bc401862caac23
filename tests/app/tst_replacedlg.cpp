// "Select Replacement Data": captions, control names, the start filled in,
// the region chosen at first, and what the main window's hook hands back.
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
#include <QtTest>

#include "app/Main.h"
#include "repair/dialogs/Replacedlg.h"
#include "support/ScriptedServices.h"

using namespace vornel;

// Opens the replacement dialog directly to check its starting state, then drives it through the
// main window to check what a caller receives. The first test builds the dialog with a start
// sample and works its widgets under scripted services, which record the help topic asked for. The
// second queues an answer on the event loop before it calls AskReplacement, because that call does
// not return until the dialog is closed.
class TestReplaceDlg : public QObject {
    Q_OBJECT
private slots:
    void controlsAtTheStart() {
        test::ScriptedServices ui;
        TReplaceDlg dlg(1234);
        dlg.show();
        QCOMPARE(dlg.windowTitle(), QString("Select Replacement Data"));
        QCOMPARE(dlg.findChild<QLineEdit*>("startat"), dlg.startat);
        QCOMPARE(dlg.startat->text(), QString("1234"));
        QCOMPARE(dlg.focusWidget(), dlg.startat);
        QCOMPARE(dlg.findChild<QRadioButton*>("rep_region"), dlg.rep_region);
        QCOMPARE(dlg.rep_region->text(), QString("Replace Selected Region"));
        QVERIFY(dlg.rep_region->isChecked());
        QCOMPARE(dlg.rep_nsamps->text(), QString("Replace No. of Samples:"));
        QCOMPARE(dlg.findChild<QLineEdit*>("length"), dlg.length);
        QVERIFY(dlg.length->text().isEmpty());
        QStringList labels;
        for (QLabel* l : dlg.findChildren<QLabel*>()) labels << l->text();
        QVERIFY(labels.contains("Start at Sample:"));
        QVERIFY(dlg.OKBtn->isDefault());
        dlg.HelpBtn->click();
        QCOMPARE(ui.HelpTopics, std::vector<std::string>{"Select_Replacement_Data"});
        QTest::keyClicks(dlg.length, "50"); // typing a count chooses it
        QVERIFY(dlg.rep_nsamps->isChecked());
    }

    void theMainWindowHandsBackWhatWasTyped() {
        TMainForm form(std::vector<std::string>{});
        const auto answer = [](std::function<void(TReplaceDlg*)> fill) {
            // A zero timer waits for the event loop, which next runs inside the modal dialog
            // opened by AskReplacement. By then activeModalWidget() is that dialog, so the answer
            // must be queued before the call.
            QTimer::singleShot(0, [fill] {
                auto* dlg = qobject_cast<TReplaceDlg*>(QApplication::activeModalWidget());
                QVERIFY(dlg);
                fill(dlg);
            });
        };
        answer([](TReplaceDlg* d) {
            d->startat->setText("77");
            d->rep_nsamps->setChecked(true);
            // This is no number, yet it comes back unchanged below: AskReplacement hands over the
            // text as typed and leaves parsing to its caller.
            d->length->setText("x9");
            d->OKBtn->click();
        });
        const auto typed = form.AskReplacement(10);
        QVERIFY(typed);
        QCOMPARE(typed->StartAt, std::string("77"));
        QVERIFY(!typed->Region);
        QCOMPARE(typed->Length, std::string("x9"));
        // Cancel gives an empty result, so a caller has to test the result before reading its
        // fields.
        answer([](TReplaceDlg* d) { d->CancelBtn->click(); });
        QVERIFY(!form.AskReplacement(10));
    }
};

QTEST_MAIN(TestReplaceDlg)
#include "tst_replacedlg.moc"
