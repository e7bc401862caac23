#pragma once
// The user-interface services of vornel-cli: messages go to stderr prefixed
// by their kind, questions are answered by the --yes flag, the progress
// display is a bar on stderr when it is a terminal, and Ctrl+C stops a long
// operation the way the editor's Cancel button does.
#include "core/Services.h"

namespace vornel::cli {

class ConsoleServices : public Services {
public:
    // Installs itself as the program's services and catches SIGINT; the
    // destructor puts both back.
    ConsoleServices();
    ~ConsoleServices() override;
    ConsoleServices(const ConsoleServices&) = delete;
    ConsoleServices& operator=(const ConsoleServices&) = delete;

    bool AssumeYes = false;    // answer Yes or OK; otherwise No, or Cancel where there is no No
    static bool Interrupted(); // Ctrl+C was pressed
    // The run's output is complete and in place: a Ctrl+C from now on no
    // longer makes the run count as interrupted, so exit 130 always means
    // that nothing was written.
    static void Settle();
    static bool Settled();
    // An error was shown: the run has failed whatever its command returns.
    bool ErrorShown() const { return errorShown_; }

    void ShowMessage(const std::string& text, MsgKind kind) override;
    Answer Ask(const std::string& text, Buttons buttons, Look look) override;
    void ProgressStart(const std::string& caption) override;
    void ProgressSet(int percent) override;
    void ProgressEnd() override;
    // Hands a Ctrl+C on to the running operation by clearing Prog.CancelFlag.
    void ProcessMessages() override;
    void Beep() override {}
    void SetCursor(CursorKind) override {}
    void Invalidate() override {}
    // Files are named on the command line; nothing is asked for.
    std::optional<std::string> AskOpenFileName(const FileDialogSetup&) override { return std::nullopt; }
    std::optional<std::string> AskSaveFileName(const FileDialogSetup&) override { return std::nullopt; }

private:
    void ClearBar();
    void DrawBar();

    bool tty_;
    bool errorShown_ = false;
    bool barShown_ = false;
    std::string caption_;
    int percent_ = 0;
};

} // namespace vornel::cli
