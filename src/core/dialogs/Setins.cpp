/*
 * Lays out a dialog that takes a length and the unit it is given in. The text is not parsed or
 * checked here, so the caller reads len and looks at which radio button is checked.
 */
#include "core/dialogs/Setins.h"

#include <QFormLayout>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "core/dialogs/Dlgbuttons.h"
#include "core/dialogs/Widgets.h"

namespace vornel {

TInsertLength::TInsertLength(QWidget* parent) : QDialog(parent) {
    setObjectName("TInsertLength");
    setWindowTitle("Set Insertion Length");
    // Clears just the close-button hint and keeps the other window flags, leaving the buttons as
    // the visible way out.
    setWindowFlags(windowFlags() & ~Qt::WindowCloseButtonHint);

    len = Named(new QLineEdit(this), "len");
    auto* instype = Named(new QGroupBox("Type of Insertion ", this), "instype");
    // Both choices are children of instype and therefore exclusive.
    time = Named(new QRadioButton("Time (min:sec.frac)", instype), "time");
    samples = Named(new QRadioButton("Exact Number of Samples", instype), "samples");
    time->setChecked(true);
    auto* types = new QVBoxLayout(instype);
    types->addWidget(time);
    types->addWidget(samples);

    const DialogButtons buttons = MakeDialogButtons(this, "Set_Insertion_Length");
    OKBtn = buttons.OKBtn;
    CancelBtn = buttons.CancelBtn;
    HelpBtn = buttons.HelpBtn;

    auto* form = new QFormLayout;
    form->addRow("Length:", len);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(instype);
    layout->addWidget(buttons.Box);
    len->setFocus();
}

} // namespace vornel
