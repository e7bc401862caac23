// "User Macros Setup": its controls, adding steps (with "Pick Declicking
// Preset" for the declicking searches), moving and removing them, the "Save
// Changes?" question on changing slot and on Done, storing an empty list,
// and the main window writing the macros and the buttons' hints after Done.
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>
#include <QtTest>

#include "app/Main.h"
#include "repair/Setclick.h"
#include "shell/Commands.h"
#include "shell/Setstore.h"
#include "shell/dialogs/Macro.h"
#include "shell/dialogs/Pickpre.h"
#include "support/ScriptedServices.h"
#include "support/SettingsFolder.h"

using namespace vornel;

// Drives the macro editor against an array of twelve slots that it edits by reference. Steps are
// built up in the dialog's list and reach a slot only through Store or a Yes to the save question.
// Questions are answered in advance through the scripted services, while modal dialogs are
// answered by zero timers queued before the call that opens them. The last test goes through the
// main window and reads the result back from the settings.
class TestMacroSetup : public QObject {
    Q_OBJECT

    std::unique_ptr<test::SettingsFolder> dir;
    // Supplies the answers to questions and records the questions and help topics requested, so a
    // test sets Answers before the action that asks.
    std::unique_ptr<test::ScriptedServices> ui;

    // Reads the steps from the list on screen, which can differ from the slot until the macro is
    // stored.
    static QStringList Steps(const TMacroSetup& dlg) {
        QStringList steps;
        for (int k = 0; k < dlg.funclist->count(); ++k) steps << dlg.funclist->item(k)->text();
        return steps;
    }
    // Selects a command by its exact menu path and presses Add. With no match, value(0) is a null
    // item, so nothing is selected. For a declicking search, PickNext must be called first,
    // because Add then opens a modal picker.
    static void AddOperation(TMacroSetup& dlg, const QString& path) {
        dlg.availfuncs->setCurrentItem(dlg.availfuncs->findItems(path, Qt::MatchExactly).value(0));
        dlg.AddBtn->click();
    }
    // Answers the preset picker the next Add opens.
    static void PickNext(bool selected) {
        // The zero timer runs once the picker's modal loop is going. Row 0 is expected to be
        // preselected: using it adds the preset's name to the step in brackets, while the current
        // settings leave the step plain.
        QTimer::singleShot(0, [selected] {
            auto* pick = qobject_cast<TPickPreset*>(QApplication::activeModalWidget());
            QVERIFY(pick);
            QCOMPARE(pick->windowTitle(), QString("Pick Declicking Preset"));
            QCOMPARE(pick->presetlist->currentRow(), 0);
            (selected ? pick->UseSelectedBtn : pick->UseCurrentBtn)->click();
        });
    }
    // Imitates a user's choice. Changing the index from code does not emit activated(), so the
    // signal is sent by hand.
    static void ChooseKey(TMacroSetup& dlg, int index) {
        dlg.fkeylist->setCurrentIndex(index);
        emit dlg.fkeylist->activated(index);
    }

private slots:
    // QtTest calls this before each test function, giving every test its own settings folder and
    // services.
    void init() {
        dir = std::make_unique<test::SettingsFolder>();
        ui = std::make_unique<test::ScriptedServices>();
    }
    // Releases the two in the reverse order of their creation.
    void cleanup() {
        ui.reset();
        dir.reset();
    }

    void controlsShowTheFirstSlotAndTheCommandList() {
        MacroSlots macros;
        macros[0] = MacroDefinition{"Old", {"Edit | Undo", "[Refresh Display]"}};
        TMacroSetup dlg(macros, FactoryClickPresets());
        QCOMPARE(dlg.windowTitle(), QString("User Macros Setup"));
        QCOMPARE(dlg.fkeylist->count(), 12);
        QCOMPARE(dlg.fkeylist->currentText(), QString("F1"));
        QCOMPARE(dlg.fkeylist->itemText(11), QString("F12"));
        QCOMPARE(dlg.macroname->text(), QString("Old"));
        QCOMPARE(dlg.macroname->toolTip(), QString("Optional Title for Macro"));
        QCOMPARE(Steps(dlg), (QStringList{"Edit | Undo", "[Refresh Display]"}));
        QCOMPARE(dlg.AddBtn->text(), QString("Add  >>"));
        QCOMPARE(dlg.AddRefreshBtn->text(), QString("Add Refresh >>"));
        QStringList paths;
        // The list must hold the commands in the same order in which ForEachMenuCommand visits
        // them, so it is compared row by row and not just by content.
        ForEachMenuCommand([&](const std::string& path, size_t) { paths << QString::fromStdString(path); });
        QCOMPARE(dlg.availfuncs->count(), paths.size());
        for (int k = 0; k < paths.size(); ++k) QCOMPARE(dlg.availfuncs->item(k)->text(), paths[k]);
        QVERIFY(paths.contains("File | Options..."));
        QVERIFY(paths.contains("View | Previous View"));
        // Filling the controls from a slot must not count as an edit, or leaving an untouched
        // macro would ask to save it.
        QVERIFY(!dlg.Unsaved());
        dlg.HelpBtn->click();
        QCOMPARE(ui->HelpTopics, (std::vector<std::string>{"User_Macros_Setup_Dialog"}));
    }

    void stepsAreAddedMovedAndRemoved() {
        MacroSlots macros;
        TMacroSetup dlg(macros, FactoryClickPresets());
        dlg.AddBtn->click(); // nothing chosen: nothing added
        QVERIFY(Steps(dlg).isEmpty());
        QVERIFY(!dlg.Unsaved());
        AddOperation(dlg, "Edit | Undo");
        QVERIFY(dlg.Unsaved());
        dlg.AddRefreshBtn->click();
        // Queued ahead of each declicking search, since the Add click does not return until the
        // picker is answered.
        PickNext(true);
        AddOperation(dlg, "Declicking | Find All Clicks");
        PickNext(false);
        AddOperation(dlg, "Declicking | Find and Remove All Clicks");
        QCOMPARE(Steps(dlg), (QStringList{"Edit | Undo", "[Refresh Display]",
                                          "Declicking | Find All Clicks [Severe LP Clicks]",
                                          "Declicking | Find and Remove All Clicks"}));

        // The moved step takes the selection with it. From row 3, two moves up put it at row 1,
        // and one move down puts it at row 2, behind "[Refresh Display]".
        dlg.funclist->setCurrentRow(3);
        dlg.UpBtn->click();
        dlg.UpBtn->click();
        QCOMPARE(dlg.funclist->currentRow(), 1);
        QCOMPARE(dlg.funclist->item(1)->text(), QString("Declicking | Find and Remove All Clicks"));
        dlg.DownBtn->click();
        QCOMPARE(dlg.funclist->currentRow(), 2);
        dlg.funclist->setCurrentRow(0);
        dlg.UpBtn->click(); // already first
        QCOMPARE(dlg.funclist->item(0)->text(), QString("Edit | Undo"));

        // Removing the last of four steps selects the new last row, 2. Removing the first leaves
        // row 0 selected, now holding the step that followed it.
        dlg.funclist->setCurrentRow(3);
        dlg.RemoveBtn->click();
        QCOMPARE(dlg.funclist->currentRow(), 2); // the new last step
        dlg.funclist->setCurrentRow(0);
        dlg.RemoveBtn->click();
        QCOMPARE(dlg.funclist->currentRow(), 0);
        QCOMPARE(Steps(dlg), (QStringList{"[Refresh Display]", "Declicking | Find and Remove All Clicks"}));
        dlg.macroname->clear();
        QTest::keyClicks(dlg.macroname, "Clean");
        // Store writes the name and both remaining steps into the first slot of the caller's array
        // and clears the unsaved mark.
        dlg.StoreBtn->click();
        QVERIFY(!dlg.Unsaved());
        QVERIFY(macros[0]);
        QCOMPARE(macros[0]->Name, std::string("Clean"));
        QCOMPARE(static_cast<int>(macros[0]->Steps.size()), 2);
    }

    // Takes the save question through Cancel, Yes and No. Cancel stays on the slot being edited,
    // Yes stores it before moving on, and No moves on without storing.
    void changingTheKeyOrLeavingAsksAboutUnsavedChanges() {
        MacroSlots macros;
        macros[1] = MacroDefinition{"Two", {"Edit | Redo"}};
        TMacroSetup dlg(macros, FactoryClickPresets());
        AddOperation(dlg, "Edit | Undo");

        ui->Answers = {Answer::Cancel};
        ChooseKey(dlg, 1);
        QCOMPARE(dlg.fkeylist->currentIndex(), 0); // back to the slot being edited
        QCOMPARE(Steps(dlg), QStringList{"Edit | Undo"});
        QCOMPARE(ui->Questions, (std::vector<std::string>{"Save Changes?"}));

        ui->Answers = {Answer::Yes};
        // The edit belongs to the slot being left, so Yes fills slot 0 even though the box already
        // shows index 1. Only then is "Two" loaded.
        ChooseKey(dlg, 1);
        QVERIFY(macros[0]);
        QCOMPARE(macros[0]->Steps, (std::vector<std::string>{"Edit | Undo"}));
        QCOMPARE(dlg.macroname->text(), QString("Two"));
        QCOMPARE(Steps(dlg), QStringList{"Edit | Redo"});

        // An empty list stored into a slot with a macro deletes it.
        dlg.funclist->setCurrentRow(0);
        dlg.RemoveBtn->click();
        dlg.StoreBtn->click();
        QVERIFY(!macros[1]);

        AddOperation(dlg, "View | Zoom In");
        ui->Answers = {Answer::No};
        ChooseKey(dlg, 2);
        QVERIFY(!macros[1]); // the change was dropped
        QVERIFY(Steps(dlg).isEmpty());

        AddOperation(dlg, "View | Zoom Out");
        ui->Answers = {Answer::Cancel};
        // The dialog has to be shown first, as the checks below tell by its visibility whether
        // Done closed it.
        dlg.show();
        dlg.DoneBtn->click();
        QVERIFY(dlg.isVisible()); // Cancel keeps the dialog open
        ui->Answers = {Answer::Yes};
        // Yes stores the pending step into slot 2 before the dialog closes with Accepted.
        dlg.DoneBtn->click();
        QVERIFY(!dlg.isVisible());
        QCOMPARE(dlg.result(), static_cast<int>(QDialog::Accepted));
        QVERIFY(macros[2]);
    }

    void doneWritesTheMacrosAndTheButtonsTakeTheirHints() {
        TMainForm form;
        QCOMPARE(form.Button("MacroButton4")->toolTip(), QString("Execute Macro 4"));
        // Queued first because Macros1Click blocks until the setup dialog closes.
        QTimer::singleShot(0, [] {
            auto* dlg = qobject_cast<TMacroSetup*>(QApplication::activeModalWidget());
            QVERIFY(dlg);
            // Slots count from 0 but buttons and settings keys from 1: index 3 is MacroButton4 and
            // the "macro4" entries.
            ChooseKey(*dlg, 3);
            AddOperation(*dlg, "Edit | Undo");
            QTest::keyClicks(dlg->macroname, "Four");
            dlg->StoreBtn->click(); // nothing unsaved: Done asks nothing
            dlg->DoneBtn->click();
        });
        form.Macros1Click();
        QCOMPARE(form.Button("MacroButton4")->toolTip(), QString("Four"));
        // Opened afresh after Done to show that the macro was written out. Steps are numbered from
        // 1, so "macro4.1" is the first.
        const IniFile ini = OpenSettings();
        QCOMPARE(ini.Value("Macros", "macro4.nm").value_or(""), std::string("Four"));
        QCOMPARE(ini.Value("Macros", "macro4.1").value_or(""), std::string("Edit | Undo"));
        // Brings the buttons' enabled state up to date: the filled slot 4 can be run, the empty
        // slot 5 cannot.
        form.UpdateCommandState();
        QVERIFY(form.Button("MacroButton4")->isEnabled());
        QVERIFY(!form.Button("MacroButton5")->isEnabled());
    }
};

QTEST_MAIN(TestMacroSetup)
#include "tst_macrosetup.moc"
