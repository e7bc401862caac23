#pragma once
// The user-interface services seam: message boxes and questions, the progress
// display with its Cancel button, letting pending window messages run, the
// beep, the cursor, the repaint request and the file dialogs. The editor
// installs Qt services, vornel-cli console services, tests scripted ones.
#include <cstdint>
#include <optional>
#include <string>

namespace vornel {

enum class MsgKind { Warning = 0, Error = 1, Information = 2 };
enum class Buttons { YesNo, YesNoCancel, OkCancel };
enum class Look { Confirm, Warning };
enum class Answer { Yes, No, Ok, Cancel };
enum class CursorKind { Default, Hourglass, UpArrow, Cross };

// What a file dialog shows: its title, filter ("Text|pattern|Text|pattern"),
// default extension and the name proposed, and whether a save dialog asks
// before an existing file is chosen (commands that ask for themselves say no).
struct FileDialogSetup {
    std::string Title;
    std::string Filter;
    std::string DefaultExt;
    std::string FileName;
    bool AskOverwrite = true;
};

extern const char* const WavFilter; // "WAV Files (*.wav)|*.wav|All Files (*.*)|*.*"

// The interface every message, question, progress display and file dialog goes through.
class Services {
public:
    virtual ~Services() = default;
    virtual void ShowMessage(const std::string& text, MsgKind kind) = 0;
    // Line breaks in questions are carriage returns inside the text.
    virtual Answer Ask(const std::string& text, Buttons buttons, Look look) = 0;

    // Progress display: the caption goes into the status text, the gauge and
    // the Cancel button appear; the Cancel button clears Prog.CancelFlag.
    virtual void ProgressStart(const std::string& caption) = 0;
    virtual void ProgressSet(int percent) = 0;
    virtual void ProgressEnd() = 0;
    // Replaces the caption of the running progress display; the gauge stays.
    virtual void ProgressText(const std::string& caption) {}
    virtual void ProcessMessages() = 0;

    virtual void Beep() = 0;
    virtual void SetCursor(CursorKind kind) = 0;
    virtual void Invalidate() = 0; // repaint the whole main window

    // File dialogs: the chosen path, or nothing when the user cancelled.
    virtual std::optional<std::string> AskOpenFileName(const FileDialogSetup& setup) = 0;
    virtual std::optional<std::string> AskSaveFileName(const FileDialogSetup& setup) = 0;

    virtual void ShowHelp(const std::string& topic) {}
};

// Services that show nothing and answer Cancel; installed until a real set is.
class NullServices : public Services {
public:
    void ShowMessage(const std::string&, MsgKind) override {}
    Answer Ask(const std::string&, Buttons, Look) override { return Answer::Cancel; }
    void ProgressStart(const std::string&) override {}
    void ProgressSet(int) override {}
    void ProgressEnd() override {}
    void ProcessMessages() override {}
    void Beep() override {}
    void SetCursor(CursorKind) override {}
    void Invalidate() override {}
    std::optional<std::string> AskOpenFileName(const FileDialogSetup&) override { return std::nullopt; }
    std::optional<std::string> AskSaveFileName(const FileDialogSetup&) override { return std::nullopt; }
};

// The installed services (never null). Install passes ownership to the caller's scope.
Services& UI();
void InstallServices(Services* services); // nullptr reinstalls the null services

// Modal message box with one OK button: kind 0 warning, 1 error, 2 information.
void ShowMessageText(const std::string& text, MsgKind kind);
inline void ShowMessageText(const std::string& text, int kind) {
    ShowMessageText(text, static_cast<MsgKind>(kind));
}

// Invalidates the main window, or only notes the request while a macro runs.
void RefreshDisplay();
// Ends a macro's refresh hold, repainting once if anything asked for it.
void ReleaseRefresh();

// The progress-display protocol of every long operation: the constructor
// shows the caption, gauge and Cancel button and sets CancelFlag; Step()
// sets the gauge when the percentage changed and lets pending messages run;
// the destructor hides gauge and Cancel and restores the cursor.
class Progress {
public:
    explicit Progress(const std::string& caption);
    ~Progress();
    Progress(const Progress&) = delete;
    Progress& operator=(const Progress&) = delete;

    void Step(int percent);
    void Caption(const std::string& caption); // a new stage: new caption, gauge at 0
    void Status(const std::string& caption);  // a new caption, the gauge where it was
    static bool Going();                      // CancelFlag: false once the user pressed Cancel
    // done of total as a whole percent; 0 while total is 0.
    static int Percent(int64_t done, int64_t total) {
        return total > 0 ? static_cast<int>(done * 100 / total) : 0;
    }

private:
    int percent_ = -1;
};

// The cursor a finished operation restores: the Redraw Wave Mode cursor while
// that mode is on, else the default arrow.
void RestoreCursor();

} // namespace vornel
