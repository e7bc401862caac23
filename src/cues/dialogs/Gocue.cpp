#include "cues/dialogs/Gocue.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

#include "core/dialogs/Widgets.h"

namespace vornel {

TGoCueDlg::TGoCueDlg(const std::vector<std::string>& lines, QWidget* parent) : QDialog(parent) {
    setObjectName("TGoCueDlg");
    setWindowTitle("Go To Cue Point");

    cuelist = Named(new QListWidget(this), "cuelist");
    for (const std::string& line : lines) cuelist->addItem(QString::fromStdString(line));
    if (cuelist->count() > 0) cuelist->setCurrentRow(0);
    connect(cuelist, &QListWidget::itemDoubleClicked, this, &QDialog::accept);
    setstartmk = Named(new QCheckBox("Set Start Mark", this), "setstartmk");
    setstartmk->setChecked(true);

    auto* buttons = new QDialogButtonBox(this);
    OKBtn = Named(buttons->addButton("OK", QDialogButtonBox::AcceptRole), "OKBtn");
    OKBtn->setDefault(true);
    CancelBtn = Named(buttons->addButton("Cancel", QDialogButtonBox::RejectRole), "CancelBtn");
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(cuelist);
    layout->addWidget(setstartmk);
    layout->addWidget(buttons);
    cuelist->setFocus();
    CentreOnScreen(this);
}

} // namespace vornel
