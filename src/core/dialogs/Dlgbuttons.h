#pragma once
// The OK, Cancel and Help row of a dialog: OK (the default) accepts, Cancel
// rejects and Help opens the dialog's help topic. A dialog without a help
// topic (nullptr) gets no Help button.
#include <QDialogButtonBox>

class QDialog;
class QPushButton;

namespace vornel {

struct DialogButtons {
    QDialogButtonBox* Box = nullptr;
    QPushButton* OKBtn = nullptr;
    QPushButton* CancelBtn = nullptr;
    QPushButton* HelpBtn = nullptr; // none without a help topic
};

DialogButtons MakeDialogButtons(QDialog* dialog, const char* helpTopic);

} // namespace vornel
