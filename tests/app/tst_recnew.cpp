// The recording dialog through its controls, recording a WAV file played in
// as the sound card in real time: the start button's cycle with its captions
// and hints, the controls it enables, Space markers, Stop and Close, a failed
// start that goes back to the beginning, and the meters.
#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QtTest>

#include "audio/FileDevice.h"
#include "audio/NullDevice.h"
#include "audio/dialogs/Recnew.h"
#include "core/Globals.h"
#include "core/Settings.h"
#include "support/ScriptedServices.h"
#include "support/WavFixture.h"

using namespace vornel;
using vornel::test::Samples;
using vornel::test::ScriptedServices;
using vornel::test::TempDir;

namespace {

// QCOMPARE returns only from this helper when it fails. The test is marked as failed, but the
// calling slot carries on with its next line.
void ExpectStart(const TRecording& dlg, const char* caption, const char* hint) {
    QCOMPARE(dlg.startbtn->text(), QString(caption));
    QCOMPARE(dlg.startbtn->toolTip(), QString(hint));
}

// Counts the segments not explicitly hidden. isHidden() is used because isVisible() would also be
// false for each segment while the dialog itself is not shown. The array must hold MeterSegments
// labels.
int Lit(QLabel* const* meter) {
    int lit = 0;
    for (int i = 0; i < MeterSegments; ++i) lit += !meter[i]->isHidden();
    return lit;
}

} // namespace

class TestRecording : public QObject {
    Q_OBJECT
private slots:
    // Qt Test runs this before each slot. Ten buffers per second at 44100 make 4410 frames a
    // buffer, the figure the position and offset checks below are built on. The marker offset of 0
    // lets a marker be compared directly with the engine's position.
    void init() {
        Config.recdevno = 0;
        Config.recplaybuffs = 4;
        Config.recplaybps = 10;
        Config.markeroffset = 0;
        Prog.AdoptRate(44100);
    }
    // Config and Prog are globals that the slots and the dialog change, such as the rate, so both
    // are reset after each slot to keep one from affecting the next.
    void cleanup() {
        Prog = ProgramState{};
        Config = Settings{};
    }

    void controlsHaveTheirNamesAndStartingStates() {
        NullDevice none;
        std::vector<int32_t> markers;
        // Set before the dialog is built, and different from the rate in init(), so a checked 48
        // button shows that the dialog took over the current rate.
        Prog.AdoptRate(48000);
        TRecording dlg("/tmp/x.wav", markers, nullptr, none);
        dlg.show();
        for (const char* name : {"target", "startbtn", "stopbtn", "cancelbtn", "largetimer", "peakllab",
                                 "peakrlab", "lclip", "rclip", "lmeter1", "rmeter14"})
            QVERIFY2(dlg.findChild<QWidget*>(name), name);
        QCOMPARE(dlg.target->text(), QString("/tmp/x.wav"));
        QVERIFY(dlg.rate48->isChecked());
        QVERIFY(dlg.maxlimit->isChecked());
        QCOMPARE(dlg.maxlimit->text(), QString("max (4GB)"));
        QCOMPARE(dlg.minbtn->text(), QString("minutes:"));
        QCOMPARE(dlg.counteroff->text(), QString("Counter Off"));
        QCOMPARE(dlg.metersoff->text(), QString("Meters Off"));
        QCOMPARE(dlg.reset->text(), QString("PEAK"));
        QVERIFY(dlg.startbtn->isEnabled());
        QVERIFY(!dlg.stopbtn->isEnabled());
        QVERIFY(dlg.cancelbtn->isEnabled());
        QCOMPARE(Lit(dlg.lmeter), 0);
        QVERIFY(dlg.lclip->isHidden());
        // Changing the minutes is enough to move the choice from the maximum to the minutes
        // button.
        dlg.minlimit->setValue(5);
        QVERIFY(dlg.minbtn->isChecked());
        // The rate button writes to the program state at once, without a recording being started.
        dlg.rate44->click();
        QCOMPARE(Prog.SampleRate, 44100);
    }

    // Monitor, Record, Pause, Resume, Stop: each click's caption, hint and
    // enabled controls; Space marks while recording and not while paused.
    void theStartButtonCyclesAndStopFinishesTheFile() {
        ScriptedServices ui;
        TempDir dir;
        Samples source = test::Ramp(44100 * 30);
        // Samples are interleaved, left at 2 * i and right at 2 * i + 1. Each second frame gets a
        // full-scale right sample, and the left channel keeps its ramp for the file.
        for (int i = 0; i < 44100 * 30; i += 2) source[2 * i + 1] = 32767; // the right meter full
        test::WriteWav(dir / "in.wav", source);
        FileDevice card("", dir / "in.wav", false);
        std::vector<int32_t> markers;
        const std::string out = dir / "out.wav";
        TRecording dlg(out, markers, nullptr, card);
        dlg.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dlg));
        // A reference, so the checks below see the engine's state as it changes.
        const Recorder& engine = dlg.Engine();

        dlg.startbtn->click();
        ExpectStart(dlg, "Record", "Start Recording");
        QVERIFY(!dlg.rategroup->isEnabled());
        QCOMPARE(engine.RecordState, int(RecordMonitoring));
        // The QTRY macros keep the event loop running while they wait, so buffers go on arriving.
        // Two have passed by the time the missing file is checked, which shows that monitoring
        // writes nothing.
        QTRY_VERIFY(engine.BuffersDone >= 2);
        QTRY_COMPARE(Lit(dlg.rmeter), MeterSegments);
        QVERIFY(!QFile::exists(QString::fromStdString(out)));

        dlg.startbtn->click();
        ExpectStart(dlg, "Pause", "Pause Recording");
        QCOMPARE(engine.RecordState, int(RecordRecording));
        // Once recording runs, the limits and Cancel are locked, which leaves Stop as the button
        // that ends it.
        for (QWidget* w : std::initializer_list<QWidget*>{dlg.limitgroup, dlg.maxlimit, dlg.minbtn,
                                                          dlg.minlimit, dlg.cancelbtn})
            QVERIFY(!w->isEnabled());
        QVERIFY(dlg.stopbtn->isEnabled());
        QVERIFY(QFile::exists(QString::fromStdString(out)));
        const int32_t start = engine.RecordStart;
        // RecordStart counts buffers, not frames, so this waits for three recorded buffers and the
        // marker falls at a position past the start.
        QTRY_VERIFY(engine.BuffersDone >= start + 3);
        QTest::keyClick(&dlg, Qt::Key_Space);
        QCOMPARE(markers.size(), size_t(1));
        QCOMPARE(markers[0], engine.Position);

        dlg.startbtn->click();
        ExpectStart(dlg, "Resume", "Resume Recording");
        QCOMPARE(engine.RecordState, int(RecordPaused));
        const int32_t paused = engine.Position;
        QTest::keyClick(&dlg, Qt::Key_Space);
        QCOMPARE(markers.size(), size_t(1));
        QCOMPARE(engine.RecordState, int(RecordPaused)); // Space did not press the start button
        QTRY_VERIFY(engine.BuffersDone >= engine.RecordStart + engine.PausedCount + 3);

        dlg.startbtn->click();
        ExpectStart(dlg, "Pause", "Pause Recording");
        // Buffers keep being counted during the pause, so progress after resuming is measured from
        // this count and not from RecordStart.
        const int32_t resumed = engine.BuffersDone;
        QTRY_VERIFY(engine.BuffersDone > resumed);
        // If recording paused at frame 13230 and two buffers have come since, the position must be
        // 13230 + 8820 = 22050. Buffers that passed during the pause add nothing.
        QCOMPARE(engine.Position, paused + 4410 * (engine.BuffersDone - resumed)); // on from the pause

        dlg.stopbtn->click();
        // The input may still be running when the click returns, so the state after Stop is
        // checked only once it has ended.
        QTRY_VERIFY(!engine.InputRunning);
        QCOMPARE(dlg.cancelbtn->text(), QString("Close"));
        QVERIFY(dlg.cancelbtn->isEnabled());
        QVERIFY(!dlg.startbtn->isEnabled());
        QVERIFY(!dlg.stopbtn->isEnabled());
        QCOMPARE(Lit(dlg.rmeter), 0);
        QVERIFY(!dlg.largetimer->text().isEmpty());
        const Samples got = test::ReadWavSamples(out);
        // DataBytes counts bytes and a sample has two, hence the half. The next check counts two
        // samples a frame and allows the file to hold more than the last position.
        QCOMPARE(got.size(), size_t(engine.DataBytes / 2));
        QVERIFY(got.size() >= size_t(2 * engine.Position));
        dlg.cancelbtn->click();
        QVERIFY(!dlg.isVisible());
        QVERIFY(ui.Messages.empty());
    }

    // A device that cannot open: the message, and the start button as before the click.
    void aFailedStartGoesBackToTheBeginning() {
        ScriptedServices ui;
        NullDevice none;
        std::vector<int32_t> markers;
        TRecording dlg("/tmp/never.wav", markers, nullptr, none);
        dlg.show();
        // Taken before the click, so the test compares with the real starting state and does not
        // depend on its wording.
        const QString caption = dlg.startbtn->text(), hint = dlg.startbtn->toolTip();
        dlg.startbtn->click();
        QCOMPARE(ui.LastMessage(), std::string("Failed to open a suitable input device (Bad device ID)"));
        QCOMPARE(dlg.startbtn->text(), caption);
        QCOMPARE(dlg.startbtn->toolTip(), hint);
        // A start that succeeds disables the rate group, so a failed one must leave it usable for
        // another try.
        QVERIFY(dlg.rategroup->isEnabled());
        QVERIFY(dlg.cancelbtn->isEnabled());
        dlg.cancelbtn->click();
        QVERIFY(!dlg.isVisible());
    }

    // "minutes:" with 1: exactly a minute of buffers, and the message says so.
    void aTimeLimitStopsByItself() {
        ScriptedServices ui;
        TempDir dir;
        // Ten seconds longer than the limit, so the limit ends the recording and not the end of
        // the input.
        const Samples source = test::Ramp(44100 * 70);
        test::WriteWav(dir / "in.wav", source);
        FileDevice card("", dir / "in.wav", true);
        std::vector<int32_t> markers;
        const std::string out = dir / "out.wav";
        TRecording dlg(out, markers, nullptr, card);
        dlg.show();
        dlg.minlimit->setValue(1);
        dlg.startbtn->click();
        dlg.startbtn->click();
        const int32_t start = dlg.Engine().RecordStart;
        // A minute of sound has to arrive within 20 seconds, which works only because this device
        // does not run in real time.
        QTRY_VERIFY_WITH_TIMEOUT(!dlg.Engine().InputRunning, 20000);
        QCOMPARE(ui.LastMessage(), std::string("Recording stopped automatically after 1:00"));
        QCOMPARE(dlg.cancelbtn->text(), QString("Close"));
        const Samples got = test::ReadWavSamples(out);
        QCOMPARE(got.size(), size_t(2 * 60 * 44100));
        // Buffers heard while monitoring are not in the file, so the comparison skips them. With a
        // start of 3 it begins at source sample 2 * 4410 * 3 = 26460.
        QVERIFY(std::equal(got.begin(), got.end(), source.begin() + 2 * 4410 * start));
    }

    // Closing the window while recording ends it as Stop would.
    void closingTheWindowFinishesTheFile() {
        ScriptedServices ui;
        TempDir dir;
        test::WriteWav(dir / "in.wav", test::Ramp(44100 * 30));
        FileDevice card("", dir / "in.wav", false);
        std::vector<int32_t> markers;
        const std::string out = dir / "out.wav";
        TRecording dlg(out, markers, nullptr, card);
        dlg.show();
        dlg.startbtn->click();
        dlg.startbtn->click();
        QTRY_VERIFY(dlg.Engine().DataBytes > 0);
        dlg.close();
        // Checked without waiting, unlike after Stop: close() must have ended the input by the
        // time it returns.
        QVERIFY(!dlg.Engine().InputRunning);
        QVERIFY(!dlg.isVisible());
        const std::vector<uint8_t> bytes = test::ReadFile(out);
        QVERIFY(bytes.size() > 44);
        // Bytes 40 to 43 hold the data length, low byte first, after which the samples begin at
        // byte 44. A match shows the header was completed on closing: one buffer of 4410 stereo
        // frames is 17640 bytes, in a file of 17684.
        QCOMPARE(uint32_t(bytes[40] | bytes[41] << 8 | bytes[42] << 16 | bytes[43] << 24),
                 uint32_t(bytes.size() - 44));
    }
};

QTEST_MAIN(TestRecording)
#include "tst_recnew.moc"
