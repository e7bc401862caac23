#include "repair/dialogs/Goclick.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "core/dialogs/Widgets.h"

namespace vornel {

TGotoClkDlg::TGotoClkDlg(QWidget* parent) : QDialog(parent) {
    setObjectName("TGotoClkDlg");
    setWindowTitle("Goto Click");

    clickno = new QLineEdit(this);
    clickno->setObjectName("clickno");
    auto* buttons = new QDialogButtonBox(this);
    OKBtn = buttons->addButton("OK", QDialogButtonBox::AcceptRole);
    OKBtn->setObjectName("OKBtn");
    OKBtn->setDefault(true);
    CancelBtn = buttons->addButton("Cancel", QDialogButtonBox::RejectRole);
    CancelBtn->setObjectName("CancelBtn");
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto* form = new QFormLayout;
    form->addRow("Click Number:", clickno);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(buttons);
    clickno->setFocus();
    CentreOnScreen(this);
}

} // namespace vornel
