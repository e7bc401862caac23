#pragma once
// Runs another program (a Debian tool that reads what Vornel writes) and
// collects what it printed; the lines of what a program printed.
#include <string>
#include <vector>

namespace vornel::test {

struct ToolRun {
    int Code = -1; // exit status; 127 when the program could not be started
    std::string Out;
    std::string Err;
};

// True when a program of that name is on the PATH.
bool HaveTool(const std::string& name);
// Runs argv[0] (looked up on the PATH) with the rest as its arguments, in
// folder when one is given, with no input.
ToolRun RunTool(const std::vector<std::string>& argv, const std::string& folder = "");

// The lines of a text, without their newlines.
std::vector<std::string> Lines(const std::string& text);

} // namespace vornel::test
