// vornel-cli: the batch tool. Finds the command named by the first argument
// in the registry, parses its flags and runs it with console services.
#include <algorithm>
#include <cstdio>
#include <exception>

#include "cli/Command.h"
#include "cli/ConsoleServices.h"
#include "core/Allocator.h"
#include "shell/Setstore.h"

using namespace vornel::cli;

namespace {

void PrintOverview(std::FILE* out) {
    std::fputs("usage: vornel-cli COMMAND [ARGUMENTS...]\n\n"
               "The Vornel batch tool: works on 16-bit stereo WAV files at 44100 or 48000 Hz\n"
               "without the editor.\n\ncommands:\n",
               out);
    // The first pass finds the longest name so that the summaries line up: next to "samples" (7),
    // "split" is padded with two spaces.
    size_t width = 0;
    for (const Command& c : Commands()) width = std::max(width, c.Name.size());
    for (const Command& c : Commands())
        std::fprintf(out, "  %-*s  %s\n", static_cast<int>(width), c.Name.c_str(), c.Summary.c_str());
    std::fputs("\nRun 'vornel-cli COMMAND --help' for what a command does and its options.\n", out);
}

// Prints to stderr and hands back the exit code, so a caller can report and leave in one return
// statement.
int Usage(const std::string& where, const std::string& problem) {
    std::fprintf(stderr, "%s: %s\nTry '%s --help'.\n", where.c_str(), problem.c_str(), where.c_str());
    return ExitUsage;
}

// Arguments after "--" are not searched, so a file named "-h" can still be given there.
bool WantsHelp(const Args& args) {
    for (const std::string& a : args) {
        if (a == "--") return false;
        if (a == "--help" || a == "-h") return true;
    }
    return false;
}

} // namespace

int main(int argc, char** argv) {
    // Comes first so that the setting is in place before main copies its arguments.
    vornel::TuneAllocator();
    const Args all(argv + 1, argv + argc);
    if (all.empty()) {
        PrintOverview(stderr);
        return ExitUsage;
    }
    const std::string& name = all[0];
    if (name == "--help" || name == "-h" || name == "help") {
        // Null stands both for no topic and for an unknown one; the size check on the next line
        // tells them apart.
        const Command* topic = all.size() > 1 ? FindCommand(all[1]) : nullptr;
        if (all.size() > 1 && !topic) return Usage("vornel-cli", "unknown command '" + all[1] + "'");
        if (topic)
            std::fputs(topic->Usage.c_str(), stdout);
        else
            PrintOverview(stdout);
        return ExitOk;
    }
    if (name == "--version") {
        std::printf("vornel-cli %s\n", VORNEL_VERSION);
        return ExitOk;
    }
    const Command* command = FindCommand(name);
    if (!command)
        return Usage("vornel-cli", (name.rfind("-", 0) == 0 ? "unknown option " : "unknown command ") + name);

    const Args args(all.begin() + 1, all.end());
    const std::string where = "vornel-cli " + command->Name;
    // Checked before Options parses anything, so help is shown even when the other arguments are
    // wrong or missing.
    if (WantsHelp(args)) {
        std::fputs(command->Usage.c_str(), stdout);
        return ExitOk;
    }
    // Declared outside the try block because the handler for std::exception still shows its
    // message through it.
    ConsoleServices console;
    vornel::ReadBatchSettings();
    try {
        const Options options(args, command->Flags);
        // Has to be set before Run, since a command may ask a question while it works.
        console.AssumeYes = options.Has(YesFlag.Name);
        const int result = command->Run(options);
        // A failed write reported on the way never ends in success.
        const bool flushed = std::fflush(stdout) == 0 && !std::ferror(stdout);
        // Shown before ErrorShown is asked below, so that a failed flush can count there as well.
        if (!flushed) console.ShowMessage("Failed to write to standard output", vornel::MsgKind::Error);
        // An interrupt decides the exit code only while Settled is false; otherwise the command's
        // own result goes on to the next line.
        if (ConsoleServices::Interrupted() && !ConsoleServices::Settled()) return ExitInterrupted;
        // Only ExitOk is turned into ExitFailed by a shown error; other results pass through
        // unchanged.
        return result == ExitOk && console.ErrorShown() ? ExitFailed : result;
    } catch (const UsageError& e) {
        // Handled apart from other exceptions: bad arguments end with ExitUsage and a pointer to
        // this command's help.
        return Usage(where, e.what());
    } catch (const std::exception& e) {
        console.ShowMessage(e.what(), vornel::MsgKind::Error);
        return ExitFailed;
    }
}
