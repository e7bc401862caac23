// Playing from the main window on the offscreen platform through the file
// device: the rendered file holds the selection, the menus are held while the
// engine runs and come back after, the cursor is painted over the lanes, Stop
// and the pause button act at once, and closing the window stops first.
#include <QAbstractEventDispatcher>
#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QMenu>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <algorithm>
#include <set>

#include "app/Main.h"
#include "app/WaveView.h"
#include "audio/AudioSystem.h"
#include "core/Globals.h"
#include "core/Services.h"
#include "core/Settings.h"
#include "shell/Commands.h"
#include "support/WavFixture.h"

#include "AppFixture.h"

using namespace vornel;

namespace {

// What the window showed at one moment of a run.
struct Snapshot {
    bool Taken = false;
    std::vector<std::string> EnabledActions, EnabledButtons;
    std::vector<bool> MenusEnabled, DynamicEnabled;
    bool PauseShown = false, PauseEnabled = false, RecordShown = false;
    QString Time;
};

} // namespace

class TestPlayback : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<test::TempDir> dir;
    test::Samples source;
    std::string wavPath, outPath;

    // Runs the idle handler as the event loop does before it waits.
    static void Idle() { emit QAbstractEventDispatcher::instance()->aboutToBlock(); }
    static WaveView* View(TMainForm& form) { return qobject_cast<WaveView*>(form.DisplayWidget()); }

    // A shown main window playing through the file device, holding `seconds` of a ramp.
    std::unique_ptr<TMainForm> OpenForm(double seconds, bool fast) {
        source = test::Ramp(static_cast<int>(seconds * 44100));
        wavPath = *dir / "ramp.wav";
        outPath = *dir / "out.wav";
        test::WriteWav(wavPath, source);
        test::HearThrough(outPath + (fast ? ";fast" : ""));
        auto form = std::make_unique<TMainForm>(std::vector<std::string>{wavPath});
        form->resize(1024, 720);
        form->show();
        if (!QTest::qWaitForWindowExposed(form.get()) || !form->HasDocument()) return nullptr;
        View(*form)->repaint(); // lays out the page's columns
        Idle();
        return form;
    }

    static void Drag(QWidget* view, int from, int to) {
        const auto send = [view](QEvent::Type type, Qt::MouseButton button, Qt::MouseButtons held, int x) {
            const QPoint at(x, 40);
            QMouseEvent event(type, at, view->mapToGlobal(at), button, held, {});
            QApplication::sendEvent(view, &event);
        };
        send(QEvent::MouseButtonPress, Qt::LeftButton, Qt::LeftButton, from);
        send(QEvent::MouseMove, Qt::NoButton, Qt::LeftButton, to);
        send(QEvent::MouseButtonRelease, Qt::LeftButton, {}, to);
    }

    static void Run(TMainForm& form, const char* item) {
        QAction* action = form.Action(item);
        QVERIFY2(action && action->isEnabled(), item);
        action->trigger();
    }

    static Snapshot Take(TMainForm& form) {
        Snapshot s;
        s.Taken = true;
        for (const MenuEntry& entry : MenuTable())
            if (!entry.Separator() && form.Action(entry.Name)->isEnabled())
                s.EnabledActions.push_back(entry.Name);
        for (const ButtonEntry& entry : ButtonTable())
            if (form.Button(entry.Name)->isEnabled()) s.EnabledButtons.push_back(entry.Name);
        for (size_t m = 0; m < MenuCaptions().size(); ++m) {
            QMenu* menu = form.Menu(static_cast<int>(m));
            s.MenusEnabled.push_back(menu->menuAction()->isEnabled());
            for (QAction* a : menu->actions())
                if (!a->objectName().size() && !a->isSeparator()) s.DynamicEnabled.push_back(a->isEnabled());
        }
        s.PauseShown = !form.pausebtn->isHidden();
        s.PauseEnabled = form.pausebtn->isEnabled();
        s.RecordShown = !form.Button("recordbtn")->isHidden();
        s.Time = form.timedisplay->text();
        return s;
    }

    // The samples the file device wrote; the device is closed first.
    test::Samples Rendered() const {
        InstallAudio(nullptr);
        return test::ReadWavSamples(outPath);
    }
    test::Samples Source(int32_t first, int32_t last) const {
        return test::Samples(source.begin() + 2 * first, source.begin() + 2 * (last + 1));
    }

private slots:
    void init() { dir = std::make_unique<test::TempDir>(); }
    void cleanup() {
        test::RestoreProgram();
        dir.reset();
    }

    void playingASelectionRendersItAndGivesTheMenusBack() {
        auto form = OpenForm(2, true);
        QVERIFY(form);
        Drag(View(*form), 100, 400);
        const int32_t first = form->CurrentWave->SelStart, last = form->CurrentWave->SelEnd;
        QVERIFY(0 < first && first < last);
        Idle();
        const Snapshot before = Take(*form);
        QVERIFY(!before.PauseShown && before.RecordShown);

        Run(*form, "OutputSelection1");
        QVERIFY(!form->Playing);
        QVERIFY(Rendered() == Source(first, last));
        Idle();
        const Snapshot after = Take(*form);
        QCOMPARE(after.EnabledActions, before.EnabledActions);
        QCOMPARE(after.EnabledButtons, before.EnabledButtons);
        QCOMPARE(after.MenusEnabled, before.MenusEnabled);
        QCOMPARE(after.DynamicEnabled, before.DynamicEnabled);
        QVERIFY(!after.PauseShown && after.RecordShown);
        QCOMPARE(after.Time, before.Time); // the time under the mouse comes back
        QVERIFY(View(*form)->InvertedColumns().empty());
    }

    // While the engine runs in real time: the held menus, a message box that
    // leaves them held, the cursor painted inverted, the pause button, Space
    // for a marker, and Stop, which ends the run long before the range ends.
    void whilePlayingOnlyStopAndPauseAct() {
        auto form = OpenForm(10, false);
        QVERIFY(form);
        WaveView* view = View(*form);
        const int32_t end = form->CurrentWave->LastSample; // an edit, past what is heard, enables Save
        QVERIFY(form->CurrentWave->Overlays.AddLine(end - 20, end - 10, 0, 0, 0));
        form->CurrentWave->CloseUndoGroup(1);
        Run(*form, "SelectEntireFile1");
        Idle();
        const Snapshot before = Take(*form);
        Snapshot during, afterBox;
        bool paused = false, resumed = false, cursorInverted = false;
        std::set<int32_t> columns;
        QTimer poll;
        connect(&poll, &QTimer::timeout, this, [&] {
            if (!form->Playing || form->CursorX <= 0 || during.Taken) return; // the cursor has moved
            during = Take(*form);
            columns = view->InvertedColumns();
            // The cursor column is the inverse of what lies beneath it.
            const int x = form->CursorX, y = form->DisplayHeight() / 4;
            const QImage with = view->grab().toImage();
            view->InvertColumn(x);
            const QImage without = view->grab().toImage();
            view->InvertColumn(x);
            cursorInverted = (with.pixel(x, y) & 0xFFFFFF) == (~without.pixel(x, y) & 0xFFFFFF) &&
                             with.pixel(x + 5, y) == without.pixel(x + 5, y);

            QTimer::singleShot(0, [] {
                if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) box->accept();
            });
            ShowMessageText("A message while playing", MsgKind::Information);
            Idle();
            afterBox = Take(*form);

            form->pausebtn->click();
            paused = form->Paused;
            form->pausebtn->click();
            resumed = !form->Paused;
            QTest::keyClick(view, Qt::Key_Space);
            form->Button("StopPlayBtn")->click();
        });
        poll.start(10);
        Run(*form, "OutputSelection1");
        poll.stop();
        QVERIFY(!form->Playing);

        QVERIFY(during.Taken);
        QCOMPARE(during.EnabledActions, std::vector<std::string>{"KillOutput1"});
        QCOMPARE(during.EnabledButtons, std::vector<std::string>{"StopPlayBtn"});
        QCOMPARE(during.MenusEnabled,
                 (std::vector<bool>{true, false, false, false, false, false, false, false, false, false}));
        QVERIFY(!during.DynamicEnabled.empty()); // the recent file
        QVERIFY(std::none_of(during.DynamicEnabled.begin(), during.DynamicEnabled.end(),
                             [](bool b) { return b; }));
        QVERIFY(during.PauseShown && during.PauseEnabled && !during.RecordShown);
        QVERIFY(during.Time != before.Time);
        QCOMPARE(afterBox.EnabledActions, during.EnabledActions);
        QCOMPARE(afterBox.EnabledButtons, during.EnabledButtons);
        QCOMPARE(afterBox.MenusEnabled, during.MenusEnabled);
        QCOMPARE(columns.size(), size_t(1));
        QVERIFY(cursorInverted);
        QVERIFY(paused && resumed);
        QCOMPARE(form->Markers.size(), size_t(1));

        const test::Samples heard = Rendered();
        QVERIFY(!heard.empty());
        QVERIFY(heard.size() < source.size() / 2); // stopped within the first half of the range
        QVERIFY(std::equal(heard.begin(), heard.end(), source.begin()));
        Idle();
        const Snapshot withMarker = Take(*form);
        QVERIFY(std::find(withMarker.EnabledActions.begin(), withMarker.EnabledActions.end(),
                          "ClearAllMarkers1") != withMarker.EnabledActions.end());
        form->Markers.clear(); // without the marker dropped the states are those from before
        Idle();
        const Snapshot after = Take(*form);
        QCOMPARE(after.EnabledActions, before.EnabledActions);
        QCOMPARE(after.EnabledButtons, before.EnabledButtons);
        QCOMPARE(after.Time, before.Time);
        QVERIFY(view->InvertedColumns().empty());
    }

    void closingWhilePlayingStopsThenAsksToSave() {
        auto form = OpenForm(10, false);
        QVERIFY(form);
        QVERIFY(form->CurrentWave->Overlays.AddLine(10, 20, 0, 0, 0));
        form->CurrentWave->CloseUndoGroup(1);
        Run(*form, "SelectEntireFile1");
        Idle();
        bool closedWhilePlaying = false;
        QTimer poll;
        connect(&poll, &QTimer::timeout, this, [&] {
            if (!form->Playing || closedWhilePlaying) return;
            closedWhilePlaying = true;
            form->close();
        });
        QString question;
        QTimer answer;
        connect(&answer, &QTimer::timeout, this, [&] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (!box) return;
            question = box->text();
            box->button(QMessageBox::No)->click();
        });
        poll.start(10);
        answer.start(10);
        Run(*form, "OutputSelection1");
        poll.stop();
        QVERIFY(closedWhilePlaying);
        QVERIFY(!form->Playing);
        QVERIFY(question.isEmpty()); // nothing is asked while the run unwinds
        QTRY_VERIFY(!form->isVisible());
        QCOMPARE(question, QString::fromStdString("Save updates to " + wavPath + "?"));
        QVERIFY(Rendered().size() < source.size() / 2);
    }
};

QTEST_MAIN(TestPlayback)
#include "tst_playback.moc"
