/*
 * Runs the window's controls in two directions. A moved bar goes to bars_, which hands positions
 * back through Show, while the switches and shape buttons write their parameter directly in their
 * toggled handlers. A chosen preset uses both routes: bars_ receives it and CheckShape marks its
 * button. The constructor has to create the widgets before it fills them, because Show and
 * CheckShape work through the widget pointers. Ending the preview is left to the two callbacks;
 * nothing here closes the window.
 */
#include "repair/dialogs/Dclkprvw.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QVBoxLayout>

#include "core/Services.h"
#include "core/dialogs/Widgets.h"
#include "repair/dialogs/Presetlist.h"

namespace vornel {

// The parameters and the preset list are kept by reference, so both must outlive the window. The
// callback given to bars_ uses widgets that do not exist yet while the initializer list runs.
TDeclickPreviewDlg::TDeclickPreviewDlg(DeclickParams& params, const ClickPresetList& presets,
                                       std::function<void()> stop, std::function<void()> remove,
                                       QWidget* parent)
    : QDialog(parent), params_(params), presets_(presets),
      bars_(params, [this](PreviewBar bar, int16_t position) { Show(bar, position); }),
      stop_(std::move(stop)) {
    setObjectName("TDeclickPreviewDlg");
    setWindowTitle("Declick Preview Parameters");
    // Always on top, with a title but no title-bar buttons: Stop and Remove end it.
    setWindowFlags(Qt::Dialog | Qt::WindowStaysOnTopHint | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    setModal(false);

    auto* bars = new QGridLayout;
    bars->setColumnStretch(1, 1);
    // Builds one row and stores the new scroll bar and label in the caller's members through the
    // two reference arguments.
    const auto bar = [&](PreviewBar which, const char* caption, const char* name, const char* textName,
                         QScrollBar*& scroll, QLabel*& text) {
        const PreviewBarRange range = RangeOf(which);
        scroll = Named(new QScrollBar(Qt::Horizontal, this), name);
        scroll->setRange(range.Min, range.Max);
        scroll->setPageStep(range.Large);
        scroll->setSingleStep(range.Small);
        scroll->setMinimumWidth(200);
        text = Named(new QLabel(this), textName);
        text->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        text->setMinimumWidth(40);
        // The enum value doubles as the grid row, so the order on screen follows PreviewBar, not
        // the order of the calls below.
        const int row = static_cast<int>(which);
        bars->addWidget(new QLabel(caption, this), row, 0);
        bars->addWidget(scroll, row, 1);
        bars->addWidget(text, row, 2);
        // setRange can lift the initial 0 to the bar's minimum and emit valueChanged. Connecting
        // only after it keeps that change from overwriting a parameter before the stored values
        // are shown.
        connect(scroll, &QScrollBar::valueChanged, this, [this, which](int v) { bars_.Set(which, v); });
    };
    bar(PreviewBar::WindowSize, "Window Size:", "wndszscrl", "wndsztxt", wndszscrl, wndsztxt);
    bar(PreviewBar::ClickWidth, "Click Width:", "clkwidscrl", "clkwidtxt", clkwidscrl, clkwidtxt);
    bar(PreviewBar::RepairWidth, "Repair Width:", "repwidscrl", "repwidtxt", repwidscrl, repwidtxt);
    bar(PreviewBar::RelAmplitude, "Rel. Ampl:", "relampscrl", "relamptxt", relampscrl, relamptxt);
    bar(PreviewBar::RelOffset, "Rel. Offset:", "reloffscrl", "relofftxt", reloffscrl, relofftxt);

    auto* shapes = Named(new QGroupBox("Shape ", this), "Shape");
    auto* shapeLayout = new QVBoxLayout(shapes);
    const struct {
        QRadioButton** Radio;
        const char* Name;
        const char* Caption;
        int16_t Shape;
    } radios[] = {{&hill, "hill", "Hill", csHill},
                  {&spike, "spike", "Spike", csSpike},
                  {&instant, "instant", "Instant", csInstantRise},
                  {&step, "step", "Step", csStep},
                  {&blip, "blip", "Blip", csBlip},
                  {&model, "model", "Model (AR)", csModel}};
    for (const auto& r : radios) {
        *r.Radio = Named(new QRadioButton(r.Caption, shapes), r.Name);
        shapeLayout->addWidget(*r.Radio);
        // Copied because the handler outlives the local radios table.
        const int16_t shape = r.Shape;
        // Going from Hill to Spike toggles both buttons. Only the one switched on writes, so the
        // outgoing button cannot put its old shape back, whichever signal comes first.
        connect(*r.Radio, &QRadioButton::toggled, this, [this, shape](bool on) {
            if (on) params_.Shape = shape;
        });
    }

    // Each switch stores its state whenever it changes, by a click or by the program.
    auto* checks = new QVBoxLayout;
    // The pointer to member picks the flag, so one handler body serves all the switches and writes
    // to params_ at the moment of the change.
    const auto check = [&](const char* caption, const char* name, bool DeclickParams::*field) {
        auto* box = Named(new QCheckBox(caption, this), name);
        checks->addWidget(box);
        connect(box, &QCheckBox::toggled, this, [this, field](bool on) { params_.*field = on; });
        return box;
    };
    declickon = check("Declicking On", "declickon", &DeclickParams::DeclickOn);
    procleftchk = check("Process Left Channel", "procleftchk", &DeclickParams::ProcessLeft);
    procrightchk = check("Process Right Channel", "procrightchk", &DeclickParams::ProcessRight);
    usechng = check("Include Updates in Detection", "usechng", &DeclickParams::IncludeUpdates);
    bezier = check("Repair with Bezier Curves", "bezier", &DeclickParams::UseBezier);
    arrepair = check("Repair with AR Model", "arrepair", &DeclickParams::UseAR);
    diffonly = check("Hear Only What Is Removed", "diffonly", &DeclickParams::DiffOnly);
    diffonly->setToolTip("Play the unrepaired sound less the repaired: only what the repair takes out");
    checks->addStretch();

    auto* counts = new QGridLayout;
    clickcount = Named(new QLabel("0", this), "clickcount");
    lastclickcount = Named(new QLabel("0", this), "lastclickcount");
    counts->addWidget(new QLabel("#clicks this pass:", this), 0, 0);
    counts->addWidget(clickcount, 0, 1);
    counts->addWidget(new QLabel("#clicks last pass:", this), 1, 0);
    counts->addWidget(lastclickcount, 1, 1);
    counts->setColumnStretch(1, 1);

    auto* presetBox = Named(new QGroupBox("Presets ", this), "Presets");
    click_types = Named(new QListWidget(presetBox), "click_types");
    auto* presetLayout = new QVBoxLayout(presetBox);
    presetLayout->addWidget(click_types);
    // A click chooses a preset, even the one already selected; so does moving
    // the selection with the keys.
    connect(click_types, &QListWidget::itemClicked, this,
            [this](QListWidgetItem* item) { click_typesClick(item->text()); });
    connect(click_types, &QListWidget::itemSelectionChanged, this, [this] {
        const QList<QListWidgetItem*> selected = click_types->selectedItems();
        // Clearing the selection emits this signal too, and first() must not be called on an empty
        // list. Clicking an unselected entry fires both signals, so click_typesClick then runs
        // twice for the same name.
        if (!selected.isEmpty()) click_typesClick(selected.first()->text());
    });

    BitBtn1 = Named(new QPushButton("Stop", this), "BitBtn1");
    BitBtn2 = Named(new QPushButton("Help", this), "BitBtn2");
    BitBtn3 = Named(new QPushButton("Remove", this), "BitBtn3");
    BitBtn3->setToolTip("Stop Preview and Remove Clicks");
    // Enter presses Stop unless another push button has the focus.
    BitBtn1->setDefault(true);
    connect(BitBtn1, &QPushButton::clicked, this, [this] { stop_(); });
    connect(BitBtn2, &QPushButton::clicked, this, [] { UI().ShowHelp("Declick_Preview"); });
    // Only this button needs remove, so the handler owns it; stop_ is a member because reject()
    // calls it as well.
    connect(BitBtn3, &QPushButton::clicked, this, [remove = std::move(remove)] { remove(); });
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(BitBtn1);
    buttons->addWidget(BitBtn2);
    buttons->addWidget(BitBtn3);

    auto* switches = new QHBoxLayout;
    switches->addWidget(shapes);
    switches->addLayout(checks, 1);
    auto* left = new QVBoxLayout;
    left->addLayout(bars);
    left->addLayout(switches);
    auto* right = new QVBoxLayout;
    right->addLayout(counts);
    right->addWidget(presetBox, 1);
    right->addLayout(buttons);
    auto* layout = new QHBoxLayout(this);
    layout->addLayout(left, 3);
    layout->addLayout(right, 2);

    // Opening: the preset names, the bars in their order with their rules, then the switches and the shape.
    FillPresetNames(click_types, presets_);
    // Has to follow the creation of all five bars and labels, since Show dereferences them.
    bars_.Init();
    // The boxes start unchecked and toggled fires only on a change: a stored true is written back
    // as true, and a stored false sends no signal. Filling the switches therefore leaves the
    // parameters as they were.
    declickon->setChecked(params_.DeclickOn);
    procleftchk->setChecked(params_.ProcessLeft);
    procrightchk->setChecked(params_.ProcessRight);
    usechng->setChecked(params_.IncludeUpdates);
    bezier->setChecked(params_.UseBezier);
    arrepair->setChecked(params_.UseAR);
    diffonly->setChecked(params_.DiffOnly);
    CheckShape(params_.Shape);
    CentreOnScreen(this);
}

QScrollBar* TDeclickPreviewDlg::Bar(PreviewBar bar) const {
    // Entries must stand in the order of the PreviewBar values, as in Text() below; otherwise a
    // position would appear on another parameter's bar.
    QScrollBar* const bars[] = {wndszscrl, clkwidscrl, repwidscrl, relampscrl, reloffscrl};
    return bars[static_cast<int>(bar)];
}

QLabel* TDeclickPreviewDlg::Text(PreviewBar bar) const {
    QLabel* const texts[] = {wndsztxt, clkwidtxt, repwidtxt, relamptxt, relofftxt};
    return texts[static_cast<int>(bar)];
}

// The bars follow the parameters; the rules have run already.
void TDeclickPreviewDlg::Show(PreviewBar bar, int16_t position) {
    QScrollBar* scroll = Bar(bar);
    // Without the blocker setValue would emit valueChanged and send the position back to bars_.Set
    // as if the user had moved the bar.
    const QSignalBlocker quiet(scroll);
    scroll->setValue(position);
    // The label needs its own update here because the blocked signal reaches nobody.
    Text(bar)->setText(QString::number(position));
}

void TDeclickPreviewDlg::CheckShape(int shape) {
    // Indexed by the shape number itself, so the order is that of the cs constants with
    // csInstantRise at 0, not the order on screen.
    QRadioButton* const byShape[] = {instant, spike, step, hill, blip, model};
    // A number outside the range leaves the buttons alone. Checking a new button also stores the
    // shape, through its toggled handler.
    if (shape >= csInstantRise && shape <= csModel) byShape[shape]->setChecked(true);
}

// The check boxes stay as they are.
void TDeclickPreviewDlg::click_typesClick(const QString& name) {
    // The lookup goes by name, not by row: of two entries with the same name, clicking either
    // applies the later one. An unknown name changes nothing.
    const ClickPreset* preset = GetClickPreset(presets_, name.toStdString());
    if (!preset) return;
    bars_.ChoosePreset(*preset);
    CheckShape(preset->Shape);
}

// The base version is not called, so the window stays visible until its owner closes it. QDialog
// also routes a close request here, which therefore stops the preview just as Esc does.
void TDeclickPreviewDlg::reject() {
    stop_();
}

} // namespace vornel
