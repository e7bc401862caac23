#include "core/dialogs/Dlgbuttons.h"

#include <QDialog>
#include <QPushButton>

#include "core/Services.h"

namespace vornel {

namespace {
QPushButton* Button(QDialogButtonBox* box, const char* caption, QDialogButtonBox::ButtonRole role,
                    const char* name) {
    QPushButton* button = box->addButton(caption, role);
    button->setObjectName(name);
    return button;
}
} // namespace

DialogButtons MakeDialogButtons(QDialog* dialog, const char* helpTopic) {
    DialogButtons b;
    b.Box = new QDialogButtonBox(dialog);
    b.OKBtn = Button(b.Box, "OK", QDialogButtonBox::AcceptRole, "OKBtn");
    b.OKBtn->setDefault(true);
    b.CancelBtn = Button(b.Box, "Cancel", QDialogButtonBox::RejectRole, "CancelBtn");
    b.HelpBtn = Button(b.Box, "Help", QDialogButtonBox::HelpRole, "HelpBtn");
    QObject::connect(b.Box, &QDialogButtonBox::accepted, dialog, &QDialog::accept);
    QObject::connect(b.Box, &QDialogButtonBox::rejected, dialog, &QDialog::reject);
    const std::string topic = helpTopic;
    QObject::connect(b.Box, &QDialogButtonBox::helpRequested, dialog, [topic] { UI().ShowHelp(topic); });
    return b;
}

} // namespace vornel
