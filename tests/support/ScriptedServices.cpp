/*
 * Plays back queued answers and file names in order, logging each request before looking at its
 * queue.
 */
#include "support/ScriptedServices.h"

#include "core/Globals.h"

namespace vornel::test {

Answer ScriptedServices::Ask(const std::string& text, Buttons, Look) {
    Questions.push_back(text);
    if (Answers.empty()) return Answer::Cancel;
    Answer a = Answers.front();
    Answers.pop_front();
    return a;
}

void ScriptedServices::ProcessMessages() {
    // With CancelAfterSteps at 2, two calls only count and the third clears the flag.
    if (CancelAfterSteps >= 0 && ++steps_ > CancelAfterSteps) Prog.CancelFlag = false;
}

std::optional<std::string> ScriptedServices::NextFile(const FileDialogSetup& setup) {
    Dialogs.push_back(setup);
    if (FileNames.empty()) return std::nullopt;
    auto f = FileNames.front();
    FileNames.pop_front();
    return f;
}

} // namespace vornel::test
