// `vornel-cli declick FILE -o OUT.wav [detection flags] [--linear]`: Find All
// Clicks, Remove All Clicks as overlays, then Save As OUT; FILE is untouched.
#include <memory>

#include "cli/Command.h"
#include "cli/ConsoleServices.h"
#include "cli/OutputCopy.h"
#include "cli/cmd_declick_flags.h"
#include "core/Services.h"
#include "repair/Repair.h"

namespace vornel::cli {

namespace {

// The work is done on a copy of FILE beside OUT (OutputCopy.h).
int RunDeclick(const Options& options) {
    // The options are read and checked before FILE is opened, so a missing -o or a bad detection
    // value ends the run before any copy is made.
    const auto out = options.Value("-o");
    if (!out) throw UsageError("missing -o OUT.wav");
    DeclickParams p = ReadDetectionParams(options);
    p.UseBezier = !options.Has("--linear");
    WaveFile wave;
    // OpenSelected comes first because it also sets the range that the scan reads from the wave's
    // selection.
    if (!OpenSelected(options, wave) || !ScanParamsUsable(p)) return ExitFailed;
    // The TempFile stays owned by this function until it returns, so it is still alive when
    // SaveIntoOutput takes it at the end.
    const std::unique_ptr<TempFile> copy = CopyBesideOutput(wave, *out);
    if (!copy) return ExitFailed;
    const std::unique_ptr<GlitchList> clicks = FindSelectedClicks(wave, p);
    // An interrupted scan may still hand over a list, so the interruption is asked about
    // separately; repairs then do not start on a search that was cut short.
    if (!clicks || ConsoleServices::Interrupted()) return ExitFailed;
    RemoveAllClicks(wave, p, *clicks);
    return SaveIntoOutput(wave, *copy);
}

// The usage text begins with a std::string because DetectionFlagsHelp is a plain pointer, and two
// character pointers cannot be joined with +. DetectionFlags puts the shared options before the
// two given here.
const Registrar declick{{
    .Name = "declick",
    .Summary = "find and repair the clicks of a WAV file, writing the result to a new file",
    .Usage =
        std::string("usage: vornel-cli declick FILE -o OUT.wav [--from N] [--to N] [--preset NAME]\n"
                    "         [--window-size N] [--click-width N] [--repair-width N] [--rel-amplitude N]\n"
                    "         [--rel-offset N] [--display-width N] [--shape SHAPE] [--ar] [--no-left]\n"
                    "         [--no-right] [--linear]\n\n"
                    "Runs Find All Clicks over the range, repairs every click found as the\n"
                    "editor's Remove All Clicks does (Bezier curves unless --linear) and saves\n"
                    "the repaired file as OUT.wav. FILE is left untouched. Prints\n"
                    "'N Clicks Removed'. OUT.wav is written under a temporary name beside it\n"
                    "(OUT.wav.vornel-XXXXXX.part) and replaces OUT.wav only when complete, so a\n"
                    "failed or interrupted run (Ctrl+C) leaves OUT.wav as it was.\n\n") +
        DetectionFlagsHelp +
        "  -o OUT.wav            the file to write (replaced when it exists)\n"
        "  --linear              repair along straight lines instead of Bezier curves\n",
    .Flags = DetectionFlags({{"-o", true}, {"--linear", false}}),
    .Run = RunDeclick,
}};

} // namespace

} // namespace vornel::cli
