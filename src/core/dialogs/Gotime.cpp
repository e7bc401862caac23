/*
 * Lays out a dialog that takes a time and a choice of selection mark. The time stays plain text
 * here: it is neither parsed nor checked, which is left to the caller. Mark turns the radio
 * buttons into a number once the user has chosen.
 */
#include "core/dialogs/Gotime.h"

#include <QFormLayout>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "core/dialogs/Dlgbuttons.h"
#include "core/dialogs/Widgets.h"

namespace vornel {

TGotoTimeDlg::TGotoTimeDlg(QWidget* parent) : QDialog(parent) {
    setObjectName("TGotoTimeDlg");
    setWindowTitle("Goto Time");

    time = Named(new QLineEdit(this), "time");
    auto* marks = new QGroupBox("Selection Marks", this);
    // Sharing the parent marks makes the three buttons exclusive, so checking one clears the
    // others.
    setstart = Named(new QRadioButton("Set Start Mark", marks), "setstart");
    setend = Named(new QRadioButton("Set End Mark", marks), "setend");
    setnone = Named(new QRadioButton("Do Not Set Mark", marks), "setnone");
    setstart->setChecked(true);
    auto* markLayout = new QVBoxLayout(marks);
    markLayout->addWidget(setstart);
    markLayout->addWidget(setend);
    markLayout->addWidget(setnone);

    const DialogButtons buttons = MakeDialogButtons(this, "Goto_Time_Dialog");
    OKBtn = buttons.OKBtn;
    CancelBtn = buttons.CancelBtn;
    HelpBtn = buttons.HelpBtn;

    auto* form = new QFormLayout;
    form->addRow("Time:", time);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(marks);
    layout->addWidget(buttons.Box);
    time->setFocus();
}

int TGotoTimeDlg::Mark() const {
    // 2 is what remains when neither of the first two is checked, so setnone itself is not asked.
    return setstart->isChecked() ? 0 : setend->isChecked() ? 1 : 2;
}

} // namespace vornel
