#pragma once
// The command registry of vornel-cli: every command lives in its own
// cmd_*.cpp file and registers itself with a static Registrar, giving its
// name, a one-line summary, its help text, the flags it accepts and the
// function that runs it.
#include <functional>
#include <string>
#include <vector>

#include "cli/Options.h"

namespace vornel::cli {

// Exit codes of every command.
constexpr int ExitOk = 0;
constexpr int ExitFailed = 1;        // the work could not be done (message on stderr)
constexpr int ExitUsage = 2;         // unknown command or flag, bad or missing argument
constexpr int ExitInterrupted = 130; // stopped by Ctrl+C

// One vornel-cli command: its name, help and the function that runs it.
struct Command {
    std::string Name;
    std::string Summary;     // one line for `vornel-cli --help`
    std::string Usage;       // the full text of `vornel-cli NAME --help`
    std::vector<Flag> Flags; // the flags it accepts besides --help
    std::function<int(const Options&)> Run;
};

// All registered commands, sorted by name.
const std::vector<Command>& Commands();
const Command* FindCommand(const std::string& name);

// A file-scope `const Registrar r{{...}};` adds a command before main runs.
struct Registrar {
    explicit Registrar(Command command);
};

} // namespace vornel::cli
