// The Compression Preview and Equalise Preview dialogs on the offscreen
// platform: their controls write straight into the settings the playback
// reads, within their limits; the equaliser's presets and its curve; then
// each preview from the main window, heard through the file device in real
// time, changing as a control moves.
#include <QApplication>
#include <QCheckBox>
#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>
#include <QSlider>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <cmath>

#include "app/Main.h"
#include "core/Globals.h"
#include "core/Settings.h"
#include "effects/dialogs/Compress.h"
#include "effects/dialogs/EqCurve.h"
#include "effects/dialogs/Eqprev.h"
#include "effects/dialogs/UpDown.h"
#include "shell/EqPresetstore.h"
#include "support/ScriptedServices.h"
#include "support/SettingsFolder.h"
#include "support/WavFixture.h"

#include "AppFixture.h"
#include "AppTest.h"

using namespace vornel;

// Exercises two live-preview dialogs at two levels. The first three tests build a dialog directly
// and drive its widgets: the compressor and slider tests use a local settings struct, the preset
// test uses the main window as the settings. The last two trigger the menu actions of a main
// window and check the samples written to a WAV file. Those actions return only when the preview
// is over, so timers started beforehand move the controls and press Stop. In either case the
// dialog only reports Stop through a callback or the form; closing is left to its owner.
class TestEffectPreviews : public test::AppTest {
    Q_OBJECT

private slots:
    // Walks the threshold and ratio arrows past both ends to show that the stored values stop at
    // the limits. The threshold is kept as a positive number of decibels and shown negated, so Up
    // lowers it: 9.0 becomes 8.5 and the box reads -8.5dB.
    void compressionArrowsStepWithinTheLimits() {
        test::ScriptedServices ui;
        CompressSettings s;
        int stops = 0;
        TCompPreview d(s, [&] { ++stops; });
        d.show();
        QCOMPARE(d.windowTitle(), QString("Compression Preview"));
        QVERIFY(d.windowFlags() & Qt::WindowStaysOnTopHint);
        // Without a close button and without modality, the dialog can stay up during playback and
        // is ended through Stop rather than the title bar.
        QVERIFY(!(d.windowFlags() & Qt::WindowCloseButtonHint) && !d.isModal());
        QCOMPARE(d.compress_threshold->text(), QString("-9.0dB"));
        QCOMPARE(d.compress_factor->text(), QString("2.5:1"));
        QVERIFY(d.compress_threshold->isReadOnly() && !d.bypass->isChecked());
        // Looking the control up by object name must give the same widget as the member, so
        // renaming the object breaks the test even if the member is kept.
        QCOMPARE(d.findChild<UpDown*>("UpDown3"), d.UpDown3);

        d.UpDown3->UpBtn->click(); // up: nearer full scale
        QCOMPARE(s.CompressThreshold, 8.5);
        QCOMPARE(d.compress_threshold->text(), QString("-8.5dB"));
        // From 8.5 in half-decibel steps, 12.0 is reached after 7 presses; the other 23 must
        // change nothing. Going back, 18 presses cover 12.0 to 3.0 and 12 are spare.
        for (int i = 0; i < 30; ++i) d.UpDown3->DownBtn->click();
        QCOMPARE(s.CompressThreshold, 12.0);
        QCOMPARE(d.compress_threshold->text(), QString("-12.0dB"));
        for (int i = 0; i < 30; ++i) d.UpDown3->UpBtn->click();
        QCOMPARE(s.CompressThreshold, 3.0);

        // The ratio runs from 1.0 to 6.0. The Down key then shows a step of 0.1, so 49 presses
        // lead from 5.9 to 1.0 and the remaining 21 of the 70 press against the lower limit.
        for (int i = 0; i < 40; ++i) d.UpDown4->UpBtn->click();
        QCOMPARE(s.CompressFactor, 6.0);
        QCOMPARE(d.compress_factor->text(), QString("6.0:1"));
        QTest::keyClick(d.UpDown4, Qt::Key_Down);
        QCOMPARE(d.compress_factor->text(), QString("5.9:1"));
        for (int i = 0; i < 70; ++i) d.UpDown4->DownBtn->click();
        QCOMPARE(s.CompressFactor, 1.0);

        d.bypass->click();
        QVERIFY(s.CompressBypass);
        // The button and the Escape key each call the callback passed to the constructor, hence a
        // count of 2. Neither hides the dialog by itself.
        d.stopbtn->click();
        QTest::keyClick(&d, Qt::Key_Escape);
        QCOMPARE(stops, 2);
        QVERIFY(d.isVisible()); // it goes when the playback has ended
        d.BitBtn2->click();
        QCOMPARE(ui.HelpTopics, std::vector<std::string>{"Compress_Preview"});

        // A second dialog built from settings that differ from the defaults shows that the
        // controls take their first state from the struct.
        CompressSettings bypassed;
        bypassed.CompressBypass = true;
        bypassed.CompressThreshold = 4.5;
        TCompPreview again(bypassed, [] {});
        QVERIFY(again.bypass->isChecked());
        QCOMPARE(again.compress_threshold->text(), QString("-4.5dB"));
    }

    // Checks the chain from slider to level, gain and curve. A slider holds the level times minus
    // ten, because its minimum is at the top: +4.5 dB is stored as -45 and +12 dB as -120. The
    // gain is 1.1225 to the power of the level, about 4.0 for +12.
    void equaliserSlidersSetLevelsGainsAndTheCurve() {
        test::ScriptedServices ui;
        EqualiseSettings s;
        // Set before the dialog exists, so that the slider and label of band 2 have to pick up an
        // existing level when they are built.
        s.SetLevel(2, 4.5);
        EQPresetList presets = FactoryEQPresets();
        int stops = 0;
        EqPreviewActions actions;
        actions.Stop = [&] { ++stops; };
        TEqualisePreview d(s, presets, 48000, actions);
        d.show();
        QCOMPARE(d.windowTitle(), QString("Equalise Preview"));
        QVERIFY(d.windowFlags() & Qt::WindowStaysOnTopHint);
        // The position in this array is the band number used by the settings, sliders and labels,
        // so set1k is band 5.
        const char* names[] = {"set31", "set62", "set125", "set250", "set500",
                               "set1k", "set2k", "set4k",  "set8k",  "set16k"};
        for (int b = 0; b < EQBands; ++b) {
            QSlider* slider = d.findChild<QSlider*>(names[b]);
            QCOMPARE(slider, d.sliders[b]);
            QCOMPARE(slider->minimum(), -120);
            QCOMPARE(slider->maximum(), 120);
            // In slider units of a tenth of a decibel, an arrow key moves 0.5 dB and a page step 3
            // dB.
            QCOMPARE(slider->singleStep(), 5);
            QCOMPARE(slider->pageStep(), 30);
        }
        QCOMPARE(d.sliders[2]->value(), -45);
        QCOMPARE(d.levels[2]->text(), QString("+4.5"));
        QCOMPARE(d.findChild<QLabel*>("posn16k"), d.levels[9]);
        QCOMPARE(d.levels[0]->text(), QString("0.0"));

        // Measured instead of taken as zero, since band 2 is already raised by 4.5 dB and may add
        // something at 1 kHz. The raised band then has to lift this reading by more than 8 dB.
        const double flat1k = d.curve->LevelAt(1000);
        d.sliders[5]->setValue(-120); // the top
        QCOMPARE(d.levels[5]->text(), QString("+12.0"));
        QCOMPARE(s.EQLevels[5], 12.0);
        QCOMPARE(s.EQGains[5], std::pow(1.1225, 12.0));
        QVERIFY(d.curve->LevelAt(1000) > flat1k + 8);
        // The curve must show the response computed from the same gains at the same 48000 Hz rate,
        // turned into decibels. A different rate on either side would break the match.
        QCOMPARE(d.curve->LevelAt(1000),
                 20 * std::log10(std::abs(EqualiserResponse(s.EQGains, 1000, 48000))));
        d.sliders[5]->setValue(35);
        QCOMPARE(d.levels[5]->text(), QString("-3.5"));
        QCOMPARE(s.EQGains[5], std::pow(1.1225, -3.5));
        // The key has to lower the slider value from 35 to 30, since a smaller value means a
        // higher level: -3.5 becomes -3.0.
        QTest::keyClick(d.sliders[5], Qt::Key_Up); // up the slider: louder
        QCOMPARE(d.levels[5]->text(), QString("-3.0"));

        // The presets by name, sorted, none selected; a click sets all ten.
        QStringList listed;
        for (int i = 0; i < d.presets->count(); ++i) listed << d.presets->item(i)->text();
        QCOMPARE(listed, (QStringList{"Add Sparkle", "Bass Boost", "Flat"}));
        QVERIFY(d.presets->selectedItems().isEmpty());
        QListWidgetItem* boost = d.presets->findItems("Bass Boost", Qt::MatchExactly).first();
        // The click goes to the viewport because that is the widget in which an item view receives
        // mouse events, and visualItemRect uses its coordinates.
        QTest::mouseClick(d.presets->viewport(), Qt::LeftButton, {},
                          d.presets->visualItemRect(boost).center());
        // Band 5 stood at -3.0 and returns to 0, which shows that a preset replaces the bands it
        // leaves flat as well as those it boosts.
        QCOMPARE(s.EQLevels, (EQValues{0, 4.0, 5.5, 4.5, 3.0, 0, 0, 0, 0, 0}));
        QCOMPARE(d.sliders[2]->value(), -55);
        QCOMPARE(d.levels[2]->text(), QString("+5.5"));
        QCOMPARE(d.levels[5]->text(), QString("0.0"));

        d.bypass->click();
        QVERIFY(s.EqualiseBypass);
        d.stopbtn->click();
        QTest::keyClick(&d, Qt::Key_Escape);
        QCOMPARE(stops, 2);
        d.BitBtn2->click();
        QCOMPARE(ui.HelpTopics, std::vector<std::string>{"Equalise_Preview"});
    }

    // The preset buttons go through the main window, which stores the list.
    void presetsAreAddedDeletedAndRestoredFromTheDialog() {
        const std::string path = *dir / "tone.wav";
        test::WriteWav(path, test::MakeSamples(8000, test::Level(1000), test::Level(1000)));
        auto form = test::OpenHearing(path, *dir / "heard.wav");
        QVERIFY(form);
        // The form itself is passed as the settings, so slider moves land in it and AddEQPreset
        // can store the current levels. The dialog changes the preset list only through these
        // callbacks.
        TEqualisePreview d(*form, form->EQPresets, 44100,
                           {.Stop = [] {},
                            .AddPreset = [&](const std::string& n) { form->AddEQPreset(n); },
                            .DelPreset = [&](const std::string& n) { form->DelEQPreset(n); },
                            .RestorePresets = [&] { form->SetDefaultEQPresets(); }});
        d.show();
        d.sliders[9]->setValue(-60);
        QString question, title;
        // The answer has to be arranged before the click, as the click returns only after the name
        // box has been dealt with.
        test::WhenShown<QDialog>([&](QDialog* box) {
            title = box->windowTitle();
            question = box->findChildren<QLabel*>().first()->text();
            QTest::keyClicks(box->findChild<QLineEdit*>("answer"), "Air");
            box->accept();
        });
        d.addpreset->click();
        QCOMPARE(title, QString("Vornel"));
        QCOMPARE(question, QString("Name for new equalisation preset:"));
        QCOMPARE(d.presets->count(), 4);
        // The dialog lists presets by name, so "Air" comes second, while the stored list has it at
        // the end. A row number is therefore no index into the stored list.
        QCOMPARE(d.presets->item(1)->text(), QString("Air"));
        QVERIFY(d.presets->selectedItems().isEmpty());
        EQPresetList stored;
        ReadEQPresets(stored);
        QCOMPARE(stored.back().Name, std::string("Air"));
        QCOMPARE(stored.back().Levels[9], 6.0);

        // Rejecting the name box adds nothing, so the count remains 4.
        test::WhenShown<QDialog>([](QDialog* box) { box->reject(); });
        d.addpreset->click();
        QCOMPARE(d.presets->count(), 4);

        d.delpreset->click(); // nothing selected: nothing happens
        QCOMPARE(form->EQPresets.size(), size_t(4));
        d.presets->setCurrentRow(2); // "Bass Boost"
        d.delpreset->click();
        QCOMPARE(form->EQPresets.size(), size_t(3));
        QVERIFY(!GetEQPreset(form->EQPresets, "Bass Boost"));
        // Restoring brings "Bass Boost" back without dropping the user's own preset: three factory
        // presets plus "Air" make 4, where a plain reset would leave 3.
        d.restorepresets->click();
        QCOMPARE(d.presets->count(), 4);
        ReadEQPresets(stored);
        QCOMPARE(stored.size(), size_t(4));
    }

    // Compress Preview over a square wave: the first buffers are heard
    // compressed; By-Pass, ticked while it plays, lets the rest through as
    // it is. Stop ends the preview and closes the dialog.
    void theCompressPreviewFollowsItsControls() {
        const std::string path = *dir / "square.wav", heard = *dir / "heard.wav";
        // The left channel always has magnitude 20000, so each of its samples is at the same
        // level. The right channel's constant 100 serves as a marker: it comes out as 163 when
        // compressed and as 100 when bypassed.
        test::WriteWav(path,
                       test::MakeSamples(
                           44100, [](int i) { return i % 50 < 25 ? 20000 : -20000; }, test::Level(100)));
        auto form = test::OpenHearing(path, heard);
        QVERIFY(form);
        QVERIFY(form->Action("CompressPreview1")->isEnabled());
        bool shown = false;
        // Started before the action is triggered, because trigger() blocks until the preview ends.
        // By-Pass is pressed after 300 ms and Stop 900 ms later, which leaves both compressed and
        // unchanged sound in the file.
        QTimer::singleShot(300, form.get(), [&] {
            TCompPreview* d = form->CompPreviewDlg;
            QVERIFY(d);
            shown = d->isVisible();
            d->bypass->click();
            QTimer::singleShot(900, form.get(), [&] { form->CompPreviewDlg->stopbtn->click(); });
        });
        form->Action("CompressPreview1")->trigger();
        QVERIFY(shown);
        // When trigger() returns, the form has let go of the dialog and stopped playing, but the
        // By-Pass choice stays in its settings.
        QVERIFY(!form->CompPreviewDlg && !form->Playing);
        QVERIFY(form->CompressBypass);
        const test::Samples s = test::ReadWavSamples(heard);
        // Samples are interleaved left and right, so sizes and positions are twice the frame
        // count; this asks for more than 20000 frames.
        QVERIFY(s.size() > 2 * 20000);
        QCOMPARE(s[0], int16_t(24424)); // 20000 compressed at -9.0 dB, 2.5:1
        QCOMPARE(s[1], int16_t(163));
        QCOMPARE(s[s.size() - 1], int16_t(100));
        size_t firstRaw = 0; // the first sample heard unchanged
        while (firstRaw < s.size() && s[firstRaw + 1] != 100) firstRaw += 2;
        // At 44100 Hz, 4410 frames are a tenth of a second. The change must come later than that
        // from the start and leave at least as much unchanged sound after it.
        QVERIFY(firstRaw > 2 * 4410 && firstRaw < s.size() - 2 * 4410);
        // Once the first unchanged frame is found, every later one must be unchanged too; a buffer
        // compressed after the switch would fail here.
        for (size_t i = firstRaw; i < s.size(); i += 2) QVERIFY(std::abs(s[i]) == 20000 && s[i + 1] == 100);
    }

    // Equalise Preview: a slider raised while it plays is heard once the
    // queued buffers have gone; the main window's keys stay off meanwhile.
    void theEqualisePreviewFollowsItsSliders() {
        const std::string path = *dir / "tone.wav", heard = *dir / "heard.wav";
        // The tone sits at 1 kHz, the frequency of band 5. Its peak of 6000 leaves room for the
        // +12 dB gain of about 4, which gives roughly 24000, below the 16-bit limit.
        test::WriteWav(path, test::MakeSamples(
                                 44100,
                                 [](int i) {
                                     return static_cast<int>(
                                         std::lround(6000 * std::sin(i * 2 * M_PI * 1000 / 44100)));
                                 },
                                 test::Level(0)));
        auto form = test::OpenHearing(path, heard);
        QVERIFY(form);
        bool keysOff = false;
        QTimer::singleShot(300, form.get(), [&] {
            TEqualisePreview* d = form->EqualisePreviewDlg;
            QVERIFY(d);
            // KeyPreview is sampled while the dialog is up, because the form turns it back on
            // before trigger() returns.
            keysOff = !form->KeyPreview;
            d->sliders[5]->setValue(-120);
            QTimer::singleShot(900, form.get(), [&] { form->EqualisePreviewDlg->stopbtn->click(); });
        });
        form->Action("EqualisePreview1")->trigger();
        QVERIFY(keysOff && form->KeyPreview);
        QVERIFY(!form->EqualisePreviewDlg);
        QCOMPARE(form->EQLevels[5], 12.0);
        const test::Samples s = test::ReadWavSamples(heard);
        // Largest left-channel magnitude between two positions in the interleaved data. The start
        // must be even, or the step of 2 would read the silent right channel.
        const auto peak = [&](size_t from, size_t to) {
            int p = 0;
            for (size_t i = from; i < to; i += 2) p = std::max(p, std::abs(static_cast<int>(s[i])));
            return p;
        };
        QVERIFY(s.size() > 2 * 30000);
        // Frames 2000 to 4000 lie about 45 to 91 ms in, well before the slider moves at 300 ms.
        // The last 2000 frames are compared with them; a full boost is about fourfold, and 2.5
        // leaves a margin.
        const int early = peak(2 * 2000, 2 * 4000), late = peak(s.size() - 2 * 2000, s.size());
        QVERIFY2(late > 2.5 * early, qPrintable(QString("%1 then %2").arg(early).arg(late)));
        form->EQLevels = {}; // the next test starts flat
    }
};

QTEST_MAIN(TestEffectPreviews)
#include "tst_effectpreviews.moc"
