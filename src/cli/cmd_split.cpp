// `vornel-cli split FILE --cue SHEET.cue [-o BASE.wav] [--pad] [--overwrite]`:
// Split Tracks at the track starts of a cue sheet.
#include <cstdio>
#include <filesystem>

#include "cli/Command.h"
#include "cli/ConsoleServices.h"
#include "core/Globals.h"
#include "core/Services.h"
#include "cues/Cuepoints.h"
#include "cues/Cuesheet.h"
#include "cues/Tracks.h"

namespace vornel::cli {

namespace {

// Opens the wave, reads the sheet against it, checks the names to be written and only then cuts.
// The wave has to be open before the sheet is read, and the cues have to be there before the
// tracks are counted.
int RunSplit(const Options& options) {
    options.Expect({"FILE"});
    const std::optional<std::string> sheet = options.Value("--cue");
    if (!sheet) throw UsageError("missing --cue SHEET.cue");
    WaveFile wave;
    if (!wave.Open(options.Positional()[0], false, 0)) return ExitFailed;
    if (!ReadCueSheetFile(*sheet, wave)) return ExitFailed; // unreadable, or for another file without --yes
    const std::string base = options.Value("-o").value_or(wave.FileName);
    TrackSplit split(wave, base);
    // One more track than there are cues with StartsTrack set: two such cues among five give 3,
    // and names 1 to 3 are checked.
    int tracks = 1;
    for (const Cue& cue : wave.Cues) tracks += cue.StartsTrack;
    // All names are checked before any track is written, so a refusal leaves no half-finished set
    // behind.
    if (!options.Has("--overwrite")) {
        std::error_code error;
        for (int n = 1; n <= tracks; ++n) {
            const std::string name = split.TrackName(n);
            // With the error code passed, a failed query does not throw; it returns false and the
            // name counts as free.
            if (std::filesystem::exists(name, error)) {
                ShowMessageText(name + " exists: give --overwrite to replace the track files",
                                MsgKind::Error);
                return ExitFailed;
            }
        }
    }
    // The question is already settled here: either no name was found to exist or --overwrite was
    // given.
    split.AskBeforeOverwrite = false;
    const int32_t f = FrameSamples(Prog.SampleRate);
    // A length that is already a whole number of frames needs no padding. With f = 588, 1176
    // samples leave remainder 0 and 1177 leave 1.
    const bool pad = options.Has("--pad") && wave.NumSamples % f != 0;
    const bool done = split.Run(pad);
    // Printed before the outcome is looked at, so the names in Written are listed after a failed
    // or interrupted run too.
    for (const std::string& name : split.Written) std::printf("%s\n", name.c_str());
    // Tested ahead of done, so that an interrupted run is not reported as a plain failure.
    if (ConsoleServices::Interrupted()) return ExitInterrupted;
    return done ? ExitOk : ExitFailed;
}

// Flags paired with true are read through Value, those with false through Has. YesFlag is not read
// in RunSplit: main turns it into the console's AssumeYes.
const Registrar splitTracks{{
    .Name = "split",
    .Summary = "split a WAV file into one WAV file per track of a cue sheet",
    .Usage = "usage: vornel-cli split FILE --cue SHEET.cue [-o BASE.wav] [--pad] [--overwrite]\n"
             "         [--yes]\n\n"
             "Cuts FILE at the track starts of the cue sheet (the index 0 of a track with a\n"
             "pre-gap, else its index 1) into BASE01.wav, BASE02.wav, ... (10 on from the\n"
             "tenth track), as Split Tracks does, and prints the name of each file written.\n"
             "Index cues do not split. Existing track files are refused unless --overwrite\n"
             "is given.\n\n"
             "  --cue SHEET.cue   the cue sheet; one that names another WAV file is read only\n"
             "                    with --yes\n"
             "  -o BASE.wav       the base name of the track files (default FILE's name)\n"
             "  --pad             pad the last track with silence to a whole number of CD\n"
             "                    frames\n"
             "  --overwrite       replace track files that exist\n"
             "  --yes             read a sheet written for another WAV file\n",
    .Flags = {{"--cue", true}, {"-o", true}, {"--pad", false}, {"--overwrite", false}, YesFlag},
    .Run = RunSplit,
}};

} // namespace

} // namespace vornel::cli
