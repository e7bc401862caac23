// `vornel-cli declick FILE -o OUT.wav [detection flags] [--linear]`: Find All
// Clicks, Remove All Clicks as overlays, then Save As OUT; FILE is untouched.
#include <cstdio>
#include <memory>

#include "cli/Command.h"
#include "cli/ConsoleServices.h"
#include "cli/cmd_declick_flags.h"
#include "core/Services.h"
#include "core/Writers.h"
#include "repair/Repair.h"

namespace vornel::cli {

namespace {

// The work is done on a copy of FILE under a temporary name beside OUT,
// which only becomes OUT once it is complete: FILE is only read, and an
// interrupted or failed run leaves no half-written OUT.
int RunDeclick(const Options& options) {
    const auto out = options.Value("-o");
    if (!out) throw UsageError("missing -o OUT.wav");
    DeclickParams p = ReadDetectionParams(options);
    p.UseBezier = !options.Has("--linear");
    WaveFile wave;
    if (!OpenSelected(options, wave)) return ExitFailed;
    if (SameFile(wave.FileName, *out)) throw UsageError("OUT must not be FILE itself (see declick-direct)");
    if (!ScanParamsUsable(p)) return ExitFailed;

    const std::string part = *out + ".part";
    if (!CopyWholeFile(wave.FileName, part, " Writing:"))
        return ConsoleServices::Interrupted() ? ExitInterrupted : ExitFailed;
    wave.FileName = part;
    const std::unique_ptr<GlitchList> clicks = FindSelectedClicks(wave, p);
    bool done = clicks && !ConsoleServices::Interrupted();
    if (done) RemoveAllClicks(wave, p, *clicks);
    done = done && !ConsoleServices::Interrupted() && wave.Save() && !ConsoleServices::Interrupted();
    if (done && std::rename(part.c_str(), out->c_str()) != 0) {
        ShowMessageText("Failed to write " + *out, MsgKind::Error);
        done = false;
    }
    if (done) return ExitOk;
    std::remove(part.c_str());
    return ConsoleServices::Interrupted() ? ExitInterrupted : ExitFailed;
}

const Registrar declick{{
    .Name = "declick",
    .Summary = "find and repair the clicks of a WAV file, writing the result to a new file",
    .Usage =
        std::string("usage: vornel-cli declick FILE -o OUT.wav [--from N] [--to N] [--preset NAME]\n"
                    "         [--window-size N] [--click-width N] [--repair-width N] [--rel-amplitude N]\n"
                    "         [--rel-offset N] [--display-width N] [--shape SHAPE] [--no-left]\n"
                    "         [--no-right] [--linear]\n\n"
                    "Runs Find All Clicks over the range, repairs every click found as the\n"
                    "editor's Remove All Clicks does (Bezier curves unless --linear) and saves\n"
                    "the repaired file as OUT.wav. FILE is left untouched. Prints\n"
                    "'N Clicks Removed'. After Ctrl+C no OUT.wav is left behind.\n\n") +
        DetectionFlagsHelp +
        "  -o OUT.wav            the file to write (replaced when it exists)\n"
        "  --linear              repair along straight lines instead of Bezier curves\n",
    .Flags = DetectionFlags({{"-o", true}, {"--linear", false}}),
    .Run = RunDeclick,
}};

} // namespace

} // namespace vornel::cli
