/*
 * Builds the dialog in its constructor and turns the state of its controls back into values
 * through Kind and Margin. The radio buttons are tied to CueKind by their ids in kinds_, while the
 * grid only places them on screen. Nothing is cached, so both methods give what the controls hold
 * at the moment of the call.
 */
#include "cues/dialogs/Cuedlg.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "core/dialogs/Dlgbuttons.h"
#include "core/dialogs/Widgets.h"

namespace vornel {

TAddCueDlg::TAddCueDlg(int margin, QWidget* parent) : QDialog(parent) {
    setObjectName("TAddCueDlg");
    setWindowTitle("Add Cue Point");

    cuetype = Named(new QGroupBox("Cue Point Type ", this), "cuetype");
    newtrack = Named(new QRadioButton("New Track with Safety Margin of:", cuetype), "newtrack");
    safety = Named(new QLineEdit(QString::number(margin), cuetype), "safety");
    // The validator limits what is typed; the starting margin set from code does not pass through
    // it.
    safety->setValidator(new QIntValidator(0, 999999, safety));
    safety->setMaximumWidth(60);
    trackidx1 = Named(new QRadioButton("Track, index 1", cuetype), "trackidx1");
    trackidx0 = Named(new QRadioButton("Track, index 0", cuetype), "trackidx0");
    index = Named(new QRadioButton("Index", cuetype), "index");
    newtrack->setChecked(true);
    // The ids are the enum values themselves, so reordering CueKind needs no change here. With no
    // button checked checkedId would give -1, which is no CueKind; the default choice above
    // prevents that.
    kinds_ = new QButtonGroup(this);
    kinds_->addButton(newtrack, static_cast<int>(CueKind::NewTrack));
    kinds_->addButton(trackidx1, static_cast<int>(CueKind::TrackIndex1));
    kinds_->addButton(trackidx0, static_cast<int>(CueKind::TrackIndex0));
    kinds_->addButton(index, static_cast<int>(CueKind::Index));
    auto* grid = new QGridLayout(cuetype);
    grid->addWidget(newtrack, 0, 0);
    grid->addWidget(safety, 0, 1);
    grid->addWidget(new QLabel("ms", cuetype), 0, 2);
    grid->addWidget(trackidx1, 1, 0, 1, 3);
    grid->addWidget(trackidx0, 2, 0, 1, 3);
    grid->addWidget(index, 3, 0, 1, 3);

    setstartmk = Named(new QCheckBox("Set Start Mark", this), "setstartmk");
    setstartmk->setChecked(true);

    const DialogButtons buttons = MakeDialogButtons(this, "Add_Cue_Point");
    OKBtn = buttons.OKBtn;
    CancelBtn = buttons.CancelBtn;
    HelpBtn = buttons.HelpBtn;

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(cuetype);
    layout->addWidget(setstartmk);
    layout->addWidget(buttons.Box);
    // Centring comes last because it first fits the dialog to its contents, which needs the
    // finished layout.
    CentreOnScreen(this);
}

CueKind TAddCueDlg::Kind() const {
    return static_cast<CueKind>(kinds_->checkedId());
}

int TAddCueDlg::Margin() const {
    // An empty field gives 0, since toInt returns 0 for text that is no number.
    return safety->text().toInt();
}

} // namespace vornel
