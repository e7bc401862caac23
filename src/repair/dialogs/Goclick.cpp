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

    clickno = Named(new QLineEdit(this), "clickno");
    auto* buttons = new QDialogButtonBox(this);
    OKBtn = Named(buttons->addButton("OK", QDialogButtonBox::AcceptRole), "OKBtn");
    OKBtn->setDefault(true);
    CancelBtn = Named(buttons->addButton("Cancel", QDialogButtonBox::RejectRole), "CancelBtn");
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
