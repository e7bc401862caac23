#include "core/dialogs/Markrgn.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "core/Services.h"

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

    auto* buttons = new QDialogButtonBox(this);
    OKBtn = buttons->addButton("OK", QDialogButtonBox::AcceptRole);
    OKBtn->setObjectName("OKBtn");
    OKBtn->setDefault(true);
    CancelBtn = buttons->addButton("Cancel", QDialogButtonBox::RejectRole);
    CancelBtn->setObjectName("CancelBtn");
    HelpBtn = buttons->addButton("Help", QDialogButtonBox::HelpRole);
    HelpBtn->setObjectName("HelpBtn");
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(buttons, &QDialogButtonBox::helpRequested, this, [] { UI().ShowHelp("Mark_Region_Dialog"); });

    auto* form = new QFormLayout;
    form->addRow("Start:", starttime);
    form->addRow("End:", endtime);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(marktype);
    layout->addWidget(buttons);
    starttime->setFocus();
}

bool Tmarkrgndlg::BySample() const {
    return bysample->isChecked();
}

} // namespace vornel
