/*
 * Lays out a dialog with two text fields and a choice of how to read them. Accepting it converts
 * and checks nothing: the caller reads both texts and asks BySample whether they are sample
 * numbers or times. The same two fields serve both readings.
 */
#include "core/dialogs/Markrgn.h"

#include <QFormLayout>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "core/dialogs/Dlgbuttons.h"
#include "core/dialogs/Widgets.h"

namespace vornel {

Tmarkrgndlg::Tmarkrgndlg(QWidget* parent) : QDialog(parent) {
    setObjectName("Tmarkrgndlg");
    setWindowTitle("Mark Region");

    starttime = Named(new QLineEdit(this), "starttime");
    endtime = Named(new QLineEdit(this), "endtime");

    marktype = Named(new QGroupBox(this), "marktype");
    // Both buttons have marktype as parent, which makes them exclusive.
    bytime = Named(new QRadioButton("Mark by Time", marktype), "bytime");
    bytime->setChecked(true);
    bysample = Named(new QRadioButton("Mark by Sample#", marktype), "bysample");
    auto* types = new QVBoxLayout(marktype);
    types->addWidget(bytime);
    types->addWidget(bysample);

    const DialogButtons buttons = MakeDialogButtons(this, "Mark_Region_Dialog");
    OKBtn = buttons.OKBtn;
    CancelBtn = buttons.CancelBtn;
    HelpBtn = buttons.HelpBtn;

    auto* form = new QFormLayout;
    form->addRow("Start:", starttime);
    form->addRow("End:", endtime);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(marktype);
    layout->addWidget(buttons.Box);
    starttime->setFocus();
}

bool Tmarkrgndlg::BySample() const {
    // One button is checked from the start and the pair is exclusive, so false means by time.
    return bysample->isChecked();
}

} // namespace vornel
