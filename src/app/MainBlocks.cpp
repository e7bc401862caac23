// The main window's side of the Blocks menu: the compatible-block parameter dialog.
#include <QCheckBox>
#include <QLineEdit>

#include "Main.h"
#include "repair/dialogs/Compat.h"

namespace vornel {

bool TMainForm::ShowSetCompatParam(CompatAnswer& answer) {
    TSetCompatParam dialog(QString::fromStdString(answer.TimeLimit), QString::fromStdString(answer.RelSize),
                           answer.Forwards, this);
    if (dialog.exec() != QDialog::Accepted) return false;
    answer.TimeLimit = dialog.timelimit->text().toStdString();
    answer.RelSize = dialog.relsize->text().toStdString();
    answer.Forwards = dialog.forwards->isChecked();
    return true;
}

} // namespace vornel
