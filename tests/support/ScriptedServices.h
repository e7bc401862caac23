#pragma once
// User-interface services for tests: they record every message, question,
// progress caption and beep, and answer questions and file dialogs from queues.
#include <deque>
#include <optional>
#include <string>
#include <vector>

#include "core/Services.h"

namespace vornel::test {

class ScriptedServices : public Services {
public:
    struct Message {
        std::string Text;
        MsgKind Kind;
    };
    std::vector<Message> Messages;
    std::vector<std::string> Questions;
    std::vector<std::string> Captions; // progress captions in order
    std::vector<std::string> Statuses; // captions replaced while a progress display runs
    std::vector<int> Percents;
    int Beeps = 0;
    int Invalidations = 0;
    std::deque<Answer> Answers;                       // next answers; Cancel when empty
    std::deque<std::optional<std::string>> FileNames; // next file-dialog results; none when empty
    std::vector<FileDialogSetup> Dialogs;
    int CancelAfterSteps = -1; // clear CancelFlag after this many progress steps (-1 = never)
    std::vector<std::string> HelpTopics;

    ScriptedServices() { InstallServices(this); }
    ~ScriptedServices() override { InstallServices(nullptr); }

    void ShowMessage(const std::string& text, MsgKind kind) override { Messages.push_back({text, kind}); }
    Answer Ask(const std::string& text, Buttons, Look) override;
    void ProgressStart(const std::string& caption) override { Captions.push_back(caption); }
    void ProgressSet(int percent) override { Percents.push_back(percent); }
    void ProgressEnd() override {}
    void ProgressText(const std::string& caption) override { Statuses.push_back(caption); }
    void ProcessMessages() override;
    void Beep() override { ++Beeps; }
    void SetCursor(CursorKind) override {}
    void Invalidate() override { ++Invalidations; }
    std::optional<std::string> AskOpenFileName(const FileDialogSetup& setup) override {
        return NextFile(setup);
    }
    std::optional<std::string> AskSaveFileName(const FileDialogSetup& setup) override {
        return NextFile(setup);
    }
    void ShowHelp(const std::string& topic) override { HelpTopics.push_back(topic); }

    std::string LastMessage() const { return Messages.empty() ? std::string() : Messages.back().Text; }

private:
    std::optional<std::string> NextFile(const FileDialogSetup& setup);
    int steps_ = 0;
};

} // namespace vornel::test
