// "Select and Configure Soundcard(s)": only suitable devices are listed, the
// stored devices and numbers are preselected, an empty kind is disabled with
// its message, and OK reads back what the controls say.
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QtTest>

#include "audio/ListedDevices.h"
#include "audio/NullDevice.h"
#include "audio/dialogs/Pickdevs.h"
#include "support/ScriptedServices.h"

using namespace vornel;
using vornel::test::ListedDevices;

namespace {

// The unsuitable device comes first in both kinds, so a row in the dialog's lists differs from the
// device number. Line In is row 0 but device 1, and Headphones is row 1 but device 2. A dialog
// that stored the row as the number would fail the tests below, so keep this order.
ListedDevices Cards() {
    ListedDevices d;
    d.Ins = {{"USB Mic (48 kHz only)", Format48S16}, {"Line In", Format4S16}};
    // Headphones carry both formats, which checks that an extra format does not keep a device off
    // the list.
    d.Outs = {{"HDMI (48 kHz only)", Format48S16},
              {"Speakers", Format4S16},
              {"Headphones", Format4S16 | Format48S16}};
    return d;
}

// Collects the texts in row order, so comparing the result checks order and count as well as
// wording.
QStringList Entries(const QComboBox* box) {
    QStringList items;
    for (int i = 0; i < box->count(); ++i) items << box->itemText(i);
    return items;
}

} // namespace

class TestPickCards : public QObject {
    Q_OBJECT
private slots:
    void controlsHaveTheirNamesAndCaptions() {
        ListedDevices cards = Cards();
        TPickCards dlg({}, cards);
        QCOMPARE(dlg.windowTitle(), QString("Select and Configure Soundcard(s)"));
        // Comparing the pointer found by object name with the member passes only if the widget
        // carries that name and sits in the dialog's widget tree.
        QCOMPARE(dlg.findChild<QComboBox*>("recdevs"), dlg.recdevs);
        QCOMPARE(dlg.findChild<QComboBox*>("playdevs"), dlg.playdevs);
        QCOMPARE(dlg.findChild<QComboBox*>("nbuffs"), dlg.nbuffs);
        QCOMPARE(dlg.findChild<QComboBox*>("buffspersec"), dlg.buffspersec);
        const std::vector<std::pair<QCheckBox*, const char*>> boxes = {
            {dlg.playendreset, "playendreset"},       {dlg.playendrelease, "playendrelease"},
            {dlg.playendwait, "playendwait"},         {dlg.playstopreset, "playstopreset"},
            {dlg.playstoprelease, "playstoprelease"}, {dlg.playstopwait, "playstopwait"},
        };
        for (auto [box, name] : boxes) QCOMPARE(dlg.findChild<QCheckBox*>(name), box);
        QCOMPARE(dlg.playendreset->text(), QString("Reset Soundcard"));
        QCOMPARE(dlg.playstoprelease->text(), QString("Release Buffers"));
        QCOMPARE(dlg.playstopwait->text(), QString("Wait Before Release"));
        QStringList groups, labels;
        for (QGroupBox* g : dlg.findChildren<QGroupBox*>()) groups << g->title();
        // The trailing space belongs to the title: contains() compares whole strings, so a trimmed
        // title would not match.
        QVERIFY(groups.contains("Special Actions on Playback End "));
        QVERIFY(groups.contains("Special Actions on Playback Stop "));
        for (QLabel* l : dlg.findChildren<QLabel*>()) labels << l->text();
        for (const char* text :
             {"Recording Devices:", "Playback Devices:", "Number of Buffers:", "Buffers per Second:"})
            QVERIFY2(labels.contains(text), text);
        // The later tests depend on these choices: 8 buffers and 20 per second can be preselected,
        // while 7 per second cannot.
        QCOMPARE(Entries(dlg.nbuffs), (QStringList{"2", "4", "8", "16"}));
        QCOMPARE(Entries(dlg.buffspersec), (QStringList{"1", "2", "5", "10", "20"}));
        QCOMPARE(dlg.BitBtn1->text(), QString("OK"));
        QCOMPARE(dlg.BitBtn2->text(), QString("Cancel"));
        QCOMPARE(dlg.BitBtn3->text(), QString("Help"));
    }

    void listsOnlySuitableDevicesAndSelectsTheStoredOnes() {
        ListedDevices cards = Cards();
        SoundcardSettings stored;
        // These are device numbers, not rows. Playback device 2 must show as the second entry,
        // Headphones, because device 0 is not listed.
        stored.recdevno = 1;
        stored.playdevno = 2;
        stored.recplaybuffs = 8;
        stored.recplaybps = 20;
        stored.playendreset = true;
        stored.playstopwait = false;
        TPickCards dlg(stored, cards);
        QCOMPARE(Entries(dlg.recdevs), QStringList{"Line In"});
        QCOMPARE(Entries(dlg.playdevs), (QStringList{"Speakers", "Headphones"}));
        QCOMPARE(dlg.playdevs->currentText(), QString("Headphones"));
        QCOMPARE(dlg.nbuffs->currentText(), QString("8"));
        QCOMPARE(dlg.buffspersec->currentText(), QString("20"));
        QVERIFY(dlg.playendreset->isChecked() && !dlg.playstopwait->isChecked());
        // These two flags were not set above, so they show the defaults of SoundcardSettings.
        QVERIFY(dlg.playendrelease->isChecked() && dlg.playendwait->isChecked());

        // No control was touched, so each value must survive the way from number to row and back.
        const SoundcardSettings back = dlg.Values(stored);
        QCOMPARE(back.recdevno, 1);
        QCOMPARE(back.playdevno, 2);
        QCOMPARE(back.recplaybuffs, 8);
        QCOMPARE(back.recplaybps, 20);
        QVERIFY(back.playendreset && !back.playstopwait);
    }

    // A stored device that does not suit gives way to the first that does.
    void anUnsuitableStoredDeviceGivesWayToTheFirstSuitable() {
        ListedDevices cards = Cards();
        SoundcardSettings stored;
        // Device 0 is the unsuitable one in both kinds, so neither stored number has a row to
        // select.
        stored.recdevno = 0;
        stored.playdevno = 0;
        TPickCards dlg(stored, cards);
        QCOMPARE(dlg.recdevs->currentText(), QString("Line In"));
        QCOMPARE(dlg.playdevs->currentText(), QString("Speakers"));
        // Only the playback row is changed. Row 1 reads back as device 2, while the untouched
        // recording list reads back as 1, the device it fell back to, and not the stored 0.
        dlg.playdevs->setCurrentIndex(1);
        const SoundcardSettings back = dlg.Values(stored);
        QCOMPARE(back.recdevno, 1);
        QCOMPARE(back.playdevno, 2);
    }

    void noSuitableDeviceDisablesTheListAndKeepsTheNumber() {
        NullDevice none;
        SoundcardSettings stored;
        stored.recdevno = 3;
        stored.playdevno = 5;
        stored.recplaybps = 7; // not offered: nothing is selected and the number stays
        TPickCards dlg(stored, none);
        QVERIFY(!dlg.recdevs->isEnabled() && !dlg.playdevs->isEnabled());
        // The message is the current text of the disabled list. Reading it back as a device would
        // overwrite the stored 3 and 5, so those numbers have to come from the settings passed to
        // Values.
        QCOMPARE(dlg.recdevs->currentText(), QString("No Suitable Recording Devices"));
        QCOMPARE(dlg.playdevs->currentText(), QString("No Suitable Playback Devices"));
        QCOMPARE(dlg.buffspersec->currentIndex(), -1);
        const SoundcardSettings back = dlg.Values(stored);
        QCOMPARE(back.recdevno, 3);
        QCOMPARE(back.playdevno, 5);
        QCOMPARE(back.recplaybps, 7);
    }

    void okAcceptsCancelRejectsHelpOpensItsTopic() {
        // Records the requested help topic, so it has to exist before the Help button is clicked.
        test::ScriptedServices ui;
        ListedDevices cards = Cards();
        for (bool ok : {true, false}) {
            TPickCards dlg({}, cards);
            // The dialog is shown rather than run with exec(), so click() returns here and the
            // result can be read at once.
            dlg.show();
            (ok ? dlg.BitBtn1 : dlg.BitBtn2)->click();
            QCOMPARE(dlg.result(), ok ? int(QDialog::Accepted) : int(QDialog::Rejected));
        }
        TPickCards dlg({}, cards);
        dlg.BitBtn3->click();
        QCOMPARE(ui.HelpTopics, std::vector<std::string>{"Configure_Soundcard"});
    }
};

QTEST_MAIN(TestPickCards)
#include "tst_pickcards.moc"
