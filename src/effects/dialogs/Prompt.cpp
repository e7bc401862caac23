/*
 * Asks for one line of text in a modal box that lives on the stack for the length of the call.
 */
#include "effects/dialogs/Prompt.h"

#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

#include "core/dialogs/Dlgbuttons.h"
#include "core/dialogs/Widgets.h"

namespace vornel {

std::optional<QString> prompt(QWidget* parent, const QString& question) {
    QDialog box(parent);
    box.setObjectName("prompt");
    box.setWindowTitle("Vornel");
    auto* answer = Named(new QLineEdit(&box), "answer");
    auto* layout = new QVBoxLayout(&box);
    layout->addWidget(new QLabel(question, &box));
    layout->addWidget(answer);
    layout->addWidget(MakeDialogButtons(&box, nullptr).Box);
    answer->setFocus();
    CentreOnScreen(&box);
    // OK with nothing typed returns an empty string, so a caller can tell it from Cancel, which
    // returns no value.
    if (box.exec() != QDialog::Accepted) return std::nullopt;
    return answer->text();
}

} // namespace vornel
