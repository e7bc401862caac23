/*
 * Builds the button row that several dialogs share and wires it to the dialog's own accept and
 * reject. The dialog owns the box and the box its buttons, so the returned struct holds plain
 * pointers that callers must not delete.
 */
#include "core/dialogs/Dlgbuttons.h"

#include <QDialog>
#include <QPushButton>

#include "core/Services.h"
#include "core/dialogs/Widgets.h"

namespace vornel {

DialogButtons MakeDialogButtons(QDialog* dialog, const char* helpTopic) {
    DialogButtons b;
    b.Box = new QDialogButtonBox(dialog);
    b.OKBtn = Named(b.Box->addButton("OK", QDialogButtonBox::AcceptRole), "OKBtn");
    b.OKBtn->setDefault(true);
    b.CancelBtn = Named(b.Box->addButton("Cancel", QDialogButtonBox::RejectRole), "CancelBtn");
    QObject::connect(b.Box, &QDialogButtonBox::accepted, dialog, &QDialog::accept);
    QObject::connect(b.Box, &QDialogButtonBox::rejected, dialog, &QDialog::reject);
    if (!helpTopic) return b;
    b.HelpBtn = Named(b.Box->addButton("Help", QDialogButtonBox::HelpRole), "HelpBtn");
    // Copied because the handler runs long after this call, when the caller's text may be gone.
    const std::string topic = helpTopic;
    QObject::connect(b.Box, &QDialogButtonBox::helpRequested, dialog, [topic] { UI().ShowHelp(topic); });
    return b;
}

} // namespace vornel
