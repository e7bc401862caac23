/*
 * Connects the equalise preview's sliders, curve and presets to the settings. A level change goes
 * through SliderChange, which updates the label, the settings and the curve; choosing a preset
 * only moves the sliders and leaves the rest to that handler. Changes to the preset list go out
 * through actions_, and FillPresets then reads the list again, so an action must have updated it
 * by the time it returns.
 */
#include "effects/dialogs/Eqprev.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QSlider>
#include <QVBoxLayout>
#include <cmath>

#include "core/Services.h"
#include "core/dialogs/Namelist.h"
#include "core/dialogs/Widgets.h"
#include "effects/dialogs/EqCurve.h"
#include "effects/dialogs/Prompt.h"

namespace vornel {

namespace {

// A slider's position for a level: the top (-120) is +12 dB.
int PositionOf(double level) {
    // Tenths of a dB with the sign turned: a level of 3.5 gives -35. Rounding comes before the
    // cast, which would otherwise cut a product just short of a whole number down to the one
    // below.
    return static_cast<int>(std::nearbyint(-level * 10));
}

} // namespace

// settings and presetList are kept by reference and must outlive the window; the callbacks are
// moved in.
TEqualisePreview::TEqualisePreview(EqualiseSettings& settings, const EQPresetList& presetList, double rate,
                                   EqPreviewActions actions, QWidget* parent)
    : QDialog(parent), settings_(settings), presets_(presetList), actions_(std::move(actions)) {
    setObjectName("TEqualisePreview");
    setWindowTitle("Equalise Preview");
    // Always on top, with a title but no title-bar buttons: Stop ends it.
    setWindowFlags(Qt::Dialog | Qt::WindowStaysOnTopHint | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    setModal(false);

    auto* bands = new QGridLayout;
    for (int b = 0; b < EQBands; ++b) {
        const std::string label = EQBandLabels[b];
        levels[b] = Named(new QLabel("0.0", this), ("posn" + label).c_str());
        levels[b]->setAlignment(Qt::AlignCenter);
        levels[b]->setMinimumWidth(36);
        QSlider* s = sliders[b] = Named(new QSlider(Qt::Vertical, this), ("set" + label).c_str());
        // The sign is turned, so the highest level gives the smallest position and has to come
        // first.
        s->setRange(PositionOf(MaxEQLevel), PositionOf(MinEQLevel));
        // Positions are tenths of a dB: an arrow key moves 0.5 dB, Page Up and Page Down 3 dB, and
        // the ticks stand 3 dB apart.
        s->setSingleStep(5);
        s->setPageStep(30);
        s->setInvertedAppearance(true); // the lowest position at the top
        s->setInvertedControls(true);   // so that Up and Page Up move it up
        s->setTickPosition(QSlider::TicksBothSides);
        s->setTickInterval(30);
        s->setMinimumHeight(140);
        connect(s, &QSlider::valueChanged, this, [this, b](int position) { SliderChange(b, position); });
        auto* frequency = new QLabel(QString::fromStdString(label), this);
        frequency->setAlignment(Qt::AlignCenter);
        bands->addWidget(levels[b], 0, b);
        bands->addWidget(s, 1, b, Qt::AlignHCenter);
        bands->addWidget(frequency, 2, b);
    }

    // SliderChange calls update() on the curve, so it has to exist before the sliders are set at
    // the end of the constructor.
    curve = Named(new EqCurve(settings_.EQGains, rate, this), "curve");
    curve->setToolTip("The response of the ten bands as set, in dB");

    bypass = Named(new QCheckBox("By-Pass", this), "bypass");
    bypass->setChecked(settings_.EqualiseBypass);
    connect(bypass, &QCheckBox::toggled, this, [this](bool on) { settings_.EqualiseBypass = on; });
    stopbtn = Named(new QPushButton("Stop", this), "stopbtn");
    BitBtn2 = Named(new QPushButton("Help", this), "BitBtn2");
    stopbtn->setDefault(true);
    connect(stopbtn, &QPushButton::clicked, this, [this] { actions_.Stop(); });
    connect(BitBtn2, &QPushButton::clicked, this, [] { UI().ShowHelp("Equalise_Preview"); });

    auto* presetBox = Named(new QGroupBox("Presets ", this), "Presets");
    presets = Named(new QListWidget(presetBox), "presets");
    addpreset = Named(new QPushButton("Add New Preset", presetBox), "addpreset");
    delpreset = Named(new QPushButton("Delete Current Preset", presetBox), "delpreset");
    restorepresets =
        Named(new QPushButton("Install/Restore Factory Default Presets", presetBox), "restorepresets");
    // An auto-default button takes over Enter when it gets the focus. With that off, Stop remains
    // the default button while one of these has it.
    for (QPushButton* button : {addpreset, delpreset, restorepresets}) button->setAutoDefault(false);
    // Clicking the preset already selected changes no selection, so this signal is what brings its
    // levels back after the sliders have been moved.
    connect(presets, &QListWidget::itemClicked, this,
            [this](QListWidgetItem* item) { presetsClick(item->text()); });
    // Serves selection by keyboard. A click on another row can arrive by both signals; the second
    // time the sliders are already in place and report no change. An emptied selection leaves the
    // levels alone.
    connect(presets, &QListWidget::itemSelectionChanged, this, [this] {
        const QList<QListWidgetItem*> selected = presets->selectedItems();
        if (!selected.isEmpty()) presetsClick(selected.first()->text());
    });
    connect(addpreset, &QPushButton::clicked, this, &TEqualisePreview::addpresetClick);
    connect(delpreset, &QPushButton::clicked, this, &TEqualisePreview::delpresetClick);
    connect(restorepresets, &QPushButton::clicked, this, &TEqualisePreview::restorepresetsClick);
    auto* presetLayout = new QVBoxLayout(presetBox);
    presetLayout->addWidget(presets, 1);
    presetLayout->addWidget(addpreset);
    presetLayout->addWidget(delpreset);
    presetLayout->addWidget(restorepresets);

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(bypass);
    buttons->addStretch();
    buttons->addWidget(stopbtn);
    buttons->addWidget(BitBtn2);
    auto* left = new QVBoxLayout;
    left->addLayout(bands);
    left->addWidget(curve, 1);
    left->addLayout(buttons);
    auto* layout = new QHBoxLayout(this);
    layout->addLayout(left, 3);
    layout->addWidget(presetBox, 1);

    // Opening: the list with none selected, each slider at its level.
    FillPresets();
    // setValue reports only a change, and a slider starts at 0, so a level of 0 would not reach
    // the handler; the direct call covers it. Levels are stored back rounded to a tenth: 3.14
    // becomes position -31 and then 3.1.
    for (int b = 0; b < EQBands; ++b) {
        sliders[b]->setValue(PositionOf(settings_.EQLevels[b]));
        SliderChange(b, sliders[b]->value());
    }
    CentreOnScreen(this);
}

// The integer is negated before the division, so position 0 gives 0.0 rather than -0.0, and -35
// gives 3.5.
void TEqualisePreview::SliderChange(int band, int position) {
    const double level = -position / 10.0;
    levels[band]->setText(QString::fromStdString(FormatLevel(level)));
    settings_.SetLevel(band, level);
    curve->update();
}

// Rebuilds the whole list. The text of an item is also the key by which presetsClick looks a
// preset up and delpresetClick names the one to delete.
void TEqualisePreview::FillPresets() {
    QStringList names;
    for (const EQPreset& p : presets_) names << QString::fromStdString(p.Name);
    FillSortedNames(presets, names);
}

void TEqualisePreview::presetsClick(const QString& name) {
    // A name that is not in the list changes nothing.
    const EQPreset* preset = GetEQPreset(presets_, name.toStdString());
    if (!preset) return;
    const EQValues chosen = preset->Levels; // the sliders' handlers change nothing in the list
    for (int b = 0; b < EQBands; ++b) sliders[b]->setValue(PositionOf(chosen[b]));
}

void TEqualisePreview::addpresetClick() {
    const std::optional<QString> name = prompt(this, "Name for new equalisation preset:");
    if (!name) return;
    actions_.AddPreset(name->toStdString());
    FillPresets();
}

// Without a selection nothing is deleted. The name is passed as a string of its own, independent
// of the list item that FillPresets replaces.
void TEqualisePreview::delpresetClick() {
    const QList<QListWidgetItem*> selected = presets->selectedItems();
    if (selected.isEmpty()) return;
    actions_.DelPreset(selected.first()->text().toStdString());
    FillPresets();
}

void TEqualisePreview::restorepresetsClick() {
    actions_.RestorePresets();
    FillPresets();
}

// Esc takes the same way out as the Stop button; the base class, which would hide the window, is
// not called.
void TEqualisePreview::reject() {
    actions_.Stop();
}

} // namespace vornel
