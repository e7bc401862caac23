#include "core/dialogs/Markrgn.h"

#include <QFormLayout>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "core/dialogs/Dlgbuttons.h"

namespace vornel {

Tmarkrgndlg::Tmarkrgndlg(QWidget* parent) : QDialog(parent) {
    setObjectName("Tmarkrgndlg");
    setWindowTitle("Mark Region");

    starttime = new QLineEdit(this);
    starttime->setObjectName("starttime");
    endtime = new QLineEdit(this);
    endtime->setObjectName("endtime");

    marktype = new QGroupBox(this);
    marktype->setObjectName("marktype");
    bytime = new QRadioButton("Mark by Time", marktype);
    bytime->setObjectName("bytime");
    bytime->setChecked(true);
    bysample = new QRadioButton("Mark by Sample#", marktype);
    bysample->setObjectName("bysample");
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
    return bysample->isChecked();
}

} // namespace vornel
