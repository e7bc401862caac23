/*
 * Starts vornel-cli as a child process with its output sent to two files, controls it by signals
 * and gathers the result. pid_ names the child until a wait has reaped it and is -1 afterwards, so
 * Finished, Hold, Wait and the destructor do not wait for it twice. The status of its end stays in
 * status_ until Wait passes it on with both files.
 */
#include "cli/RunCli.h"

#include <cstdlib>
#include <signal.h>
#include <stdexcept>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace vornel::test {

CliProcess::CliProcess(const std::vector<std::string>& args, int64_t fileBytes) {
    std::vector<std::string> argv{VORNEL_CLI_PATH};
    argv.insert(argv.end(), args.begin(), args.end());
    std::vector<char*> cargs;
    for (auto& a : argv) cargs.push_back(a.data());
    cargs.push_back(nullptr);
    pid_ = ::fork();
    if (pid_ < 0) throw std::runtime_error("fork failed");
    if (pid_ == 0) {
        RedirectOutput(outPath_, errPath_);
        // The ignored signal and the limit both survive execv, so they bind the tool itself.
        if (fileBytes >= 0) {
            ::signal(SIGXFSZ, SIG_IGN); // a write past the limit fails instead of ending the process
            const rlimit limit{static_cast<rlim_t>(fileBytes), static_cast<rlim_t>(fileBytes)};
            ::setrlimit(RLIMIT_FSIZE, &limit);
        }
        ::execv(cargs[0], cargs.data());
        ::_exit(127);
    }
}

// SIGKILL ends even a held child, and it is reaped before dir_ is destroyed.
CliProcess::~CliProcess() {
    if (pid_ > 0) {
        ::kill(pid_, SIGKILL);
        ::waitpid(pid_, nullptr, 0);
    }
}

void CliProcess::Signal(int signal) {
    ::kill(pid_, signal);
}

bool CliProcess::Finished() {
    if (pid_ > 0 && ::waitpid(pid_, &status_, WNOHANG) == pid_) pid_ = -1;
    return pid_ < 0;
}

bool CliProcess::Hold() {
    if (pid_ < 0) return false;
    ::kill(pid_, SIGSTOP);
    if (::waitpid(pid_, &status_, WUNTRACED) == pid_ && WIFSTOPPED(status_)) return true;
    pid_ = -1; // it ended before the stop came
    return false;
}

void CliProcess::Resume() {
    if (pid_ > 0) ::kill(pid_, SIGCONT);
}

// A held child must be resumed first: this waitpid returns at its end, not at a stop.
CliResult CliProcess::Wait() {
    if (pid_ > 0) ::waitpid(pid_, &status_, 0);
    pid_ = -1;
    return Collected(status_, outPath_, errPath_);
}

CliResult RunCli(const std::vector<std::string>& args, int64_t fileBytes) {
    return CliProcess(args, fileBytes).Wait();
}

} // namespace vornel::test
