// The main window's side of the shaping commands: the replacement dialog
// and the status note.
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>

#include "Main.h"
#include "repair/dialogs/Replacedlg.h"

namespace vornel {

std::optional<Editor::ReplaceAnswer> TMainForm::AskReplacement(int32_t startAt) {
    TReplaceDlg dialog(startAt, this);
    if (dialog.exec() != QDialog::Accepted) return std::nullopt;
    return ReplaceAnswer{dialog.startat->text().toStdString(), dialog.rep_region->isChecked(),
                         dialog.length->text().toStdString()};
}

void TMainForm::ShowStatusNote(const std::string& text) {
    pagesamples->setText(QString::fromStdString(text));
}

} // namespace vornel
