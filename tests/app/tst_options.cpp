// "Options": controls and their settings, the checks and limits of OK, live
// colour and shortcut changes undone by Cancel, the clash check, help topics
// and the settings file written after the dialog.
#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTabWidget>
#include <QtTest>
#include <cstdlib>

#include "app/Main.h"
#include "shell/Commands.h"
#include "shell/Editor.h"
#include "shell/Setstore.h"
#include "shell/dialogs/Options.h"
#include "support/ScriptedServices.h"
#include "support/SettingsFolder.h"
#include "support/WavFixture.h"

using namespace vornel;

namespace {

// An editor whose Options command runs the dialog with a scripted user.
class OptionsEditor : public Editor {
public:
    // What the scripted user does in the dialog. It must be set before the Options command runs,
    // because calling an empty std::function throws.
    std::function<void(TOptionsDlg&)> User;
    // The dialog is shown and not executed, so no event loop runs and User works through the
    // controls directly. User should end with OK or Cancel; if it presses neither, the result
    // stays Rejected and counts as a cancel.
    bool ShowOptionsDialog() override {
        TOptionsDlg dlg(*this, nullptr);
        dlg.show();
        User(dlg);
        return dlg.result() == QDialog::Accepted;
    }
    // Gives the stored text itself, so a test can read or change it. The path must name an
    // existing menu entry, written "Menu | Entry" with the caption's dots, because the lookup
    // result is used unchecked.
    std::string& Shortcut(const std::string& path) { return Items[*FindMenuCommand(path)].Shortcut; }
};

} // namespace

// Tests the Options dialog on two levels. Most tests build TOptionsDlg on the editor and work its
// controls directly; those about the settings file go through Options2Click, which runs the dialog
// with the scripted User and writes the file afterwards. The last two check that a real main
// window takes up the stored settings and shortcuts.
class TestOptions : public QObject {
    Q_OBJECT

    std::unique_ptr<test::SettingsFolder> dir;
    // Stands in for the message boxes: it records messages, questions and help topics, and takes
    // its replies from Answers. Replies must be filled in before the click that asks, since the
    // question is answered during that click.
    std::unique_ptr<test::ScriptedServices> ui;
    std::unique_ptr<OptionsEditor> editor;

    // The path has to match an entry exactly, because first() needs a non-empty list.
    // setCurrentItem selects the row as well as making it current, and the shortcut buttons depend
    // on the selection.
    void Select(TOptionsDlg& dlg, const char* path) {
        dlg.menuitems->setCurrentItem(dlg.menuitems->findItems(path, Qt::MatchExactly).first());
    }

private slots:
    // The settings folder and the services are in place before the editor is built. Config is
    // reset last, so each test starts from the default values.
    void init() {
        dir = std::make_unique<test::SettingsFolder>();
        ui = std::make_unique<test::ScriptedServices>();
        editor = std::make_unique<OptionsEditor>();
        Config = Settings();
    }
    // Undoes init in reverse: the editor goes first, while the services and the folder it may use
    // still exist.
    void cleanup() {
        editor.reset();
        ui.reset();
        dir.reset();
        Config = Settings();
    }

    void controlsShowTheSettings() {
        // The values have to be in place before the dialog is constructed. The test neither shows
        // it nor calls anything to load it, so the constructor alone must fill the controls.
        Config.wavdir = "/music";
        Config.beforeplay = 7;
        Config.pageoverlap = 2.5;
        Config.zoomcenter = 2;
        Config.monoplayback = true;
        editor->OptionsTab = 3;
        TOptionsDlg dlg(*editor, nullptr);
        QCOMPARE(dlg.windowTitle(), QString("Options"));
        QStringList tabs;
        for (int i = 0; i < dlg.pages->count(); ++i) tabs << dlg.pages->tabText(i);
        QCOMPARE(tabs,
                 QStringList({"Files", "Playback/Recording", "Appearance", "Colours", "Menu Shortcuts"}));
        QCOMPARE(dlg.pages->currentIndex(), 3);
        // The controls are looked up by object name, which other code can rely on as well: the
        // test of bad numbers finds its fields in the same way.
        for (const char* name :
             {"filedir",     "initialdisplay", "selectafteropen", "tempdir",       "sec_before",
              "sec_after",   "marker_offset",  "clearmarkers",    "monoplayback",  "recordrate",
              "zoomcenter",  "cursorshape",    "pagedisplay",     "detailscale",   "overlap",
              "fragment",    "showvscrolls",   "showtimescroll",  "showbuttonbar", "colourlist",
              "colourpanel", "menuitems",      "shortcut",        "ctrl",          "shift",
              "key"})
            QVERIFY2(dlg.findChild<QWidget*>(name), name);
        QCOMPARE(dlg.filedir->text(), QString("/music"));
        QCOMPARE(dlg.sec_before->text(), QString("7"));
        QCOMPARE(dlg.overlap->text(), QString("2.5"));
        QCOMPARE(dlg.fragment->text(), QString("16"));
        QCOMPARE(dlg.zoomcenter->ItemIndex(), 2);
        QCOMPARE(dlg.pagedisplay->title(), QString("Page Display "));
        QVERIFY(dlg.monoplayback->isChecked() && dlg.showbuttonbar->isChecked() &&
                !dlg.showtimescroll->isChecked());
        QCOMPARE(dlg.colourlist->count(), 14);
        QCOMPARE(dlg.colourlist->currentRow(), 0);
        QCOMPARE(dlg.colourlist->item(4)->text(), QString("Redrawn Wavform"));
        QCOMPARE(dlg.colourpanel->palette().color(QPalette::Window), QColor(Qt::white));
        // The menu list starts with no current row, unlike the colour list, so no entry can be
        // changed before the user picks one.
        QCOMPARE(dlg.menuitems->currentRow(), -1);
        QCOMPARE(dlg.menuitems->item(0)->text(), QString("File | Open WAV File..."));
        QCOMPARE(dlg.key->count(), 50);
        // No sound card function was handed to the constructor, so the button has nothing to call
        // and stays disabled.
        QVERIFY(!dlg.soundcardbtn->isEnabled());
    }

    void okTakesTheValuesWithinTheirLimits_data() {
        QTest::addColumn<QString>("overlap");
        QTest::addColumn<QString>("fragment");
        QTest::addColumn<double>("pageoverlap");
        QTest::addColumn<int>("fragmentWanted");
        // Values out of range are pulled to the nearest limit and not refused. The overlap stays
        // within 0.1 and 99, so 0 becomes 0.1 and 150 becomes 99; the fragment stays within 1 and
        // 99.
        QTest::newRow("low") << "0"
                             << "0" << 0.1 << 1;
        QTest::newRow("high") << "150"
                              << "120" << 99.0 << 99;
        // The fragment is a whole number, and a half goes to the even neighbour: 16.5 becomes 16,
        // while 17.5 in the next row becomes 18. The overlap keeps its fraction.
        QTest::newRow("half down to even") << "2.5"
                                           << "16.5" << 2.5 << 16;
        QTest::newRow("half up to even") << "1"
                                         << "17.5" << 1.0 << 18;
    }
    void okTakesTheValuesWithinTheirLimits() {
        QFETCH(QString, overlap);
        QFETCH(QString, fragment);
        QFETCH(double, pageoverlap);
        QFETCH(int, fragmentWanted);
        TOptionsDlg dlg(*editor, nullptr);
        dlg.show();
        dlg.overlap->setText(overlap);
        dlg.fragment->setText(fragment);
        dlg.filedir->setText("/wav");
        dlg.tempdir->setText("/tmp");
        dlg.detailscale->setText("2000");
        dlg.marker_offset->setText("150");
        dlg.selectafteropen->setChecked(true);
        dlg.showbuttonbar->setChecked(false);
        dlg.cursorshape->SetItemIndex(1);
        dlg.recordrate->SetItemIndex(1);
        dlg.OKBtn->click();
        QCOMPARE(dlg.result(), int(QDialog::Accepted));
        QCOMPARE(Config.pageoverlap, pageoverlap);
        QCOMPARE(Config.fragment, fragmentWanted);
        QCOMPARE(Config.wavdir, std::string("/wav"));
        QCOMPARE(Config.tmpdir, std::string("/tmp"));
        QCOMPARE(Config.detailscale, 2000);
        QCOMPARE(Config.markeroffset, 150);
        QVERIFY(Config.openselect && !Config.showbuttonbar);
        QCOMPARE(Config.redrawcursor, 1);
        QCOMPARE(Config.recordrate, 1);
    }

    void aBadNumberIsNamedAndNothingIsTaken_data() {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("message");
        QTest::addColumn<int>("tab");
        // Each row names a field, the message expected for "12x" and the index of the tab holding
        // that field. The wording depends on whether the field takes whole or real numbers.
        QTest::newRow("integer") << "detailscale"
                                 << "'12x' is not a valid integer value" << 2;
        QTest::newRow("real") << "overlap"
                              << "'12x' is not a valid floating point value" << 2;
        QTest::newRow("seconds") << "initialdisplay"
                                 << "'12x' is not a valid integer value" << 0;
        QTest::newRow("marker offset") << "marker_offset"
                                       << "'12x' is not a valid integer value" << 1;
    }
    void aBadNumberIsNamedAndNothingIsTaken() {
        QFETCH(QString, field);
        QFETCH(QString, message);
        QFETCH(int, tab);
        TOptionsDlg dlg(*editor, nullptr);
        dlg.show();
        // A valid change made next to the bad one. Config.wavdir must not take it, which shows
        // that OK reads all the numbers before it stores anything.
        dlg.filedir->setText("/changed");
        dlg.findChild<QLineEdit*>(field)->setText("12x");
        dlg.OKBtn->click();
        QCOMPARE(QString::fromStdString(ui->LastMessage()), message);
        QCOMPARE(ui->Messages.back().Kind, MsgKind::Error);
        QVERIFY(dlg.isVisible());
        // The dialog stays open and turns to the tab with the bad field, although it was opened on
        // another tab in some of the rows.
        QCOMPARE(dlg.pages->currentIndex(), tab);
        QCOMPARE(Config.wavdir, std::string());
    }

    // Browse fills the folder's box from the picker, which starts at the
    // folder typed; cancelling the picker leaves the box as it was.
    void browseButtonsFillTheFolderBoxes() {
        TOptionsDlg dlg(*editor, nullptr);
        dlg.show();
        // The two folder boxes go through the same steps, each with its own button.
        for (auto [box, button] :
             {std::pair{dlg.filedir, dlg.filedirbtn}, std::pair{dlg.tempdir, dlg.tempdirbtn}}) {
            QCOMPARE(button->text(), QString("Browse..."));
            box->setText("/start");
            QString asked;
            // Replaces the folder picker, so no system dialog opens, and notes the folder it was
            // asked to start from.
            dlg.PickFolder = [&](const QString& current, QWidget*) {
                asked = current;
                return std::optional<QString>("/chosen");
            };
            button->click();
            QCOMPARE(asked, QString("/start"));
            QCOMPARE(box->text(), QString("/chosen"));
            // An empty optional is how the picker reports a cancel.
            dlg.PickFolder = [](const QString&, QWidget*) { return std::optional<QString>(); };
            button->click();
            QCOMPARE(box->text(), QString("/chosen"));
        }
        dlg.CancelBtn->click();
    }

    void coloursChangeAtOnceAndCancelRestoresThem() {
        TOptionsDlg dlg(*editor, nullptr);
        dlg.show();
        // The number holds red in its lowest byte: 0x00336699 is red 0x99, green 0x66 and blue
        // 0x33, which is the QColor expected on the panel below.
        dlg.PickColour = [](uint32_t, QWidget*) { return std::optional<uint32_t>(0x00336699); };
        dlg.colourlist->setCurrentRow(6); // Cue Point
        dlg.changecolour->click();
        // Config already has the new colour before OK is pressed. That is why Cancel has to put
        // the old one back, as the end of this test checks.
        QCOMPARE(Config.colours[ColCue], 0x00336699u);
        QCOMPARE(dlg.colourpanel->palette().color(QPalette::Window), QColor(0x99, 0x66, 0x33));
        dlg.PickColour = [](uint32_t, QWidget*) { return std::optional<uint32_t>(); };
        dlg.colourlist->setCurrentRow(0);
        dlg.changecolour->click();
        QCOMPARE(Config.colours[ColMainBack], Settings().colours[ColMainBack]);
        dlg.CancelBtn->click();
        QCOMPARE(Config.colours[ColCue], Settings().colours[ColCue]);
    }

    void aClashingShortcutIsReportedAndCanBeBackedOut_data() {
        QTest::addColumn<int>("answer");
        QTest::addColumn<QString>("kept");
        // The answer travels as an int because a test column needs a type known to Qt's
        // meta-object system; it is cast back where it is used. Silence had no shortcut before, so
        // backing out leaves it with none.
        QTest::newRow("Yes backs out") << int(Answer::Yes) << "";
        QTest::newRow("No keeps it") << int(Answer::No) << "Ctrl+F";
    }
    void aClashingShortcutIsReportedAndCanBeBackedOut() {
        QFETCH(int, answer);
        QFETCH(QString, kept);
        TOptionsDlg dlg(*editor, nullptr);
        Select(dlg, "Edit | Silence");
        QCOMPARE(dlg.shortcut->text(), QString());
        dlg.ctrl->setChecked(true);
        dlg.key->setCurrentText("F");
        // Ctrl+F already belongs to Find All Clicks, so the click below reports the clash and then
        // asks. The new shortcut survives only if the reply is No.
        ui->Answers = {static_cast<Answer>(answer)};
        dlg.setshortcut->click();
        QCOMPARE(ui->Messages.size(), size_t(1));
        QCOMPARE(ui->Messages[0].Text,
                 std::string("Menu item \"Declicking | Find All Clicks\" has the same shortcut"));
        QCOMPARE(ui->Messages[0].Kind, MsgKind::Warning);
        QCOMPARE(ui->Questions,
                 std::vector<std::string>{"Do you wish to back out this clashing shortcut change?"});
        QCOMPARE(QString::fromStdString(editor->Shortcut("Edit | Silence")), kept);
        QCOMPARE(dlg.shortcut->text(), kept);
    }

    void shortcutsAreStoredInOrderAndRemovable() {
        TOptionsDlg dlg(*editor, nullptr);
        Select(dlg, "Edit | Silence");
        dlg.ctrl->setChecked(true);
        dlg.shift->setChecked(true);
        dlg.key->setCurrentText("J");
        dlg.setshortcut->click();
        QVERIFY(ui->Messages.empty());
        // The modifiers are written in a fixed order, Shift before Ctrl, although Ctrl was ticked
        // first.
        QCOMPARE(editor->Shortcut("Edit | Silence"), std::string("Shift+Ctrl+J"));
        dlg.key->setCurrentText("X"); // Shift+Ctrl+X belongs to Remove All Clicks
        // Backing out returns to the shortcut held just before, here Shift+Ctrl+J, and not to
        // none. The message count of 1 below also shows that J raised no clash.
        ui->Answers = {Answer::Yes};
        dlg.setshortcut->click();
        QCOMPARE(ui->Messages.size(), size_t(1));
        QCOMPARE(editor->Shortcut("Edit | Silence"), std::string("Shift+Ctrl+J"));
        Select(dlg, "File | Open WAV File...");
        QCOMPARE(dlg.shortcut->text(), QString("Ctrl+O"));
        dlg.removeshortcut->click();
        QCOMPARE(editor->Shortcut("File | Open WAV File..."), std::string());
        QCOMPARE(dlg.shortcut->text(), QString());
    }

    void onlyASelectedEntryTakesAShortcut() {
        TOptionsDlg dlg(*editor, nullptr);
        dlg.show();
        dlg.pages->setCurrentIndex(4);
        // A list given the focus has a current row that nobody selected.
        dlg.menuitems->setCurrentRow(0, QItemSelectionModel::NoUpdate);
        QCOMPARE(dlg.shortcut->text(), QString());
        dlg.ctrl->setChecked(true);
        dlg.key->setCurrentText("G");
        // The row is current but not selected, so both buttons must do nothing. Otherwise setting
        // or removing would quietly change the first entry of the list, which still has Ctrl+O.
        dlg.setshortcut->click();
        dlg.removeshortcut->click();
        QCOMPARE(editor->Shortcut("File | Open WAV File..."), std::string("Ctrl+O"));
        QVERIFY(ui->Messages.empty());

        Select(dlg, "File | Save As...");
        // Ctrl and G are still set in the controls from before. The same click now takes effect
        // because an entry is selected.
        dlg.setshortcut->click();
        QCOMPARE(editor->Shortcut("File | Save As..."), std::string("Ctrl+G"));
        QCOMPARE(dlg.shortcut->text(), QString("Ctrl+G"));
        dlg.menuitems->clearSelection();
        QCOMPARE(dlg.shortcut->text(), QString());
    }

    void helpFollowsTheTab() {
        TOptionsDlg dlg(*editor, nullptr);
        // The order follows the tabs, as the tab number is used as the index.
        const char* topics[] = {"Opt_Files_Tab", "Opt_Play_Record_Tab", "Opt_Appearance_Tab",
                                "Opt_Colours_Tab", "Opt_Menu_shortcuts_Tab"};
        for (int tab = 0; tab < 5; ++tab) {
            dlg.pages->setCurrentIndex(tab);
            dlg.HelpBtn->click();
            QCOMPARE(ui->HelpTopics.back(), std::string(topics[tab]));
        }
    }

    void theSoundcardCopyIsTakenOverOnOk() {
        // The function changes the settings it is handed and returns true to accept them. It works
        // on the dialog's own copy: Config still has 4 buffers after the click and gets 16 only
        // with OK.
        TOptionsDlg dlg(*editor, [](SoundcardSettings& s) {
            s.recplaybuffs = 16;
            s.playdevno = 2;
            s.playstopwait = false;
            return true;
        });
        dlg.show();
        QVERIFY(dlg.soundcardbtn->isEnabled());
        dlg.soundcardbtn->click();
        QCOMPARE(Config.recplaybuffs, 4);
        dlg.OKBtn->click();
        QCOMPARE(Config.recplaybuffs, 16);
        QCOMPARE(Config.playdevno, 2);
        QVERIFY(!Config.playstopwait);
    }

    void cancelRestoresAndStillWritesTheFile() {
        editor->User = [](TOptionsDlg& dlg) {
            // The colour list starts on its first row, so this changes the main background. Colour
            // and shortcut take effect at once and must be put back by Cancel, while the fragment
            // only ever reaches its text box.
            dlg.PickColour = [](uint32_t, QWidget*) { return std::optional<uint32_t>(42); };
            dlg.changecolour->click();
            // Called without a selection flag, setCurrentRow also selects the row, so the remove
            // button acts on it.
            dlg.menuitems->setCurrentRow(0);
            dlg.removeshortcut->click();
            dlg.fragment->setText("50");
            dlg.pages->setCurrentIndex(4);
            dlg.CancelBtn->click();
        };
        editor->Options2Click();
        QCOMPARE(Config.colours[ColMainBack], Settings().colours[ColMainBack]);
        QCOMPARE(editor->Shortcut("File | Open WAV File..."), std::string("Ctrl+O"));
        QCOMPARE(Config.fragment, 16);
        // The tab last shown is remembered even after Cancel, for the next time the dialog opens.
        QCOMPARE(editor->OptionsTab, 4);
        // Read back from disk to see what the command wrote after Cancel. A shortcut is stored as
        // the menu path, "~" and the keys; a colour as a decimal number, so white, 0xFFFFFF, is
        // 16777215.
        IniFile ini = OpenSettings();
        QCOMPARE(ini.ReadString("Shortcut", "sc1", ""), std::string("File | Open WAV File...~Ctrl+O"));
        QCOMPARE(ini.ReadString("Options", "fragment", ""), std::string("16"));
        QCOMPARE(ini.ReadString("Colours", "mainback", ""), std::string("16777215"));
    }

    void okWritesTheFileAndTheValuesSurviveARestart() {
        editor->User = [](TOptionsDlg& dlg) {
            dlg.monoplayback->setChecked(true);
            // OK accepts a folder that does not exist. The message about it comes from the
            // command, and the folder reads back as empty after the restart.
            dlg.tempdir->setText("/no/such/folder");
            dlg.menuitems->setCurrentRow(0);
            dlg.removeshortcut->click();
            dlg.OKBtn->click();
        };
        editor->Options2Click();
        QCOMPARE(ui->LastMessage(),
                 std::string("Invalid Temporary Directory \"/no/such/folder\" (use the Options "
                             "menu item to correct it)"));
        // Config is reset and a second editor is built, so the values checked below can have come
        // only from the file.
        Config = Settings();
        OptionsEditor again;
        again.ReadOptions();
        QVERIFY(Config.monoplayback);
        QCOMPARE(Config.tmpdir, std::string());
        // A removed shortcut has to be stored as removed; otherwise the new editor would start
        // again with Ctrl+O from the menu table.
        QCOMPARE(again.Shortcut("File | Open WAV File..."), std::string());
    }

    void theMainWindowFollowsTheStoredSettings() {
        {
            // This form is gone before the file is changed. The second one has to be built after
            // Save(), because it takes up the settings as it is constructed.
            TMainForm form;
            QVERIFY(form.windowState() & Qt::WindowMaximized); // no [Startpos] yet
            QVERIFY(!form.Panel1->isHidden());
        }
        IniFile ini = OpenSettings();
        ini.WriteString("Options", "showbuttonbar", "0");
        ini.WriteString("Shortcut", "sc1", "Declicking | Find All Clicks~Shift+Ctrl+G");
        // The last two numbers are the height and then the width: 500 and 700 give a window of
        // QSize(700, 500). The leading false means not maximized.
        WriteStartpos(ini, {false, 40, 50, 500, 700});
        QVERIFY(ini.Save());
        TMainForm form;
        QVERIFY(!(form.windowState() & Qt::WindowMaximized));
        QCOMPARE(form.size(), QSize(700, 500));
        QVERIFY(form.Panel1->isHidden());
        QCOMPARE(form.Action("FindAllClicks1")->shortcut(), QKeySequence("Shift+Ctrl+G"));
    }

    void aKeptClashIsAnsweredByTheFirstEntryInMenuOrder() {
        TMainForm form;
        QCOMPARE(form.Action("FindAllClicks1")->shortcut(), QKeySequence("Ctrl+F"));
        // Two entries now hold Ctrl+F. Qt treats a key shared by two enabled actions as ambiguous
        // and triggers neither, so only the first in menu order, in Edit, gets it; the one in
        // Declicking is left without a key.
        form.Items[*FindMenuCommand("Edit | Silence")].Shortcut = "Ctrl+F";
        form.CommandStateChanged();
        QCOMPARE(form.Action("Silence1")->shortcut(), QKeySequence("Ctrl+F"));
        QVERIFY(form.Action("FindAllClicks1")->shortcut().isEmpty());
        // Only the action loses its key. The text in Items stays, which lets the next refresh give
        // Ctrl+F back once the clash is gone.
        QCOMPARE(form.Items[*FindMenuCommand("Declicking | Find All Clicks")].Shortcut,
                 std::string("Ctrl+F"));

        form.Items[*FindMenuCommand("Edit | Silence")].Shortcut.clear(); // the clash undone
        form.CommandStateChanged();
        QVERIFY(form.Action("Silence1")->shortcut().isEmpty());
        QCOMPARE(form.Action("FindAllClicks1")->shortcut(), QKeySequence("Ctrl+F"));
    }
};

QTEST_MAIN(TestOptions)
#include "tst_options.moc"
