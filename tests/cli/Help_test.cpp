// vornel-cli's command list, each command's help, and unknown commands and flags.
#include <gtest/gtest.h>

#include "cli/RunCli.h"

namespace vornel::test {
namespace {

// Checks where help and usage errors go: help that was asked for is printed on stdout with code 0,
// while a wrong or empty command line exits with 2, leaves stdout empty and writes to stderr. The
// commands named here stand for the rest in the test of per-command help.
const char* const Names[] = {"info", "samples", "make-demo"};

TEST(CliHelp, TheOverviewListsEveryCommandWithItsSummary) {
    for (const char* flag : {"--help", "-h", "help"}) {
        const CliResult r = RunCli({flag});
        EXPECT_EQ(r.Code, 0);
        // rfind from position 0 can match only at the start, so this asks whether the output
        // begins with the usage line.
        EXPECT_EQ(r.Out.rfind("usage: vornel-cli COMMAND", 0), 0u) << r.Out;
        // The blanks around the name tie the match to a row of the list, not to the word inside a
        // sentence.
        EXPECT_NE(r.Out.find("  info "), std::string::npos);
        EXPECT_NE(r.Out.find("  samples "), std::string::npos);
        EXPECT_NE(r.Out.find("  make-demo "), std::string::npos);
        EXPECT_NE(r.Out.find("print sample values of a WAV file"), std::string::npos);
    }
}

TEST(CliHelp, EachCommandExplainsItselfWhereverHelpIsAsked) {
    for (const char* name : Names) {
        const std::string usage = "usage: vornel-cli " + std::string(name);
        const CliResult alone = RunCli({name, "--help"});
        EXPECT_EQ(alone.Code, 0) << name;
        EXPECT_EQ(alone.Out.rfind(usage, 0), 0u) << alone.Out;
        // Help wins over everything else on the line, even arguments that would be wrong.
        EXPECT_EQ(RunCli({name, "--bogus", "-h"}).Out, alone.Out) << name;
        EXPECT_EQ(RunCli({"help", name}).Out, alone.Out) << name;
    }
    EXPECT_NE(RunCli({"samples", "--help"}).Out.find("--from N"), std::string::npos);
    EXPECT_NE(RunCli({"make-demo", "--help"}).Out.find("--seconds N"), std::string::npos);
}

TEST(CliHelp, UnknownCommandsAndFlagsExitTwoWithAMessageOnStderr) {
    struct Case {
        std::vector<std::string> Args;
        const char* Message;
    } cases[] = {
        {{"frobnicate"}, "vornel-cli: unknown command frobnicate\nTry 'vornel-cli --help'.\n"},
        {{"--frobnicate"}, "vornel-cli: unknown option --frobnicate\nTry 'vornel-cli --help'.\n"},
        {{"help", "frobnicate"}, "vornel-cli: unknown command 'frobnicate'\nTry 'vornel-cli --help'.\n"},
        {{"info", "--verbose", "x.wav"},
         "vornel-cli info: unknown option --verbose\nTry 'vornel-cli info --help'.\n"},
        {{"make-demo", "--list-clicks=yes", "x.wav"},
         "vornel-cli make-demo: --list-clicks takes no value\nTry 'vornel-cli make-demo --help'.\n"},
    };
    for (const Case& c : cases) {
        const CliResult r = RunCli(c.Args);
        EXPECT_EQ(r.Code, 2) << c.Message;
        EXPECT_EQ(r.Out, "");
        // The whole of stderr is compared, so an extra line or a changed hint fails.
        EXPECT_EQ(r.Err, c.Message);
    }
}

// The same overview as --help, but as an error: nothing was asked for, so the code is 2 and stdout
// stays empty.
TEST(CliHelp, NoArgumentsShowsTheOverviewOnStderr) {
    const CliResult r = RunCli({});
    EXPECT_EQ(r.Code, 2);
    EXPECT_EQ(r.Out, "");
    EXPECT_NE(r.Err.find("usage: vornel-cli COMMAND"), std::string::npos);
}

} // namespace
} // namespace vornel::test
