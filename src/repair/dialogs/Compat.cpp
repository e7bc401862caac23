/*
 * Builds the dialog around the caller's starting values; the two texts stay exactly as typed, with
 * no parsing or range check here.
 */
#include "repair/dialogs/Compat.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "core/dialogs/Dlgbuttons.h"
#include "core/dialogs/Widgets.h"

namespace vornel {

TSetCompatParam::TSetCompatParam(const QString& timeLimit, const QString& relSize, bool forwardsChecked,
                                 QWidget* parent)
    : QDialog(parent) {
    setObjectName("TSetCompatParam");
    setWindowTitle("Compatible Block Parameters");

    // The dialog is the Qt parent and deletes these widgets, so the public pointers are valid only
    // as long as it lives.
    timelimit = Named(new QLineEdit(timeLimit, this), "timelimit");
    relsize = Named(new QLineEdit(relSize, this), "relsize");
    forwards = Named(new QCheckBox("Search Forwards in File", this), "forwards");
    forwards->setChecked(forwardsChecked);

    const DialogButtons buttons = MakeDialogButtons(this, "Compatible_Block_Parameters");
    OKBtn = buttons.OKBtn;
    CancelBtn = buttons.CancelBtn;
    HelpBtn = buttons.HelpBtn;

    auto* form = new QFormLayout;
    form->addRow("Time Limit for Search:", timelimit);
    form->addRow("Relative Sample Size:", relsize);
    // Constructed with the dialog as parent, this layout installs itself; form has no parent until
    // addLayout hands it over.
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(forwards);
    layout->addWidget(buttons.Box);
    OKBtn->setFocus();
    CentreOnScreen(this);
}

} // namespace vornel
