/*
 * Edits the declick parameters: coupled scroll bars, a shape, switches and a preset list. The
 * constructor builds the widgets, connects the rules that keep window, click and repair widths
 * consistent, and then loads the given parameters through those rules. Choosing a preset sends its
 * values through the same bars, while adding one reads them back with PresetShown. Changes to the
 * stored presets go out through the PresetStore functions, after which the list is refilled from
 * presets_. Nothing is written to the caller's parameters until it calls TakeParams, normally
 * after an OK or Find result.
 */
#include "repair/dialogs/Setclickdlg.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QVBoxLayout>
#include <cmath>

#include "core/Services.h"
#include "core/dialogs/Widgets.h"
#include "repair/dialogs/Presetlist.h"

namespace vornel {

namespace {

// A small picture of a click shape: time runs left to right, the dashed line is the signal's level.
QPixmap ShapePicture(int shape) {
    // Pixmap y grows downwards, so a height above the signal is subtracted from Base: height 15
    // ends at y = 2. Base leaves 17 rows above the level and 5 below it.
    constexpr int W = 44, H = 22, Base = 17;
    QPixmap picture(W, H);
    picture.fill(Qt::white);
    QPainter p(&picture);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(Qt::gray, 1, Qt::DotLine));
    p.drawLine(0, Base, W, Base);
    QPainterPath path(QPointF(0, Base));
    // Adds a point every half pixel, joined to wherever the path stands. Steps of 0.5 are exact in
    // floating point, so the point at the far end is included.
    const auto curve = [&](double from, double to, auto height) {
        for (double x = from; x <= to; x += 0.5) path.lineTo(x, Base - height(x));
    };
    switch (shape) {
    case csHill: // a smooth rise and fall
        path.lineTo(10, Base);
        // Half a sine period over 24 pixels: height 0 at x = 10, 14 at x = 22 and 0 again at x =
        // 34, so the curve meets the flat parts on both sides.
        curve(10, 34, [](double x) { return 14 * std::sin(M_PI * (x - 10) / 24); });
        path.lineTo(W, Base);
        break;
    case csSpike: // a sharp peak
        path.lineTo(18, Base);
        path.lineTo(22, 2);
        path.lineTo(26, Base);
        path.lineTo(W, Base);
        break;
    case csInstantRise: // a jump with a slow decay
        path.lineTo(12, Base);
        path.lineTo(12, 2);
        // Starts at height 15, y = 2, where the vertical line ended, and falls by a factor of e
        // every 8 pixels; at x = 44 about 0.3 is left.
        curve(12, W, [](double x) { return 15 * std::exp(-(x - 12) / 8); });
        break;
    case csStep: // a lasting change of level
        path.lineTo(20, Base);
        path.lineTo(20, 6);
        path.lineTo(W, 6);
        break;
    case csModel: // music the model follows, and a burst it cannot
        curve(0, W, [](double x) {
            const double music = 4 * std::sin(x / 2.2) + 2 * std::sin(x / 0.9);
            // Doubling x turns the half-pixel steps into whole numbers, so from x = 20 up to 26
            // the points alternate: x = 20 gives 40, even, and adds -3; x = 20.5 gives 41, odd,
            // and adds 9. This draws the jagged burst.
            return x >= 20 && x < 26 ? music + (static_cast<int>(x * 2) % 2 ? 9 : -3) : music;
        });
        break;
    // An unknown shape value also gets this picture, just as ShapeChosen falls back to csBlip.
    default: // csBlip: a short swing up and down
        path.lineTo(16, Base);
        // One whole sine period over 12 pixels: above the level until x = 22, then below it until
        // x = 28.
        curve(16, 28, [](double x) { return 9 * std::sin(2 * M_PI * (x - 16) / 12); });
        path.lineTo(W, Base);
        break;
    }
    p.setPen(QPen(Qt::black, 1.5));
    p.drawPath(path);
    return picture;
}

} // namespace

// presets is kept by reference, so the caller's list must outlive the dialog. params is read
// during construction and not kept.
TSetClickDlg::TSetClickDlg(const DeclickParams& params, const ClickPresetList& presets, PresetStore store,
                           bool canFind, QWidget* parent)
    : QDialog(parent), presets_(presets), store_(std::move(store)) {
    setObjectName("TSetClickDlg");
    setWindowTitle("Click Detection/Repair Parameters");
    setModal(true);

    // Scroll bars: label, bar, right-aligned value; range, large and small change.
    auto* bars = new QGridLayout;
    bars->setColumnStretch(1, 1);
    // Builds one row and stores the new widgets in the member pointers passed by reference, so
    // those members are null until their row has been made.
    const auto bar = [&](int row, const char* caption, const char* name, const char* textName, int min,
                         int max, int large, int small, QScrollBar*& scroll, QLabel*& text) {
        scroll = Named(new QScrollBar(Qt::Horizontal, this), name);
        scroll->setRange(min, max);
        scroll->setPageStep(large);
        scroll->setSingleStep(small);
        scroll->setMinimumWidth(220);
        // The text is set by hand because valueChanged does not fire when a bar is given the value
        // it already holds; a parameter equal to min would otherwise leave the label blank.
        text = Named(new QLabel(QString::number(min), this), textName);
        text->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        text->setMinimumWidth(40);
        bars->addWidget(new QLabel(caption, this), row, 0);
        bars->addWidget(scroll, row, 1);
        bars->addWidget(text, row, 2);
        // The inner lambda copies the label pointer, so it does not depend on the reference
        // parameter after this call returns.
        connect(scroll, &QScrollBar::valueChanged, text,
                [text](int v) { text->setText(QString::number(v)); });
    };
    bar(0, "Search Window Size:", "WindowSizeScroll", "WindowSizeText", WindowSizeRange.Min,
        WindowSizeRange.Max, 10, 1, WindowSizeScroll, WindowSizeText);
    bar(1, "Max/Rel Click Width:", "WidthScroll", "WidthText", ClickWidthRange.Min, ClickWidthRange.Max, 5, 1,
        WidthScroll, WidthText);
    bar(2, "Click Repair Width:", "RepairScroll", "RepairText", RepairWidthRange.Min, RepairWidthRange.Max, 5,
        1, RepairScroll, RepairText);
    bar(3, "Click Display Width:", "DisplayWidthScroll", "DisplayWidthText", DisplayWidthRange.Min,
        DisplayWidthRange.Max, 10, 1, DisplayWidthScroll, DisplayWidthText);
    bar(4, "Relative Amplitude:", "RelAmpScroll", "RelAmpText", RelAmplitudeRange.Min, RelAmplitudeRange.Max,
        100, 10, RelAmpScroll, RelAmpText);
    bar(5, "Relative Offset:", "OffsetScroll", "RelOffsetText", RelOffsetRange.Min, RelOffsetRange.Max, 50, 5,
        OffsetScroll, RelOffsetText);
    // These handlers read one another's bars, so they are connected once all the bars exist. The
    // display width, amplitude and offset bars have no such rule.
    connect(WindowSizeScroll, &QScrollBar::valueChanged, this, &TSetClickDlg::WindowSizeScrollChange);
    connect(WidthScroll, &QScrollBar::valueChanged, this, &TSetClickDlg::WidthScrollChange);
    connect(RepairScroll, &QScrollBar::valueChanged, this, &TSetClickDlg::RepairScrollChange);

    auto* shapes = Named(new QGroupBox("Click Shape", this), "ClickShape");
    auto* shapeLayout = new QGridLayout(shapes);
    // The table holds the addresses of the member pointers so that the loop below can fill them
    // in.
    const std::pair<QRadioButton**, std::pair<const char*, const char*>> radios[] = {
        {&hill, {"hill", "Hill"}},
        {&spike, {"spike", "Spike"}},
        {&instantrise, {"instantrise", "Instant Rise"}},
        {&step, {"step", "Step"}},
        {&blip, {"blip", "Blip"}},
        {&model, {"model", "Model (AR)"}},
    };
    // Must list the shapes in the same order as radios, since one index serves both; a new shape
    // needs an entry in each and a larger loop count.
    const int pictureOf[] = {csHill, csSpike, csInstantRise, csStep, csBlip, csModel};
    for (int i = 0; i < 6; ++i) {
        *radios[i].first = Named(new QRadioButton(radios[i].second.second, shapes), radios[i].second.first);
        auto* picture = new QLabel(shapes);
        picture->setPixmap(ShapePicture(pictureOf[i]));
        shapeLayout->addWidget(*radios[i].first, i, 0);
        shapeLayout->addWidget(picture, i, 1);
    }

    auto* presetBox = Named(new QGroupBox("Click Type Presets", this), "ClickTypePresets");
    click_types = Named(new QListWidget(presetBox), "click_types");
    newname = Named(new QLineEdit(presetBox), "newname");
    addpreset = Named(new QPushButton("Add", presetBox), "addpreset");
    addpreset->setToolTip("Add New Preset");
    delpreset = Named(new QPushButton("Delete", presetBox), "delpreset");
    delpreset->setToolTip("Delete Current Preset");
    restorepresets = Named(new QPushButton("Restore", presetBox), "restorepresets");
    restorepresets->setToolTip("Install/Restore Factory Default Presets");
    auto* presetLayout = new QVBoxLayout(presetBox);
    presetLayout->addWidget(click_types);
    presetLayout->addWidget(newname);
    auto* presetButtons = new QHBoxLayout;
    presetButtons->addWidget(addpreset);
    presetButtons->addWidget(delpreset);
    presetButtons->addWidget(restorepresets);
    presetLayout->addLayout(presetButtons);
    // A click chooses a preset, even the one already selected; so does moving
    // the selection with the keys.
    connect(click_types, &QListWidget::itemClicked, this,
            [this](QListWidgetItem* item) { click_typesClick(item->text()); });
    // The selection can become empty, which leaves no name to look up. A mouse click on another
    // item raises both signals, so the preset is then applied twice.
    connect(click_types, &QListWidget::itemSelectionChanged, this, [this] {
        const QList<QListWidgetItem*> selected = click_types->selectedItems();
        if (!selected.isEmpty()) click_typesClick(selected.first()->text());
    });
    connect(addpreset, &QPushButton::clicked, this, &TSetClickDlg::addpresetClick);
    connect(delpreset, &QPushButton::clicked, this, &TSetClickDlg::delpresetClick);
    connect(restorepresets, &QPushButton::clicked, this, &TSetClickDlg::restorepresetsClick);

    processleft = Named(new QCheckBox("Process Left", this), "processleft");
    processright = Named(new QCheckBox("Process Right", this), "processright");
    inclinterps = Named(new QCheckBox("Include Updates", this), "inclinterps");
    bezieroption = Named(new QCheckBox("Repair with Beziers", this), "bezieroption");
    arrepair = Named(new QCheckBox("Repair with AR Model", this), "arrepair");
    auto* checks = new QGridLayout;
    checks->addWidget(processleft, 0, 0);
    checks->addWidget(processright, 0, 1);
    checks->addWidget(inclinterps, 1, 0);
    checks->addWidget(bezieroption, 1, 1);
    checks->addWidget(arrepair, 2, 1);

    HelpBtn = Named(new QPushButton("Help", this), "HelpBtn");
    CancelBtn = Named(new QPushButton("Cancel", this), "CancelBtn");
    OKBtn = Named(new QPushButton("OK", this), "OKBtn");
    OKBtn->setDefault(true);
    FindBtn = Named(new QPushButton("&Find", this), "FindBtn");
    FindBtn->setToolTip("Save Settings & Find All Clicks");
    connect(HelpBtn, &QPushButton::clicked, this, [] { UI().ShowHelp("Click_Detection_Repair_Parameters"); });
    connect(CancelBtn, &QPushButton::clicked, this, &QDialog::reject);
    connect(OKBtn, &QPushButton::clicked, this, &QDialog::accept);
    // A result of its own lets the caller tell Find from OK; the search and the saving are the
    // caller's work, with TakeParams supplying the values.
    connect(FindBtn, &QPushButton::clicked, this, [this] { done(FindResult); });
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(HelpBtn);
    buttons->addStretch();
    buttons->addWidget(CancelBtn);
    buttons->addWidget(OKBtn);
    buttons->addWidget(FindBtn);

    auto* middle = new QHBoxLayout;
    middle->addWidget(shapes);
    middle->addWidget(presetBox, 1);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(bars);
    layout->addLayout(middle);
    layout->addLayout(checks);
    layout->addLayout(buttons);

    // Opening: the bars in this order, each with its rule; then the values, switches and shape.
    FillPresetList();
    // The rules are already connected, so a later bar can move an earlier one: a window of 100
    // followed by a click width of 40 pushes the window to 120, if its range allows. A repair
    // width below the click width then pulls the click width down.
    WindowSizeScroll->setValue(params.WindowSize);
    WidthScroll->setValue(params.ClickWidth);
    RepairScroll->setValue(params.RepairWidth);
    RelAmpScroll->setValue(params.RelAmplitude);
    OffsetScroll->setValue(params.RelOffset);
    DisplayWidthScroll->setValue(params.ClickDisplayWidth);
    inclinterps->setChecked(params.IncludeUpdates);
    bezieroption->setChecked(params.UseBezier);
    arrepair->setChecked(params.UseAR);
    processleft->setChecked(params.ProcessLeft);
    processright->setChecked(params.ProcessRight);
    // A shape outside the known range checks no button here, and ShapeChosen then reports csBlip.
    CheckShape(params.Shape);
    FindBtn->setEnabled(canFind);
    CentreOnScreen(this);
}

// The window stays at least three click widths, the repair at least one.
void TSetClickDlg::WindowSizeScrollChange() {
    // Integer division rounds down, so the new width fits: a window of 50 with width 20 breaks 50
    // >= 60, width becomes 16, and 48 fits. The setValue runs WidthScrollChange, which finds
    // nothing more to move.
    if (WindowSizeScroll->value() < 3 * WidthScroll->value())
        WidthScroll->setValue(WindowSizeScroll->value() / 3);
}

// Here the click width wins and the other two give way. Width 30 with window 70 and repair 25
// moves the window to 90 and the repair to 30. The handlers this triggers find their rules met, so
// the chain ends.
void TSetClickDlg::WidthScrollChange() {
    if (WindowSizeScroll->value() < 3 * WidthScroll->value())
        WindowSizeScroll->setValue(3 * WidthScroll->value());
    if (RepairScroll->value() < WidthScroll->value()) RepairScroll->setValue(WidthScroll->value());
}

// Lowering the repair below the click width narrows the click: repair 12 with width 20 gives width
// 12. The window can stay, because a narrower click still fits it.
void TSetClickDlg::RepairScrollChange() {
    if (RepairScroll->value() < WidthScroll->value()) WidthScroll->setValue(RepairScroll->value());
}

// Reads the caller's list afresh, so a change made by the store shows up only if the store works
// on that same list.
void TSetClickDlg::FillPresetList() {
    FillPresetNames(click_types, presets_);
}

void TSetClickDlg::CheckShape(int shape) {
    // Indexed by the shape value itself, so the order must follow the cs constants, with
    // csInstantRise at 0. The range check keeps a bad stored value from reading outside the array
    // and leaves the buttons as they were.
    QRadioButton* const byShape[] = {instantrise, spike, step, hill, blip, model};
    if (shape >= csInstantRise && shape <= csModel) byShape[shape]->setChecked(true);
}

int16_t TSetClickDlg::ShapeChosen() const {
    if (instantrise->isChecked()) return csInstantRise;
    if (spike->isChecked()) return csSpike;
    if (step->isChecked()) return csStep;
    if (hill->isChecked()) return csHill;
    if (model->isChecked()) return csModel;
    // Covers both a checked blip and no button checked at all.
    return csBlip;
}

ClickPreset TSetClickDlg::PresetShown() const {
    ClickPreset p;
    // The narrowing casts lose nothing as long as the bar ranges stay within 16 bits.
    p.WindowSize = static_cast<int16_t>(WindowSizeScroll->value());
    p.ClickWidth = static_cast<int16_t>(WidthScroll->value());
    p.RepairWidth = static_cast<int16_t>(RepairScroll->value());
    p.ClickDisplayWidth = static_cast<int16_t>(DisplayWidthScroll->value());
    p.RelAmplitude = static_cast<int16_t>(RelAmpScroll->value());
    p.RelOffset = static_cast<int16_t>(OffsetScroll->value());
    p.Shape = ShapeChosen();
    return p;
}

void TSetClickDlg::TakeParams(DeclickParams& p) const {
    // The bars and shape travel as a nameless preset; the switches are not part of one and are
    // copied separately below.
    ApplyClickPreset(PresetShown(), p);
    p.IncludeUpdates = inclinterps->isChecked();
    p.UseBezier = bezieroption->isChecked();
    p.UseAR = arrepair->isChecked();
    p.ProcessLeft = processleft->isChecked();
    p.ProcessRight = processright->isChecked();
}

// A preset only fills the dialog; the rules may move the bars away from its values.
void TSetClickDlg::click_typesClick(const QString& name) {
    const ClickPreset* p = GetClickPreset(presets_, name.toStdString());
    // A name that is not in the list leaves the dialog untouched.
    if (!p) return;
    // Window, click and repair widths are set in the same order as on opening, so the same bar
    // wins a conflict: a preset with window 30 and width 12 ends with window 36.
    WindowSizeScroll->setValue(p->WindowSize);
    WidthScroll->setValue(p->ClickWidth);
    RepairScroll->setValue(p->RepairWidth);
    DisplayWidthScroll->setValue(p->ClickDisplayWidth);
    RelAmpScroll->setValue(p->RelAmplitude);
    OffsetScroll->setValue(p->RelOffset);
    CheckShape(p->Shape);
}

void TSetClickDlg::addpresetClick() {
    // Only a completely empty name is refused; one made of spaces passes.
    if (newname->text().isEmpty()) {
        ShowMessageText("Please supply a name for the new preset", MsgKind::Error);
        return;
    }
    // The new preset takes what the bars show now, including changes made after a preset was
    // chosen.
    ClickPreset p = PresetShown();
    p.Name = newname->text().toStdString();
    // A name already in use is left to Add to handle. The store's functions must all be set, since
    // calling an empty std::function throws.
    store_.Add(p);
    FillPresetList();
}

void TSetClickDlg::delpresetClick() {
    // Qt tracks the current item apart from the selection, so an item can be current without being
    // highlighted; testing both avoids deleting a preset the user has not selected.
    if (!click_types->currentItem() || !click_types->currentItem()->isSelected()) return;
    store_.Delete(click_types->currentItem()->text().toStdString());
    FillPresetList();
}

void TSetClickDlg::restorepresetsClick() {
    // Only the list is refreshed afterwards; the bars and shape keep their values until a preset
    // is chosen.
    store_.Restore();
    FillPresetList();
}

} // namespace vornel
