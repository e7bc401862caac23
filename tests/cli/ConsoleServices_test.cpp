// The console services: message prefixes, line breaks, and questions answered by --yes.
#include <gtest/gtest.h>

#include "cli/ConsoleServices.h"
#include "core/Globals.h"

namespace vornel::test {
namespace {

using cli::ConsoleServices;

// Checks what is printed to stderr, and how questions are answered, while a ConsoleServices object
// exists. Each test makes one and then goes through the program's general message, question and
// progress calls; only AssumeYes is set on the object itself. Output is read back through gtest's
// capture.
TEST(ConsoleServices, MessagesGoToStderrPrefixedByKindWithLineBreaksAsNewlines) {
    ConsoleServices console;
    struct Case {
        MsgKind Kind;
        const char* Printed;
    } cases[] = {
        {MsgKind::Warning, "warning: one\ntwo\n"},
        {MsgKind::Error, "error: one\ntwo\n"},
        {MsgKind::Information, "info: one\ntwo\n"},
    };
    for (const Case& c : cases) {
        testing::internal::CaptureStderr();
        ShowMessageText("one\rtwo", c.Kind);
        EXPECT_EQ(testing::internal::GetCapturedStderr(), c.Printed);
    }
}

TEST(ConsoleServices, QuestionsAreAnsweredByTheYesFlag) {
    ConsoleServices console;
    // Without the flag the answer is Cancel where that is offered and No otherwise; with it,
    // OkCancel gives Ok, having no Yes.
    struct Case {
        bool Yes;
        Buttons Offered;
        Answer Expected;
    } cases[] = {
        {true, Buttons::YesNo, Answer::Yes},           {true, Buttons::YesNoCancel, Answer::Yes},
        {true, Buttons::OkCancel, Answer::Ok},         {false, Buttons::YesNo, Answer::No},
        {false, Buttons::YesNoCancel, Answer::Cancel}, {false, Buttons::OkCancel, Answer::Cancel},
    };
    for (const Case& c : cases) {
        console.AssumeYes = c.Yes;
        testing::internal::CaptureStderr();
        EXPECT_EQ(UI().Ask("Proceed?\rReally?", c.Offered, Look::Warning), c.Expected);
        const std::string printed = testing::internal::GetCapturedStderr();
        // Finding the text at position 0 makes this a prefix test; the wording of the answer is
        // left open.
        EXPECT_EQ(printed.rfind("question: Proceed?\nReally?\nanswer: ", 0), 0u) << printed;
    }
}

TEST(ConsoleServices, NoProgressBarWhenStderrIsNotATerminal) {
    ConsoleServices console;
    // Prog outlives this test, so its flag is put back at the end.
    const bool cancelFlag = Prog.CancelFlag;
    testing::internal::CaptureStderr();
    {
        // The inner block destroys progress before the capture is read, so anything printed on its
        // destruction counts too.
        Progress progress(" Writing:");
        progress.Step(50);
        EXPECT_TRUE(Progress::Going());
    }
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    Prog.CancelFlag = cancelFlag;
}

} // namespace
} // namespace vornel::test
