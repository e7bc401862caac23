// The main window's side of the macros: the macro editor and the hints of the macro buttons.
#include <QToolButton>

#include "Main.h"
#include "shell/dialogs/Macro.h"

namespace vornel {

// Done writes the table; a window closed otherwise keeps what was stored in memory only.
void TMainForm::ShowMacroSetup() {
    TMacroSetup dialog(Macros, ClickPresets, this);
    if (dialog.exec() == QDialog::Accepted)
        WriteMacros();
    else
        SetMacroButtonHints();
}

void TMainForm::MacroHintsChanged() {
    for (int n = 1; n <= MacroSlotCount; ++n)
        if (QToolButton* button = Button("MacroButton" + std::to_string(n)))
            button->setToolTip(QString::fromStdString(MacroHints[n - 1]));
}

} // namespace vornel
