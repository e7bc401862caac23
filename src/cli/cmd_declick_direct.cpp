// `vornel-cli declick-direct FILE [detection flags] --yes`: Find and Remove All
// Clicks, rewriting FILE in place.
#include "cli/Command.h"
#include "cli/ConsoleServices.h"
#include "cli/cmd_declick_flags.h"
#include "core/Files.h"
#include "core/Services.h"
#include "shell/Editor.h"

namespace vornel::cli {

namespace {

int RunDeclickDirect(const Options& options) {
    if (!options.Has(YesFlag.Name))
        throw UsageError("declick-direct rewrites FILE in place and cannot be undone; give --yes to proceed");
    Editor editor;
    static_cast<DeclickParams&>(editor) = ReadDetectionParams(options);
    editor.CurrentWave = std::make_unique<WaveFile>();
    if (!OpenSelected(options, *editor.CurrentWave)) return ExitFailed;
    if (!ScanParamsUsable(editor)) return ExitFailed;
    // A file that cannot be written fails the run before anything is done.
    if (!FileStream::Open(editor.CurrentWave->FileName, OpenMode::ReadWrite)) {
        ShowWriteOpenFailure(editor.CurrentWave->FileName);
        return ExitFailed;
    }
    // A failed write is reported as an error, which fails the run.
    editor.FindandRemoveAllClicks1Click();
    return ConsoleServices::Interrupted() ? ExitInterrupted : ExitOk;
}

const Registrar declickDirect{{
    .Name = "declick-direct",
    .Summary = "find and repair the clicks of a WAV file in place (cannot be undone)",
    .Usage =
        std::string("usage: vornel-cli declick-direct FILE --yes [--from N] [--to N] [--preset NAME]\n"
                    "         [--window-size N] [--click-width N] [--repair-width N] [--rel-amplitude N]\n"
                    "         [--rel-offset N] [--display-width N] [--shape SHAPE] [--ar] [--no-left]\n"
                    "         [--no-right]\n\n"
                    "Runs the editor's Find and Remove All Clicks over the range: every click\n"
                    "found is repaired inside the scan and the samples it changed are written\n"
                    "straight back into FILE; nothing past the samples FILE holds is written.\n"
                    "This cannot be undone, so it is refused without --yes. Prints\n"
                    "'N Clicks Removed'. Ctrl+C stops after the part being written.\n\n") +
        DetectionFlagsHelp + "  --yes                 confirm the overwrite of FILE\n",
    .Flags = DetectionFlags({YesFlag}),
    .Run = RunDeclickDirect,
}};

} // namespace

} // namespace vornel::cli
