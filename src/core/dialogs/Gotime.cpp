#include "core/dialogs/Gotime.h"

#include <QFormLayout>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "core/dialogs/Dlgbuttons.h"

namespace vornel {

namespace {
QRadioButton* Radio(const char* name, const char* caption, QWidget* parent) {
    auto* radio = new QRadioButton(caption, parent);
    radio->setObjectName(name);
    return radio;
}
} // namespace

TGotoTimeDlg::TGotoTimeDlg(QWidget* parent) : QDialog(parent) {
    setObjectName("TGotoTimeDlg");
    setWindowTitle("Goto Time");

    time = new QLineEdit(this);
    time->setObjectName("time");
    auto* marks = new QGroupBox("Selection Marks", this);
    setstart = Radio("setstart", "Set Start Mark", marks);
    setend = Radio("setend", "Set End Mark", marks);
    setnone = Radio("setnone", "Do Not Set Mark", marks);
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
    return setstart->isChecked() ? 0 : setend->isChecked() ? 1 : 2;
}

} // namespace vornel
