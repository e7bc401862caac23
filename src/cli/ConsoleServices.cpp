/*
 * Sends messages, questions and progress to stderr and turns SIGINT into a flag. The constructor
 * installs the object and the signal handler and the destructor undoes both, so the object has to
 * outlive the work that uses it. The handler only records the Ctrl+C; a running operation learns
 * of it when it calls ProcessMessages, which passes it on through Prog.CancelFlag. Messages and
 * questions clear the bar first, as they would otherwise continue on its line.
 */
#include "cli/ConsoleServices.h"

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <unistd.h>

#include "core/Globals.h"

namespace vornel::cli {

namespace {
// Written inside a signal handler, hence volatile and sig_atomic_t. It is not reset here, so an
// interrupt holds for the rest of the process.
volatile std::sig_atomic_t interrupted = 0;
bool settled = false;
struct sigaction previous {};

// The first Ctrl+C asks the running operation to stop; the handler is reset
// on delivery, so a second one ends the program at once.
extern "C" void OnInterrupt(int) {
    interrupted = 1;
}

// Message-box text on a console: its carriage-return line breaks become newlines.
std::string ConsoleText(std::string text) {
    std::replace(text.begin(), text.end(), '\r', '\n');
    return text;
}

const char* Prefix(MsgKind kind) {
    switch (kind) {
    case MsgKind::Warning:
        return "warning: ";
    case MsgKind::Error:
        return "error: ";
    case MsgKind::Information:
        break;
    }
    return "info: ";
}

constexpr int BarWidth = 30;
} // namespace

ConsoleServices::ConsoleServices() : tty_(::isatty(STDERR_FILENO) == 1) {
    struct sigaction sa {};
    sa.sa_handler = OnInterrupt;
    sa.sa_flags = SA_RESETHAND;
    sigemptyset(&sa.sa_mask);
    sigaction(SIGINT, nullptr, &previous);
    if (previous.sa_handler != SIG_IGN)
        sigaction(SIGINT, &sa, nullptr); // a started-in-background run keeps ignoring it
    InstallServices(this);
}

ConsoleServices::~ConsoleServices() {
    ClearBar();
    InstallServices(nullptr);
    sigaction(SIGINT, &previous, nullptr);
}

bool ConsoleServices::Interrupted() {
    return interrupted != 0;
}

void ConsoleServices::Settle() {
    // Interrupted() still reports a Ctrl+C after this; Settled() tells separately whether it
    // counts.
    settled = true;
}

bool ConsoleServices::Settled() {
    return settled;
}

void ConsoleServices::ShowMessage(const std::string& text, MsgKind kind) {
    ClearBar();
    errorShown_ = errorShown_ || kind == MsgKind::Error;
    std::fprintf(stderr, "%s%s\n", Prefix(kind), ConsoleText(text).c_str());
}

Answer ConsoleServices::Ask(const std::string& text, Buttons buttons, Look) {
    ClearBar();
    // With AssumeYes, OkCancel gets Ok and other sets get Yes. Without it, YesNo gets No and other
    // sets get Cancel.
    const bool hasNo = buttons != Buttons::OkCancel;
    Answer answer = AssumeYes ? (hasNo ? Answer::Yes : Answer::Ok)
                              : (buttons == Buttons::YesNo ? Answer::No : Answer::Cancel);
    const char* said = answer == Answer::Yes  ? "yes"
                       : answer == Answer::Ok ? "ok"
                       : answer == Answer::No ? "no"
                                              : "cancel";
    std::fprintf(stderr, "question: %s\nanswer: %s%s\n", ConsoleText(text).c_str(), said,
                 AssumeYes ? " (--yes)" : " (give --yes to agree)");
    return answer;
}

void ConsoleServices::ProgressStart(const std::string& caption) {
    caption_ = caption;
    percent_ = 0;
    DrawBar();
}

void ConsoleServices::ProgressSet(int percent) {
    // The clamp also keeps both string lengths in DrawBar from going negative.
    percent_ = std::clamp(percent, 0, 100);
    DrawBar();
}

void ConsoleServices::ProgressEnd() {
    ClearBar();
}

void ConsoleServices::ProcessMessages() {
    if (interrupted) Prog.CancelFlag = false;
}

void ConsoleServices::DrawBar() {
    if (!tty_) return;
    // Rounds down: 50 percent fills 15 of 30 cells and 99 percent 29, so the bar is full only at
    // 100.
    const int filled = percent_ * BarWidth / 100;
    std::fprintf(stderr, "\r%s [%s%s] %3d%%", caption_.c_str(), std::string(filled, '#').c_str(),
                 std::string(BarWidth - filled, ' ').c_str(), percent_);
    std::fflush(stderr);
    barShown_ = true;
}

void ConsoleServices::ClearBar() {
    // DrawBar sets barShown_ only on a terminal, so redirected output gets no escape sequences.
    if (!barShown_) return;
    std::fputs("\r\033[K", stderr);
    std::fflush(stderr);
    barShown_ = false;
}

} // namespace vornel::cli
