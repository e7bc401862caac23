/*
 * Asks for a click number and leaves it as text in clickno. Nothing here parses or checks the
 * entry, so the reader of the edit must cope with empty or non-numeric text.
 */
#include "repair/dialogs/Goclick.h"

#include <QFormLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "core/dialogs/Dlgbuttons.h"
#include "core/dialogs/Widgets.h"

namespace vornel {

TGotoClkDlg::TGotoClkDlg(QWidget* parent) : QDialog(parent) {
    setObjectName("TGotoClkDlg");
    setWindowTitle("Goto Click");

    clickno = Named(new QLineEdit(this), "clickno");
    // Unlike TReplaceDlg, this passes no name and takes no Help button.
    const DialogButtons buttons = MakeDialogButtons(this, nullptr);
    OKBtn = buttons.OKBtn;
    CancelBtn = buttons.CancelBtn;

    auto* form = new QFormLayout;
    form->addRow("Click Number:", clickno);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(buttons.Box);
    clickno->setFocus();
    CentreOnScreen(this);
}

} // namespace vornel
