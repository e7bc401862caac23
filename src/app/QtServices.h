#pragma once
// The user-interface services of the editor: Qt message boxes and questions,
// the progress display in the main window's status panel, the cursors, the
// repaint request, the file dialogs and the help window.
#include <QStringList>

#include "core/Services.h"

namespace vornel {

class TMainForm;

// "Text|pattern|Text|pattern" as Qt name filters ("Text (pattern)"); "*.*" means every file.
QStringList NameFilters(const std::string& filter);

class QtServices : public Services {
public:
    explicit QtServices(TMainForm& form) : form_(form) {}

    void ShowMessage(const std::string& text, MsgKind kind) override;
    Answer Ask(const std::string& text, Buttons buttons, Look look) override;
    void ProgressStart(const std::string& caption) override;
    void ProgressSet(int percent) override;
    void ProgressEnd() override;
    void ProgressText(const std::string& caption) override;
    void ProcessMessages() override;
    void Beep() override;
    void SetCursor(CursorKind kind) override;
    void Invalidate() override;
    std::optional<std::string> AskOpenFileName(const FileDialogSetup& setup) override;
    std::optional<std::string> AskSaveFileName(const FileDialogSetup& setup) override;
    void ShowHelp(const std::string& topic) override;

private:
    std::optional<std::string> AskFileName(const FileDialogSetup& setup, bool save);

    TMainForm& form_;
    bool hourglass_ = false;
};

} // namespace vornel
