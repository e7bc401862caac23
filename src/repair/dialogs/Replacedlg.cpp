/*
 * Collects where the replacement data starts and how much is replaced: the selected region or a
 * typed number of samples. The two radio buttons share the dialog as parent, so Qt keeps them
 * exclusive, and editing the count switches to the second. Both edits stay plain text; whoever
 * reads them must parse them and check the range.
 */
#include "repair/dialogs/Replacedlg.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "core/dialogs/Dlgbuttons.h"
#include "core/dialogs/Widgets.h"

namespace vornel {

TReplaceDlg::TReplaceDlg(int32_t startAt, QWidget* parent) : QDialog(parent) {
    setObjectName("TReplaceDlg");
    setWindowTitle("Select Replacement Data");

    startat = Named(new QLineEdit(QString::number(startAt), this), "startat");
    rep_region = Named(new QRadioButton("Replace Selected Region", this), "rep_region");
    rep_nsamps = Named(new QRadioButton("Replace No. of Samples:", this), "rep_nsamps");
    length = Named(new QLineEdit(this), "length");
    // The region is the starting choice because length opens empty and would give no count to work
    // with.
    rep_region->setChecked(true);
    // Typing a count means replacing that many samples.
    connect(length, &QLineEdit::textEdited, rep_nsamps, [this] { rep_nsamps->setChecked(true); });

    auto* grid = new QGridLayout;
    grid->addWidget(new QLabel("Start at Sample:", this), 0, 0);
    grid->addWidget(startat, 0, 1);
    grid->addWidget(rep_region, 1, 0, 1, 2);
    grid->addWidget(rep_nsamps, 2, 0);
    grid->addWidget(length, 2, 1);

    const DialogButtons buttons = MakeDialogButtons(this, "Select_Replacement_Data");
    OKBtn = buttons.OKBtn;
    CancelBtn = buttons.CancelBtn;
    HelpBtn = buttons.HelpBtn;
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addWidget(buttons.Box);
    startat->setFocus();
    CentreOnScreen(this);
}

} // namespace vornel
