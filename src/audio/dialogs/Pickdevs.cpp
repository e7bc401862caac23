/*
 * Builds the sound card dialog in code and moves settings into and out of its controls. The
 * constructor creates and lays out the widgets, then FillDeviceLists asks the back-end for its
 * devices and shows the given settings. Values goes the other way and falls back to the old
 * setting wherever a control has no usable choice. The device lists show names only, so
 * recNumbers_ and playNumbers_ must stay in step with the entries to turn a row back into a device
 * number.
 */
#include "audio/dialogs/Pickdevs.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "core/Services.h"
#include "core/dialogs/Widgets.h"

namespace vornel {

namespace {

// Lists the suitable devices by name and notes their numbers; selects the
// first, then the one numbered `chosen` if it is listed. An empty list shows
// `none` and is disabled.
void FillList(QComboBox* box, std::vector<int>& numbers, int count,
              const std::function<DeviceCaps(int)>& caps, int32_t chosen, const char* none) {
    box->clear();
    numbers.clear();
    // Unsuitable devices are skipped, so a row is not a device number: if only devices 0 and 2 are
    // suitable, numbers becomes {0, 2} and row 1 means device 2.
    for (int n = 0; n < count; ++n) {
        const DeviceCaps c = caps(n);
        if (!c.Suitable()) continue;
        box->addItem(QString::fromStdString(DeviceName(c.Name)));
        numbers.push_back(n);
    }
    // The disabled state is also a signal to Chosen: the placeholder added below sits at row 0 but
    // has no device number behind it.
    box->setEnabled(!numbers.empty());
    if (numbers.empty()) {
        box->addItem(none);
        box->setCurrentIndex(0);
        return;
    }
    box->setCurrentIndex(0);
    // When the stored device is no longer listed, the first row stays selected, and Values will
    // then return that device's number instead of the stored one.
    for (size_t i = 0; i < numbers.size(); ++i)
        if (numbers[i] == chosen) box->setCurrentIndex(static_cast<int>(i));
}

// Selects by text, so only an offered value can be shown. With the buffer counts 2, 4, 8 and 16, a
// stored 4 selects row 1, while a stored 3 selects nothing and Shown later hands the 3 back
// unchanged.
void Offer(QComboBox* box, const QStringList& values, int32_t chosen) {
    box->clear();
    box->addItems(values);
    box->setCurrentIndex(values.indexOf(QString::number(chosen))); // -1: nothing selected
}

int32_t Shown(const QComboBox* box, int32_t old) {
    return box->currentIndex() < 0 ? old : box->currentText().toInt();
}

// Keeps the old number when the list holds only its placeholder, so a setting survives a session
// in which the sound card is absent.
int32_t Chosen(const QComboBox* box, const std::vector<int>& numbers, int32_t old) {
    const int i = box->currentIndex();
    return box->isEnabled() && i >= 0 && i < static_cast<int>(numbers.size()) ? numbers[i] : old;
}

} // namespace

TPickCards::TPickCards(const SoundcardSettings& values, WaveDevice& devices, QWidget* parent)
    : QDialog(parent), devices_(devices) {
    setObjectName("TPickCards");
    setWindowTitle("Select and Configure Soundcard(s)");

    recdevs = Named(new QComboBox(this), "recdevs");
    playdevs = Named(new QComboBox(this), "playdevs");
    nbuffs = Named(new QComboBox(this), "nbuffs");
    buffspersec = Named(new QComboBox(this), "buffspersec");
    // Wide enough for the longest name that DeviceName lets through.
    for (QComboBox* box : {recdevs, playdevs}) box->setMinimumContentsLength(31);

    // Builds one group of three check boxes, used for both the end and the stop of playback. The
    // pointers are taken by reference because the lambda itself fills in the dialog's members.
    auto actions = [this](const char* title, QCheckBox*& reset, QCheckBox*& release, QCheckBox*& wait,
                          const char* resetName, const char* releaseName, const char* waitName) {
        auto* group = new QGroupBox(title, this);
        reset = Named(new QCheckBox("Reset Soundcard", group), resetName);
        release = Named(new QCheckBox("Release Buffers", group), releaseName);
        wait = Named(new QCheckBox("Wait Before Release", group), waitName);
        auto* column = new QVBoxLayout(group);
        for (QCheckBox* box : {reset, release, wait}) column->addWidget(box);
        return group;
    };
    QGroupBox* end = actions("Special Actions on Playback End ", playendreset, playendrelease, playendwait,
                             "playendreset", "playendrelease", "playendwait");
    QGroupBox* stop = actions("Special Actions on Playback Stop ", playstopreset, playstoprelease,
                              playstopwait, "playstopreset", "playstoprelease", "playstopwait");

    BitBtn1 = Named(new QPushButton("OK", this), "BitBtn1");
    BitBtn1->setDefault(true);
    BitBtn2 = Named(new QPushButton("Cancel", this), "BitBtn2");
    BitBtn3 = Named(new QPushButton("Help", this), "BitBtn3");
    // OK only closes the dialog with an accepted result; nothing is stored here, and the caller
    // has to fetch the settings through Values.
    connect(BitBtn1, &QPushButton::clicked, this, &QDialog::accept);
    connect(BitBtn2, &QPushButton::clicked, this, &QDialog::reject);
    connect(BitBtn3, &QPushButton::clicked, this, &TPickCards::BitBtn3Click);

    auto* layout = new QGridLayout(this);
    layout->addWidget(new QLabel("Recording Devices:", this), 0, 0);
    layout->addWidget(recdevs, 1, 0, 1, 2);
    layout->addWidget(new QLabel("Playback Devices:", this), 2, 0);
    layout->addWidget(playdevs, 3, 0, 1, 2);
    layout->addWidget(new QLabel("Number of Buffers:", this), 4, 0);
    layout->addWidget(nbuffs, 4, 1);
    layout->addWidget(new QLabel("Buffers per Second:", this), 5, 0);
    layout->addWidget(buffspersec, 5, 1);
    layout->addWidget(end, 6, 0);
    layout->addWidget(stop, 6, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    for (QPushButton* b : {BitBtn1, BitBtn2, BitBtn3}) buttons->addWidget(b);
    layout->addLayout(buttons, 7, 0, 1, 2);

    // Comes last because it writes to the combo boxes and check boxes created above.
    FillDeviceLists(values);
}

void TPickCards::FillDeviceLists(const SoundcardSettings& v) {
    // Each list is cleared before it is filled, so this can run again on an open dialog to show
    // other values or a changed set of devices.
    FillList(
        recdevs, recNumbers_, devices_.InNumDevs(), [this](int n) { return devices_.InDevCaps(n); },
        v.recdevno, "No Suitable Recording Devices");
    FillList(
        playdevs, playNumbers_, devices_.OutNumDevs(), [this](int n) { return devices_.OutDevCaps(n); },
        v.playdevno, "No Suitable Playback Devices");
    Offer(nbuffs, {"2", "4", "8", "16"}, v.recplaybuffs);
    Offer(buffspersec, {"1", "2", "5", "10", "20"}, v.recplaybps);
    playendreset->setChecked(v.playendreset);
    playendrelease->setChecked(v.playendrelease);
    playendwait->setChecked(v.playendwait);
    playstopreset->setChecked(v.playstopreset);
    playstoprelease->setChecked(v.playstoprelease);
    playstopwait->setChecked(v.playstopwait);
}

SoundcardSettings TPickCards::Values(const SoundcardSettings& old) const {
    // Starting from the old settings means that anything no control answers for is passed through
    // as it was.
    SoundcardSettings v = old;
    v.recdevno = Chosen(recdevs, recNumbers_, old.recdevno);
    v.playdevno = Chosen(playdevs, playNumbers_, old.playdevno);
    v.recplaybuffs = Shown(nbuffs, old.recplaybuffs);
    v.recplaybps = Shown(buffspersec, old.recplaybps);
    v.playendreset = playendreset->isChecked();
    v.playendrelease = playendrelease->isChecked();
    v.playendwait = playendwait->isChecked();
    v.playstopreset = playstopreset->isChecked();
    v.playstoprelease = playstoprelease->isChecked();
    v.playstopwait = playstopwait->isChecked();
    return v;
}

void TPickCards::BitBtn3Click() {
    UI().ShowHelp("Configure_Soundcard");
}

} // namespace vornel
