// `vornel-cli find-clicks FILE [detection flags] [--clicks-out F.clk]`: Find All
// Clicks over a range, one line per click.
#include <cstdio>
#include <memory>

#include "cli/Command.h"
#include "cli/ConsoleServices.h"
#include "cli/cmd_declick_flags.h"
#include "core/Files.h"
#include "repair/Clickfile.h"

namespace vornel::cli {

namespace {

// Settles everything that could stop the run before the scan, then searches the opened range and
// reports the clicks as text on stdout and, with --clicks-out, also as a click file. The detection
// values are read first and the wave is opened next; the output name is checked after that because
// the check needs the wave's own file name. The Registrar below binds the handler to its command
// name and flags.
int RunFindClicks(const Options& options) {
    const DeclickParams p = ReadDetectionParams(options);
    WaveFile wave;
    if (!OpenSelected(options, wave)) return ExitFailed;
    const auto out = options.Value("--clicks-out");
    if (out && (!OutputIsNotInput(*out, wave.FileName) || !CanCreate(*out))) return ExitFailed;
    if (!ScanParamsUsable(p)) return ExitFailed;
    const std::unique_ptr<GlitchList> clicks = FindSelectedClicks(wave, p);
    if (!clicks) return ExitFailed;
    std::string lines;
    // A click at 1200 on channel 1 that is not upward becomes "1200 R down"; with an empty list
    // nothing goes to stdout.
    for (const Glitch& g : clicks->Items)
        lines +=
            std::to_string(g.Position) + (g.Channel == 0 ? " L " : " R ") + (g.Upward ? "up\n" : "down\n");
    std::fwrite(lines.data(), 1, lines.size(), stdout);
    // The count goes to stderr so that stdout holds click lines only and can be piped on.
    std::fprintf(stderr, "%d Potential Clicks Found\n", clicks->Count());
    if (ConsoleServices::Interrupted()) return ExitInterrupted; // a cut-short list is not saved
    if (out && !SaveClickFile(*out, *clicks)) return ExitFailed;
    return ExitOk;
}

const Registrar findClicks{{
    .Name = "find-clicks",
    .Summary = "list the clicks Find All Clicks finds in a WAV file",
    .Usage =
        std::string("usage: vornel-cli find-clicks FILE [--from N] [--to N] [--preset NAME]\n"
                    "         [--window-size N] [--click-width N] [--repair-width N] [--rel-amplitude N]\n"
                    "         [--rel-offset N] [--display-width N] [--shape SHAPE] [--ar] [--no-left]\n"
                    "         [--no-right] [--clicks-out F.clk]\n\n"
                    "Searches the range as the editor's Find All Clicks does and prints one line\n"
                    "'POSITION L|R up|down' per click in the order found, then the number of\n"
                    "clicks on stderr. The file is only read: a read-only file will do.\n\n") +
        DetectionFlagsHelp + "  --clicks-out F.clk    also write the clicks to a click file\n",
    .Flags = DetectionFlags({{"--clicks-out", true}}),
    .Run = RunFindClicks,
}};

} // namespace

} // namespace vornel::cli
