/*
 * Asks what to do about a file that already exists. Each button ends the dialog through done()
 * with its own Choice, which exec() then returns.
 */
#include "cues/dialogs/Existcue.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "core/dialogs/Widgets.h"

namespace vornel {

TExistCueDlg::TExistCueDlg(const std::string& path, QWidget* parent) : QDialog(parent) {
    setObjectName("TExistCueDlg");
    setWindowTitle("Existing Cue File");

    filename = Named(new QLabel(QString::fromStdString(path + " already exists"), this), "filename");
    auto* box = new QDialogButtonBox(this);
    AppendBtn = Named(box->addButton("Append", QDialogButtonBox::AcceptRole), "AppendBtn");
    OverwriteBtn = Named(box->addButton("Overwrite", QDialogButtonBox::AcceptRole), "OverwriteBtn");
    CancelBtn = Named(box->addButton("Cancel", QDialogButtonBox::RejectRole), "CancelBtn");
    // Enter takes Append unless another button has the focus.
    AppendBtn->setDefault(true);
    // Append and Overwrite share AcceptRole, so the role cannot tell them apart; done() gives 1 or
    // 2.
    connect(AppendBtn, &QPushButton::clicked, this, [this] { done(Appended); });
    connect(OverwriteBtn, &QPushButton::clicked, this, [this] { done(Overwritten); });
    // Escape gives 0 as well, since QDialog's reject() ends with Rejected, which equals Cancelled.
    connect(CancelBtn, &QPushButton::clicked, this, [this] { done(Cancelled); });

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(filename);
    layout->addWidget(box);
    CentreOnScreen(this);
}

} // namespace vornel
