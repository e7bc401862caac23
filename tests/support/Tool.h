#pragma once
// Runs another program (a Debian tool that reads what Vornel writes) and
// collects what it printed; the lines of what a program printed. The
// redirection and the collecting serve any child process.
#include <string>
#include <vector>

namespace vornel::test {

struct ToolRun {
    int Code = -1; // exit status; 127 when the program could not be started, 128 + the signal that ended it
    std::string Out;
    std::string Err;
};

// In a forked child before it execs: no input, and what it prints goes into
// the files at out and err.
void RedirectOutput(const std::string& out, const std::string& err);
// What a child redirected so printed, with its status as waitpid gave it.
ToolRun Collected(int status, const std::string& out, const std::string& err);

// True when a program of that name is on the PATH.
bool HaveTool(const std::string& name);
// Runs argv[0] (looked up on the PATH) with the rest as its arguments, in
// folder when one is given, with no input.
ToolRun RunTool(const std::vector<std::string>& argv, const std::string& folder = "");

// The lines of a text, without their newlines.
std::vector<std::string> Lines(const std::string& text);

} // namespace vornel::test
