// The main window on the offscreen platform: menus and buttons built from the
// command table, their states after the idle refresh, the status panel's
// progress display, the services' filters, help and the About box.
#include <QAbstractEventDispatcher>
#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
#include <QFileDialog>
#include <QLabel>
#include <QLayout>
#include <QMenuBar>
#include <QMessageBox>
#include <QMimeData>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>
#include <QTextBrowser>
#include <QTimer>
#include <QToolButton>
#include <QUrl>

#include "app/ButtonPictures.h"
#include "app/HelpWindow.h"
#include "app/Main.h"
#include "app/QtServices.h"
#include "app/Shortcuts.h"
#include "core/Globals.h"
#include "core/Settings.h"
#include "shell/Commands.h"
#include "support/SettingsFolder.h"
#include "support/WavFixture.h"

using namespace vornel;

// Drives a real main window through its actions, buttons, drops and dialogs, and compares what it
// shows with the command tables, the global Prog and Config state and the settings file. Modal
// boxes block the call that opens them, so a test first queues a zero-delay timer that will answer
// the box and only then makes the call; what the box showed is kept in members or locals and
// checked once the call has returned. Menu and button states follow a refresh, which tests force
// with Idle or CommandStateChanged because they seldom return to the event loop. Each test gets
// its own settings folder, and cleanup puts the globals back to their defaults.
class TestMainForm : public QObject {
    Q_OBJECT

private:
    // Runs the idle handler as the event loop does before it waits.
    static void Idle() { emit QAbstractEventDispatcher::instance()->aboutToBlock(); }
    // Answers the next modal box with `button` and records its caption and text.
    void AnswerNextBox(QMessageBox::StandardButton button) {
        // The timer fires inside the box's own event loop, so this has to be called before the
        // code that opens the box. One call answers one box. If no message box is active when it
        // fires, nothing is recorded and the fields below keep their earlier values.
        QTimer::singleShot(0, this, [this, button] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (!box) return;
            boxTitle = box->windowTitle();
            boxText = box->text();
            boxIcon = box->icon();
            boxDefault = box->standardButton(box->defaultButton());
            // The click comes last because it ends the box's loop, after which the box may no
            // longer exist. The box must offer the button asked for, since button() returns null
            // for one it lacks.
            box->button(button)->click();
        });
    }
    // The forms are locals of the test functions, so they are destroyed before cleanup removes the
    // folder their settings live in.
    std::unique_ptr<test::SettingsFolder> settings;
    // One test object serves all the slots and init does not clear these fields, so a text from an
    // earlier box stays here. A test that wants to see that no box came up has to clear boxText
    // first.
    QString boxTitle, boxText;
    QMessageBox::Icon boxIcon = QMessageBox::NoIcon;
    QMessageBox::StandardButton boxDefault = QMessageBox::NoButton;

private slots:
    // Each test starts from a fresh settings file.
    void init() { settings = std::make_unique<test::SettingsFolder>(); }
    // This runs after a failed test too, because a failing check just returns from the test
    // function. A SaveEnabled left true by one test therefore does not bring up the save question
    // in the next.
    void cleanup() {
        Prog = ProgramState();
        Config = Settings();
        settings.reset();
    }

    // With no device to play on, the buttons that play say so in their hints
    // and the status line says it too; with one, the hints are plain.
    void noPlaybackDeviceIsSaid() {
        TMainForm form;
        test::TempDir dir;
        test::WriteWav(dir / "a.wav", test::Ramp(1000));
        form.resize(800, 500);
        form.show();
        // A repaint does nothing on a hidden widget, so the window must be on screen before the
        // loop below repaints the display and reads the status line.
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        QVERIFY(form.OpenWaveFile(dir / "a.wav"));
        for (bool device : {false, true}) {
            // The flag is set by hand so that the result does not depend on the sound hardware of
            // the machine. The checks follow without a return to the event loop, so the refresh
            // and the repaint have to be called here directly.
            form.HavePlayDevice = device;
            form.CommandStateChanged();
            form.DisplayWidget()->repaint();
            const QString hint = form.Button("PlaySelectionBtn")->toolTip();
            QCOMPARE(hint, device ? QString("Play Selected Samples")
                                  : QString("Play Selected Samples (No playback device)"));
            QCOMPARE(form.Button("OpenBtn")->toolTip(), QString("Open WAV File"));
            // The status line must carry the notice exactly when there is no device, so both
            // passes are checked by one comparison: the first wants true, the second false.
            // OpenBtn above does not play and keeps its plain hint in both.
            QCOMPARE(form.pagesamples->text().endsWith("No playback device"), !device);
        }
    }

    // A WAV file dropped on the window opens through the save question;
    // anything else is not taken.
    void aDroppedWavFileOpens() {
        TMainForm form;
        form.show();
        test::TempDir dir;
        test::WriteWav(dir / "a.wav", test::Ramp(100));
        test::WriteWav(dir / "b.wav", test::Ramp(200));
        // Sends the events in the order a window system does: the enter first, and the drop only
        // if the enter was accepted. The result is true only when both were accepted.
        auto drop = [&](const std::string& path) {
            QMimeData data;
            data.setUrls({QUrl::fromLocalFile(QString::fromStdString(path))});
            QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
            QApplication::sendEvent(&form, &enter);
            if (!enter.isAccepted()) return false;
            QDropEvent dropped(QPointF(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
            QApplication::sendEvent(&form, &dropped);
            return dropped.isAccepted();
        };
        // A refused drop must also leave the window without a document, which the next line checks
        // before a real WAV file is dropped.
        QVERIFY(!drop(dir / "notes.txt"));
        QVERIFY(!form.HasDocument());
        QVERIFY(drop(dir / "a.wav"));
        QVERIFY(form.HasDocument());
        QCOMPARE(form.CurrentWave->FileName, dir / "a.wav");
        Prog.SaveEnabled = true; // an edit not saved: the question comes first
        AnswerNextBox(QMessageBox::Cancel);
        // The result of this drop is not looked at; what counts is that Cancel keeps a.wav as the
        // current file.
        drop(dir / "b.wav");
        QCOMPARE(boxText, QString::fromStdString("Save updates to " + (dir / "a.wav") + "?"));
        QCOMPARE(form.CurrentWave->FileName, dir / "a.wav");
        // No lets the open go on without saving, so b.wav takes the place of a.wav although
        // SaveEnabled was still set.
        AnswerNextBox(QMessageBox::No);
        QVERIFY(drop(dir / "b.wav"));
        QCOMPARE(form.CurrentWave->FileName, dir / "b.wav");
    }

    void menusFollowTheTable() {
        TMainForm form;
        const QList<QAction*> tops = form.menuBar()->actions();
        const QStringList titles = {"&File",     "&Edit",       "&Markers",       "&Blocks",     "&View",
                                    "&Position", "&Declicking", "&Other Effects", "&Cue Points", "&Help"};
        QCOMPARE(tops.size(), titles.size());
        for (int m = 0; m < titles.size(); ++m) QCOMPARE(tops[m]->text(), titles[m]);

        // Lays the menus end to end in title order, so that entry i of the window stands against
        // row i of MenuTable. Recent files would add entries to the File menu and break the match;
        // the fresh settings folder keeps them out. The sizes are compared first because the loop
        // indexes the table with i.
        std::vector<QAction*> entries;
        for (int m = 0; m < titles.size(); ++m)
            for (QAction* a : form.Menu(m)->actions()) entries.push_back(a);
        QCOMPARE(entries.size(), MenuTable().size());
        for (size_t i = 0; i < entries.size(); ++i) {
            const MenuEntry& e = MenuTable()[i];
            QCOMPARE(entries[i]->isSeparator(), e.Separator());
            // For a separator only its being one is compared; names, captions and ticks are
            // checked for the real entries.
            if (e.Separator()) continue;
            QCOMPARE(entries[i]->objectName(), QString(e.Name));
            QCOMPARE(entries[i]->text(), QString(e.Caption));
            QCOMPARE(entries[i]->isCheckable(), e.Checks != Check::None);
        }
        // Samples of the kinds of shortcut: one modifier, two modifiers, a plain page key and a
        // plain arrow key. An entry without a shortcut must end up with an empty sequence.
        QCOMPARE(form.Action("Open1")->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_O));
        QCOMPARE(form.Action("RemoveAllClicks1")->shortcut(), QKeySequence(Qt::SHIFT | Qt::CTRL | Qt::Key_X));
        QCOMPARE(form.Action("NextPage1")->shortcut(), QKeySequence(Qt::Key_PageDown));
        QCOMPARE(form.Action("Undo1")->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_Delete));
        QCOMPARE(form.Action("ZoomIn1")->shortcut(), QKeySequence(Qt::Key_Down));
        QVERIFY(form.Action("SaveAs1")->shortcut().isEmpty());
        QVERIFY(form.Action("PlayLeft")->isChecked());
        QVERIFY(!form.Action("FrameOpt")->isChecked());
    }

    void shortcutTextsBecomeKeySequences() {
        QCOMPARE(ShortcutKeys("Shift+Ctrl+Left"), QKeySequence(Qt::SHIFT | Qt::CTRL | Qt::Key_Left));
        QCOMPARE(ShortcutKeys("Alt+F4"), QKeySequence(Qt::ALT | Qt::Key_F4));
        QCOMPARE(ShortcutKeys("PgUp"), QKeySequence(Qt::Key_PageUp));
        QCOMPARE(ShortcutKeys("BkSp"), QKeySequence(Qt::Key_Backspace));
        // Enter in a shortcut text means the main Return key, Qt::Key_Return, and not
        // Qt::Key_Enter, which Qt uses for the keypad.
        QCOMPARE(ShortcutKeys("Ctrl+Enter"), QKeySequence(Qt::CTRL | Qt::Key_Return));
        QCOMPARE(ShortcutKeys("Ins"), QKeySequence(Qt::Key_Insert));
        QCOMPARE(ShortcutKeys("5"), QKeySequence(Qt::Key_5));
        // No text, a modifier without a key and an unknown modifier all give an empty sequence. A
        // text that is half understood is dropped as a whole: "Hyper+A" must not turn into a plain
        // A, which would fire on ordinary typing.
        QVERIFY(ShortcutKeys("").isEmpty());
        QVERIFY(ShortcutKeys("Ctrl+").isEmpty());
        QVERIFY(ShortcutKeys("Hyper+A").isEmpty());
    }

    void buttonBarHasBothRowsWithHintsAndDistinctPictures() {
        TMainForm form;
        form.show();
        // Qt puts layout work off until it is needed, so both layouts are activated by hand; the
        // sizes and positions measured below would otherwise not be settled yet.
        form.centralWidget()->layout()->activate();
        form.Panel1->layout()->activate();
        QCOMPARE(form.Panel1->height(), 50);
        QList<QImage> pictures;
        for (const ButtonEntry& entry : ButtonTable()) {
            QToolButton* button = form.Button(entry.Name);
            QVERIFY2(button, entry.Name);
            QCOMPARE(button->objectName(), QString(entry.Name));
            // Only the start is compared because the hint of a playing button can carry an
            // addition such as " (No playback device)".
            QVERIFY2(button->toolTip().startsWith(entry.Hint), entry.Name);
            // A nonzero Macro marks a button that shows the table's Picture as text instead of
            // drawing it. Its height is fixed but its width has to grow with the text, with at
            // least 8 pixels to spare.
            if (entry.Macro) {
                QCOMPARE(button->text(), QString(entry.Picture));
                QCOMPARE(button->height(), 22);
                QVERIFY2(button->width() >= button->fontMetrics().horizontalAdvance(button->text()) + 8,
                         entry.Name);
                // Numbers 1 and 7 are not measured against the button before them. For Macro 3 the
                // left edge is compared with the right edge of MacroButton2: QRect::right() is the
                // last pixel inside, so a distance of 3 leaves at least two empty pixels between
                // them.
                if (entry.Macro != 1 && entry.Macro != 7) // apart from the one before it
                    QVERIFY2(button->x() >=
                                 form.Button(std::string("MacroButton") + std::to_string(entry.Macro - 1))
                                         ->geometry()
                                         .right() +
                                     3,
                             entry.Name);
                continue;
            }
            QCOMPARE(button->size(), QSize(24, 22));
            const QImage image = ButtonPixmap(entry.Picture).toImage();
            QVERIFY2(!image.isNull(), entry.Picture);
            // Each new picture is compared with the ones collected so far, so two entries that
            // draw the same image fail here. Macro buttons never reach this point.
            for (const QImage& other : pictures) QVERIFY2(image != other, entry.Name);
            pictures.append(image);
        }
        QToolButton* open = form.Button("OpenBtn");
        QToolButton* play = form.Button("PlaySelectionBtn");
        // OpenBtn and PlaySelectionBtn stand for the two rows, and SaveBtn shows that a row runs
        // from left to right.
        QVERIFY(open->y() < play->y());
        QVERIFY(form.Button("SaveBtn")->x() > open->x());
    }

    void statesFollowTheDocumentAfterIdle() {
        test::TempDir dir;
        test::WriteWav(dir / "a.wav", test::Ramp(5000));
        TMainForm form;
        form.HaveRecordDevice = false; // whatever sound card this machine has
        Idle();
        // The entries expected to work with no file open. All other entries must be disabled, so a
        // new command that is enabled without a document makes the loop fail until it is named
        // here.
        const QStringList documentFree = {
            "Open1", "SetCompatibleBlockParams1", "FrameOpt", "Options2", "Macros1", "Exit1", "Contents1",
            "About1"};
        for (const MenuEntry& e : MenuTable()) {
            if (e.Separator()) continue;
            // Both conditions have to hold: an entry whose Run is null stays disabled even if it
            // is in the list.
            const bool expected = documentFree.contains(e.Name) && e.Run != nullptr;
            QVERIFY2(form.Action(e.Name)->isEnabled() == expected, e.Name);
        }
        QVERIFY(form.Action("Open1")->isEnabled());
        QVERIFY(form.Action("About1")->isEnabled());
        QVERIFY(!form.Action("Save1")->isEnabled());
        QVERIFY(!form.Action("Undo1")->isEnabled());
        QVERIFY(!form.Button("undobtn")->isEnabled());
        QVERIFY(form.Button("OpenBtn")->isEnabled());
        QVERIFY(form.Panel3->isHidden());

        QVERIFY(form.OpenWaveFile(dir / "a.wav"));
        QVERIFY(!form.Panel3->isHidden());
        QVERIFY(form.windowTitle().startsWith("Vornel - " + QString::fromStdString(dir / "a.wav")));
        WaveFile& w = *form.CurrentWave;
        w.SelStart = 10;
        w.SelEnd = 100;
        // Together with CloseUndoGroup this makes one finished edit that can be undone in one
        // step, which is why a single Undo further down leaves UndoList empty.
        QVERIFY(w.Overlays.AddLine(10, 100, 0, 0, 0));
        w.CloseUndoGroup(1);
        Idle();
        QVERIFY(form.Action("Save1")->isEnabled());
        QVERIFY(form.Button("SaveBtn")->isEnabled());
        QVERIFY(form.Action("Undo1")->isEnabled());
        QVERIFY(!form.Action("Redo1")->isEnabled());
        form.Action("Undo1")->trigger();
        QVERIFY(w.UndoList.empty());
        // Read before the next Idle on purpose: the Undo command itself must have switched Save
        // off. The states of Undo and Redo are looked at only after the refresh.
        QVERIFY2(!form.Action("Save1")->isEnabled(), "Undo disables Save at once");
        Idle();
        QVERIFY(form.Action("Redo1")->isEnabled());
        QVERIFY(!form.Action("Undo1")->isEnabled());
        QVERIFY(form.Button("redobtn")->isEnabled());
        Prog.SaveEnabled = false;
    }

    void disabledEntryTriggeredFromCodeDoesNothing() {
        TMainForm form;
        form.show();
        Idle();
        const size_t exit = *form.ItemIndex("Exit1");
        // Only the flag in Items changes and no refresh follows, so trigger() still gets through
        // the QAction. The command therefore has to look at the flag itself at the moment it runs.
        form.Items[exit].Enabled = false; // the action itself still looks enabled
        QVERIFY(form.Action("Exit1")->isEnabled());
        form.Action("Exit1")->trigger();
        QVERIFY(form.isVisible());
        form.Items[exit].Enabled = true;
        form.CommandStateChanged();
        form.Action("Exit1")->trigger();
        QVERIFY(!form.isVisible());
    }

    void commandsWaitForALongOperation() {
        TMainForm form;
        form.show();
        Idle();
        {
            // The long operation lasts as long as this object lives. Exit is refused inside the
            // braces and works right after them, with no Idle in between.
            Progress progress(" Writing:");
            form.Action("Exit1")->trigger();
            QVERIFY(form.isVisible());
        }
        form.Action("Exit1")->trigger();
        QVERIFY(!form.isVisible());
    }

    void closingAsksTheSaveQuestion() {
        test::TempDir dir;
        test::WriteWav(dir / "a.wav", test::Ramp(1000));
        TMainForm form;
        form.show();
        QVERIFY(form.OpenWaveFile(dir / "a.wav"));
        QVERIFY(form.CurrentWave->Overlays.AddLine(1, 5, 0, 0, 0));
        form.CurrentWave->CloseUndoGroup(1);
        AnswerNextBox(QMessageBox::Cancel);
        // Cancel makes close() return false and the window stays. The same question answered with
        // No lets it close and clears SaveEnabled, so nothing is left to ask about.
        QVERIFY(!form.close());
        QVERIFY(form.isVisible());
        QCOMPARE(boxTitle, QString("Confirm"));
        QCOMPARE(boxText, "Save updates to " + QString::fromStdString(dir / "a.wav") + "?");
        AnswerNextBox(QMessageBox::No);
        QVERIFY(form.close());
        QVERIFY(!Prog.SaveEnabled);
    }

    void messagesAndQuestionsUseTheirLooks() {
        TMainForm form;
        AnswerNextBox(QMessageBox::Ok);
        // The message kind decides the caption and the icon. The answer is queued anew before each
        // box because one queued answer serves one box.
        ShowMessageText("Failed to open file x", MsgKind::Error);
        QCOMPARE(boxTitle, QString("Error"));
        QCOMPARE(boxIcon, QMessageBox::Critical);
        AnswerNextBox(QMessageBox::Ok);
        ShowMessageText("Careful", MsgKind::Warning);
        QCOMPARE(boxTitle, QString("Warning"));
        AnswerNextBox(QMessageBox::Yes);
        // The text arrives with a carriage return between its lines and the box must show a
        // newline. The default button of this warning is No, so pressing Enter does not agree by
        // accident.
        QCOMPARE(UI().Ask("first line\rsecond line", Buttons::YesNo, Look::Warning), Answer::Yes);
        QCOMPARE(boxTitle, QString("Warning"));
        QCOMPARE(boxIcon, QMessageBox::Warning);
        QCOMPARE(boxText, QString("first line\nsecond line"));
        QCOMPARE(boxDefault, QMessageBox::No);
        AnswerNextBox(QMessageBox::Cancel);
        QCOMPARE(UI().Ask("Proceed?", Buttons::OkCancel, Look::Confirm), Answer::Cancel);
        QCOMPARE(boxTitle, QString("Confirm"));
        QCOMPARE(boxIcon, QMessageBox::Question);
    }

    void progressDisplayShowsGaugeAndCancel() {
        TMainForm form;
        form.show();
        {
            Progress progress(" Searching:");
            QCOMPARE(form.pagesamples->text(), QString(" Searching:"));
            // isVisibleTo asks whether the widget would show if Panel3 did, so these checks hold
            // whether or not the panel itself is on screen.
            QVERIFY(form.progressbar->isVisibleTo(form.Panel3));
            QVERIFY(form.cancelbtn->isVisibleTo(form.Panel3));
            QCOMPARE(form.cancelbtn->text(), QString("Cancel"));
            progress.Step(40);
            QCOMPARE(form.progressbar->value(), 40);
            QVERIFY(Progress::Going());
            // The click makes Going() false, which the running operation can ask for between its
            // steps. The Progress object itself lives on until the closing brace, and its end
            // takes the gauge and the button away.
            form.cancelbtn->click();
            QVERIFY(!Progress::Going());
        }
        QVERIFY(!form.progressbar->isVisibleTo(form.Panel3));
        QVERIFY(!form.cancelbtn->isVisibleTo(form.Panel3));
        QVERIFY(form.pagesamples->text().isEmpty()); // no " Searching:" beside the result box
        QCOMPARE(form.timedisplay->text(), QString("00:00:00"));
    }

    void filtersBecomeQtNameFilters() {
        // A filter text is a label and its patterns parted by "|", and the patterns are parted by
        // ";". "Cue Sheets|*.cue;*.CUE" becomes "Cue Sheets (*.cue *.CUE)", with a space between
        // the patterns as Qt expects.
        QCOMPARE(NameFilters(WavFilter), QStringList({"WAV Files (*.wav)", "All Files (*)"}));
        QCOMPARE(NameFilters("Cue Sheets|*.cue;*.CUE"), QStringList({"Cue Sheets (*.cue *.CUE)"}));
        QVERIFY(NameFilters("").isEmpty());
    }

    void fileDialogsOpenWhereExpected() {
        TMainForm form;
        test::TempDir dir;
        test::WriteWav(dir / "x.wav", test::Ramp(10));
        // A copy of what the dialog showed, taken while it is open, because the checks run after
        // the service call has returned.
        struct Seen {
            QString name, title, suffix;
            QStringList filters;
            QFileDialog::FileMode mode = QFileDialog::AnyFile;
            QFileDialog::AcceptMode accept = QFileDialog::AcceptOpen;
            bool confirmOverwrite = false;
            QSize size;
        } seen;
        auto pick = [&](bool choose) {
            // Has to be queued before the service call that opens the dialog. choose is captured
            // by value because pick has returned by the time the timer fires; the other captures
            // are locals of the test and still alive.
            QTimer::singleShot(0, this, [&, choose] {
                auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
                if (!dialog) return;
                // The values are assigned by position, so their order must follow the members of
                // Seen. The Qt option says "don't confirm", so it is negated to fit
                // confirmOverwrite.
                seen = {dialog->objectName(),
                        dialog->windowTitle(),
                        dialog->defaultSuffix(),
                        dialog->nameFilters(),
                        dialog->fileMode(),
                        dialog->acceptMode(),
                        !dialog->testOption(QFileDialog::DontConfirmOverwrite),
                        dialog->size()};
                if (choose) {
                    dialog->selectFile(QString::fromStdString(dir / "x.wav"));
                    // accept() is protected in QFileDialog, so it is called by name through the
                    // meta-object system.
                    QMetaObject::invokeMethod(dialog, "accept");
                } else {
                    dialog->reject();
                }
            });
        };
        pick(true);
        const auto opened = UI().AskOpenFileName({"Open WAV File", WavFilter, "wav", ""});
        QCOMPARE(seen.name, QString("OpenDialog1"));
        QCOMPARE(seen.title, QString("Open WAV File"));
        QCOMPARE(seen.suffix, QString("wav"));
        QCOMPARE(seen.filters, NameFilters(WavFilter));
        QCOMPARE(seen.mode, QFileDialog::ExistingFile);
        const QRect room = form.screen()->availableGeometry();
        // Two thirds of the usable screen in integer arithmetic: a room of 800 by 600 gives 533 by
        // 400.
        QCOMPARE(seen.size,
                 QSize(room.width() * 2 / 3, room.height() * 2 / 3)); // wide enough for its columns
        QVERIFY(opened.has_value());
        QCOMPARE(QString::fromStdString(*opened), QString::fromStdString(dir / "x.wav"));
        pick(false);
        // A cancelled dialog must give an empty optional, not the suggested name y.wav.
        QVERIFY(!UI().AskSaveFileName({"Save Entire WAV File", WavFilter, "wav", "y.wav"}).has_value());
        QCOMPARE(seen.accept, QFileDialog::AcceptSave);
        QVERIFY(seen.confirmOverwrite);
    }

    void helpOpensAtItsTopic() {
        TMainForm form;
        form.Action("Contents1")->trigger();
        QVERIFY(form.Help && form.Help->isVisible());
        QCOMPARE(form.Help->Topic(), QString("Contents"));
        for (const char* topic :
             {"Click_Detection_Repair_Parameters", "Compatible_Block_Parameters", "Compress_Preview",
              "Configure_Soundcard", "Declick_Preview", "Equalise_Preview", "Goto_Time_Dialog",
              "Mark_Region_Dialog", "Opt_Appearance_Tab", "Opt_Colours_Tab", "Opt_Files_Tab",
              "Opt_Menu_shortcuts_Tab", "Opt_Play_Record_Tab", "Options_Dialog", "Select_Replacement_Data",
              "User_Macros_Setup_Dialog", "Add_Cue_Point"}) {
            QVERIFY2(QFile::exists(QString(":/help/") + topic + ".html"), topic);
            // Each page tells what the dialog is for, its controls and an example, and Contents links it.
            QFile page(QString(":/help/") + topic + ".html"), contents(":/help/Contents.html");
            QVERIFY(page.open(QIODevice::ReadOnly) && contents.open(QIODevice::ReadOnly));
            const QString text = QString::fromUtf8(page.readAll());
            QVERIFY2(text.contains("<h3>Controls</h3>") && text.contains("<h3>Example</h3>"), topic);
            // The search text includes the opening quote and the extension, so a link to another
            // page whose name merely contains this topic does not count.
            QVERIFY2(QString::fromUtf8(contents.readAll()).contains(QString("href=\"") + topic + ".html\""),
                     topic);
            UI().ShowHelp(topic);
            QCOMPARE(form.Help->Topic(), QString(topic));
            QVERIFY(!form.Help->browser->toPlainText().isEmpty());
        }
        // An unknown topic falls back to Contents. The loop ended on Add_Cue_Point, so the check
        // below sees a real change of page.
        UI().ShowHelp("No_Such_Topic");
        QCOMPARE(form.Help->Topic(), QString("Contents"));
    }

    // Help asked for inside a modal dialog works while the dialog is open
    // (Escape reaches it through the window system, as a key press would),
    // stands beside the dialog, and outlives it.
    void helpWorksBesideAModalDialog() {
        TMainForm form;
        form.show();
        QDialog dialog(&form);
        dialog.resize(200, 150);
        dialog.move(0, 0);
        bool escaped = false;
        QRect dialogFrame, helpFrame;
        QTimer::singleShot(0, this, [&] {
            UI().ShowHelp("Declick_Preview");
            QVERIFY(form.Help && form.Help->isVisible());
            // Both frames are noted while the two windows are open together; by the time exec()
            // returns the dialog has been closed.
            dialogFrame = dialog.frameGeometry();
            helpFrame = form.Help->frameGeometry();
            QTest::keyClick(form.Help->windowHandle(), Qt::Key_Escape);
            escaped = !form.Help->isVisible();
            // Escape has just hidden the help window, so it is opened again to see whether it
            // survives the end of the dialog.
            UI().ShowHelp("Contents");
            dialog.reject();
        });
        dialog.exec();
        QVERIFY(escaped);
        QVERIFY2(!dialogFrame.intersects(helpFrame), "the help window covers the dialog");
        QVERIFY(form.Help);
        // The help window must belong to the form even though it was asked for inside the dialog.
        // As a child of the dialog it would be hidden and destroyed along with it.
        QCOMPARE(form.Help->parentWidget(), &form);
        QVERIFY(form.Help->isVisible());
        QCOMPARE(form.Help->Topic(), QString("Contents"));
    }

    void aboutBoxNamesTheVersion() {
        TMainForm form;
        AnswerNextBox(QMessageBox::Ok);
        form.Action("About1")->trigger();
        QCOMPARE(boxTitle, QString("About Vornel"));
        QVERIFY(boxText.contains("Vornel"));
        QVERIFY(boxText.contains(VORNEL_VERSION));
    }

    // Save As through its dialog: a name the copy could not be written to
    // (its folder is missing) stays out of the recent files, in the menu and
    // in the settings file; a copy that was written goes to the top.
    void saveAsAddsARecentFileOnlyWhenWritten() {
        test::TempDir dir;
        test::WriteWav(dir / "a.wav", test::Ramp(1000));
        TMainForm form;
        form.show();
        QVERIFY(form.OpenWaveFile(dir / "a.wav"));
        const auto saveAs = [&](const std::string& name) {
            // The answer to a message box is queued only from inside the file dialog, since a
            // failure message can come up only after the dialog is accepted. If the copy succeeds,
            // the timer finds no message box and boxText stays as cleared below.
            QTimer::singleShot(0, this, [&, name] {
                auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
                if (!dialog) return;
                AnswerNextBox(QMessageBox::Ok); // the failure's message, if one comes
                dialog->selectFile(QString::fromStdString(name));
                QMetaObject::invokeMethod(dialog, "accept");
            });
            boxText.clear();
            Idle(); // the command is enabled for the open document
            form.Action("SaveAs1")->trigger();
        };
        // Reads the menu afresh at each call. The recent files are whatever follows the first
        // FileFixedEntries actions, so an empty list means no recent files.
        const auto recent = [&] {
            QStringList entries;
            const QList<QAction*> file = form.Menu(0)->actions();
            for (qsizetype k = FileFixedEntries; k < file.size(); ++k) entries << file[k]->text();
            return entries;
        };
        const QString first = QString::fromStdString("&1: " + (dir / "a.wav"));
        saveAs(dir.Path() + "/missing/b.wav");
        QVERIFY2(boxText.contains("missing"), qPrintable(boxText));
        QCOMPARE(form.CurrentWave->FileName, dir / "a.wav");
        QCOMPARE(recent(), QStringList{first});
        // Read from disk while the form is still open, so the list of recent files has to be
        // written as it changes and not just when the window closes.
        const std::vector<uint8_t> stored = test::ReadFile(settings->Path() + "/VORNEL.DAT");
        const QString kept = QString::fromStdString(std::string(stored.begin(), stored.end()));
        QVERIFY2(kept.contains("a.wav") && !kept.contains("missing"), qPrintable(kept));

        saveAs(dir / "b.wav");
        QVERIFY(boxText.isEmpty());
        QCOMPARE(form.CurrentWave->FileName, dir / "b.wav");
        // The newest file takes number 1 and the earlier one moves down, so the entry for a.wav
        // changes from "&1" to "&2" with its path unchanged.
        QCOMPARE(recent(), QStringList({QString::fromStdString("&1: " + (dir / "b.wav")),
                                        QString(first).replace("&1", "&2")}));
    }

    void recentFilesAppearAfterTheFixedEntries() {
        TMainForm form;
        // The file added last comes first, so this one ends up as number 2. An "&" in menu text
        // marks the access key; the one in the file name is doubled to show as itself, giving "&2:
        // /music/a&&b.wav".
        form.AddRecentFile("/music/a&b.wav");
        form.AddRecentFile("/music/c.wav");
        const QList<QAction*> file = form.Menu(0)->actions();
        QCOMPARE(file.size(), FileFixedEntries + 2);
        QCOMPARE(file[FileFixedEntries]->text(), QString("&1: /music/c.wav"));
        QCOMPARE(file[FileFixedEntries + 1]->text(), QString("&2: /music/a&&b.wav"));
    }
};

QTEST_MAIN(TestMainForm)
#include "tst_mainform.moc"
