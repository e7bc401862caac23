#pragma once
// Runs the built vornel-cli with given arguments and collects what it printed.
#include <cstdint>
#include <string>
#include <vector>

#include "support/Tool.h"
#include "support/WavFixture.h"

namespace vornel::test {

using CliResult = ToolRun;

// With fileBytes of 0 or more, no file can grow past that many bytes for the
// run (a full disk): writes beyond it fail with EFBIG.
CliResult RunCli(const std::vector<std::string>& args, int64_t fileBytes = -1);

// Starts vornel-cli without waiting; Wait collects it like RunCli.
class CliProcess {
public:
    explicit CliProcess(const std::vector<std::string>& args, int64_t fileBytes = -1);
    ~CliProcess();
    void Signal(int signal);
    bool Finished(); // it has ended (without waiting for it)
    // Stops it where it is (SIGSTOP) and waits until it stands; false when it
    // had ended instead. Resume lets it go on.
    bool Hold();
    void Resume();
    CliResult Wait();

private:
    int pid_ = -1;
    int status_ = 0;
    TempDir dir_; // holds what it prints to stdout and stderr
    std::string outPath_ = dir_ / "out", errPath_ = dir_ / "err";
};

} // namespace vornel::test
