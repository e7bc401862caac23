/*
 * Runs a program in a forked child and gathers its exit code and output. RunTool sends both
 * streams to files in a temporary folder, waits for the child, then has Collected read them while
 * the folder object still lives. With files instead of pipes, a child that writes a lot cannot
 * block on a full pipe.
 */
#include "support/Tool.h"

#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <sstream>
#include <sys/wait.h>
#include <unistd.h>

#include "support/WavFixture.h"

namespace vornel::test {

namespace {
std::string Slurp(const std::string& path) {
    const auto bytes = ReadFile(path);
    return std::string(bytes.begin(), bytes.end());
}
} // namespace

void RedirectOutput(const std::string& out, const std::string& err) {
    // A tool that reads standard input gets end of file at once instead of waiting.
    const int in = ::open("/dev/null", O_RDONLY);
    const int outFd = ::open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    const int errFd = ::open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    ::dup2(in, 0);
    ::dup2(outFd, 1);
    ::dup2(errFd, 2);
}

ToolRun Collected(int status, const std::string& out, const std::string& err) {
    ToolRun r;
    // Death by a signal is coded as shells do it: SIGKILL (9) gives 137.
    r.Code = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    r.Out = Slurp(out);
    r.Err = Slurp(err);
    return r;
}

bool HaveTool(const std::string& name) {
    const char* path = std::getenv("PATH");
    std::istringstream folders(path ? path : "");
    for (std::string folder; std::getline(folders, folder, ':');)
        if (!folder.empty() && ::access((folder + "/" + name).c_str(), X_OK) == 0) return true;
    return false;
}

ToolRun RunTool(const std::vector<std::string>& argv, const std::string& folder) {
    TempDir dir;
    const std::string outPath = dir / "out", errPath = dir / "err";
    std::vector<std::string> args = argv;
    std::vector<char*> cargs;
    // The pointers lead into args, so args must not change before execvp.
    for (auto& a : args) cargs.push_back(a.data());
    cargs.push_back(nullptr);
    const pid_t pid = ::fork();
    if (pid < 0) return {};
    if (pid == 0) {
        RedirectOutput(outPath, errPath);
        // _exit skips destructors and stdio flushing, so the child neither destroys its copy of
        // dir nor repeats the parent's buffered output.
        if (!folder.empty() && ::chdir(folder.c_str()) != 0) ::_exit(127);
        ::execvp(cargs[0], cargs.data());
        ::_exit(127);
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    return Collected(status, outPath, errPath);
}

std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

} // namespace vornel::test
