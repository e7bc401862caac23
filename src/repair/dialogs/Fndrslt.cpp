/*
 * Shows how many clicks a search found and turns the answer into the dialog's result code. OK ends
 * with Accepted, Remove with RemoveResult; the removal itself is left to the caller.
 */
#include "repair/dialogs/Fndrslt.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "core/dialogs/Widgets.h"

namespace vornel {

TFindResultDlg::TFindResultDlg(int count, QWidget* parent) : QDialog(parent) {
    setObjectName("TFindResultDlg");
    setWindowTitle("Find Clicks Result");

    nclicks = Named(new QLabel(QString::number(count) + " Potential Clicks Found", this), "nclicks");
    nclicks->setAlignment(Qt::AlignCenter);
    OKBtn = Named(new QPushButton("OK", this), "OKBtn");
    OKBtn->setDefault(true);
    RemoveBtn = Named(new QPushButton("&Remove", this), "RemoveBtn");
    // With a count of 0 there is nothing to remove, so Remove stays grey.
    RemoveBtn->setEnabled(count > 0);
    connect(OKBtn, &QPushButton::clicked, this, &QDialog::accept);
    // RemoveResult is 2, which keeps it apart from QDialog's Rejected (0) and Accepted (1).
    connect(RemoveBtn, &QPushButton::clicked, this, [this] { done(RemoveResult); });

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(OKBtn);
    buttons->addWidget(RemoveBtn);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(nclicks);
    layout->addLayout(buttons);
    OKBtn->setFocus();
    CentreOnScreen(this);
}

} // namespace vornel
