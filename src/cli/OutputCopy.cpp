/*
 * Lets a command edit a temporary copy and replace the output only at the end. CopyBesideOutput
 * makes the copy and redirects the wave to it; after the edits, SaveIntoOutput saves them there
 * and commits.
 */
#include "cli/OutputCopy.h"

#include "cli/Command.h"
#include "cli/ConsoleServices.h"
#include "core/Writers.h"

namespace vornel::cli {

std::unique_ptr<TempFile> CopyBesideOutput(WaveFile& wave, const std::string& out) {
    if (!OutputIsNotInput(out, wave.FileName)) return nullptr;
    const std::unique_ptr<FileStream> in = wave.OpenStream();
    if (!EnsureFreeSpace(out, in->Size())) return nullptr;
    std::unique_ptr<TempFile> copy = TempFile::Create(out);
    if (!copy || !CopyStream(*in, wave.FileName, copy->Out(), "Failed to write to " + out, " Writing:"))
        return nullptr;
    wave.FileName = copy->Path();
    return copy;
}

int SaveIntoOutput(WaveFile& wave, TempFile& copy) {
    if (ConsoleServices::Interrupted()) return ExitInterrupted;
    const bool saved = wave.Save();
    // Tested again before Commit, so a Ctrl+C during Save leaves the output untouched, even if
    // Save succeeded.
    if (ConsoleServices::Interrupted()) return ExitInterrupted;
    if (!saved || !copy.Commit()) return ExitFailed;
    ConsoleServices::Settle();
    return ExitOk;
}

} // namespace vornel::cli
