/*
 * Shows the given lines as a list to choose from, with a check box below it. Rows are added in the
 * order of lines, so row n of cuelist is lines[n]. The dialog moves nothing itself: the choice
 * stays in its public controls.
 */
#include "cues/dialogs/Gocue.h"

#include <QCheckBox>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

#include "core/dialogs/Dlgbuttons.h"
#include "core/dialogs/Widgets.h"

namespace vornel {

TGoCueDlg::TGoCueDlg(const std::vector<std::string>& lines, QWidget* parent) : QDialog(parent) {
    setObjectName("TGoCueDlg");
    setWindowTitle("Go To Cue Point");

    cuelist = Named(new QListWidget(this), "cuelist");
    for (const std::string& line : lines) cuelist->addItem(QString::fromStdString(line));
    // With no lines the current row stays -1.
    if (cuelist->count() > 0) cuelist->setCurrentRow(0);
    // A double click accepts at once, with the clicked row current.
    connect(cuelist, &QListWidget::itemDoubleClicked, this, &QDialog::accept);
    setstartmk = Named(new QCheckBox("Set Start Mark", this), "setstartmk");
    setstartmk->setChecked(true);

    const DialogButtons buttons = MakeDialogButtons(this, nullptr);
    OKBtn = buttons.OKBtn;
    CancelBtn = buttons.CancelBtn;

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(cuelist);
    layout->addWidget(setstartmk);
    layout->addWidget(buttons.Box);
    cuelist->setFocus();
    CentreOnScreen(this);
}

} // namespace vornel
