// The main window's side of the shaping commands: the replacement dialog
// the status note and the insertion length.
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>

#include "Main.h"
#include "core/dialogs/Setins.h"
#include "repair/dialogs/Replacedlg.h"

namespace vornel {

std::optional<Editor::ReplaceAnswer> TMainForm::AskReplacement(int32_t startAt) {
    TReplaceDlg dialog(startAt, this);
    if (dialog.exec() != QDialog::Accepted) return std::nullopt;
    return ReplaceAnswer{dialog.startat->text().toStdString(), dialog.rep_region->isChecked(),
                         dialog.length->text().toStdString()};
}

std::optional<Editor::InsertLengthAnswer> TMainForm::AskInsertLength() {
    TInsertLength dialog(this);
    if (dialog.exec() != QDialog::Accepted) return std::nullopt;
    return InsertLengthAnswer{dialog.len->text().toStdString(), dialog.time->isChecked()};
}

void TMainForm::ShowStatusNote(const std::string& text) {
    pagesamples->setText(QString::fromStdString(text));
}

} // namespace vornel
