// `vornel-cli cue-sheet FILE -o OUT.cue [--markers F.mkr | --gaps ...] [--append]`:
// a CDRWin cue sheet with a track at each marker or at each track gap found.
#include <algorithm>
#include <cstdio>
#include <filesystem>

#include "cli/Command.h"
#include "cli/ConsoleServices.h"
#include "core/Files.h"
#include "core/Globals.h"
#include "core/Services.h"
#include "core/Settings.h"
#include "cues/Cuepoints.h"
#include "cues/Cuesheet.h"
#include "cues/Gaps.h"
#include "cues/Markerfile.h"
#include "shell/Setstore.h"

namespace vornel::cli {

namespace {

// Track cues at the markers, each rounded up to a CD frame as Add Cue Point
// places "Track, index 1"; false when the marker file cannot be read.
bool CuesAtMarkers(WaveFile& wave, const std::string& path) {
    // None means the file could not be read; an empty list is accepted and simply adds no cues.
    const std::optional<std::vector<int32_t>> markers = ReadMarkerFile(path);
    if (!markers) return false;
    const int32_t f = FrameSamples(Prog.SampleRate);
    int dropped = 0;
    for (int32_t m : *markers) {
        // Negative markers are raised to 0 first. With a frame of 588 samples, a marker at 1000
        // moves up to 1176.
        const int32_t p = RoundUpToFrame(std::max(0, m), f);
        // The rounded position is tested, not the marker itself: if the last sample is 1100, a
        // marker at 1000 lands on 1176 and is dropped although it lies inside the file.
        if (p == 0 || p > wave.LastSample)
            ++dropped; // track 1 starts the file anyway; past the end there is nothing to start
        else
            InsertCue(wave.Cues, p, CueKind::TrackIndex1);
    }
    // One warning gives the total, and the remaining markers still make a sheet.
    if (dropped > 0)
        ShowMessageText(std::to_string(dropped) +
                            " markers at the start or past the end of the file give no track",
                        MsgKind::Warning);
    return true;
}

// Track cues at the gaps of the whole file, the safety margin before each
// track's sound; false when cancelled or the file cannot be read.
bool CuesAtGaps(WaveFile& wave, const GapParams& params, int32_t margin) {
    std::optional<std::vector<Pause>> pauses;
    try {
        pauses = FindPauses(wave, 0, wave.LastSample, params);
    } catch (const FileOpenError&) {
        // The exception ends here as a shown error and false, the same result a cancelled search
        // gives; RunCueSheet tells the two apart by asking Interrupted().
        ShowMessageText(OpenFailureText(wave.FileName), MsgKind::Error);
        return false;
    }
    // No value means the search did not finish. A finished search without pauses gives an empty
    // list and goes on, leaving the file as one track.
    if (!pauses) return false;
    AddGapCues(wave.Cues, *pauses, margin, FrameSamples(Prog.SampleRate));
    return true;
}

// Checks the flags before opening FILE, so a usage error costs no file work. The cues are then
// gathered in wave.Cues by at most one of the two helpers, and the sheet is written from them.
int RunCueSheet(const Options& options) {
    options.Expect({"FILE"});
    const std::optional<std::string> out = options.Value("-o");
    if (!out) throw UsageError("missing -o OUT.cue");
    const bool gaps = options.Has("--gaps");
    if (gaps && options.Has("--markers")) throw UsageError("give --markers or --gaps, not both");
    // These flags matter only to the gap search, so without --gaps they are refused rather than
    // silently ignored.
    for (const char* flag : {"--level", "--pause", "--margin"})
        if (options.Has(flag) && !gaps) throw UsageError(std::string(flag) + " needs --gaps");
    GapParams params;
    // The defaults of GapParams serve as fallbacks. The help text below quotes default values too,
    // so the two have to be changed together.
    params.LevelDb = options.Number("--level", params.LevelDb, -120, 0);
    params.PauseSeconds = options.Number("--pause", params.PauseSeconds, 0.05, 600);
    // The stored settings are read just for the safety margin, which applies when --margin is
    // absent. As a fallback it is not held to the 0 to 60000 range.
    Settings stored;
    ReadOptionsFrom(OpenSettings(), stored);
    const auto margin = static_cast<int32_t>(options.Int("--margin", stored.safetymargin, 0, 60000));

    WaveFile wave;
    if (!wave.Open(options.Positional()[0], false, 0)) return ExitFailed;
    // Both helpers compare or search up to wave.LastSample, so they run only after Open has
    // succeeded.
    if (options.Has("--markers") && !CuesAtMarkers(wave, *options.Value("--markers"))) return ExitFailed;
    if (gaps && !CuesAtGaps(wave, params, margin))
        return ConsoleServices::Interrupted() ? ExitInterrupted : ExitFailed;
    std::error_code error;
    // With --append but no sheet yet, a new one is created. The error_code overload returns false
    // on a failed check instead of throwing, which also leads to a new sheet.
    const bool append = options.Has("--append") && std::filesystem::exists(*out, error);
    const std::optional<std::vector<SheetTrack>> tracks =
        WriteCueSheet(*out, wave.FileName, wave.Cues, append);
    if (!tracks) return ExitFailed;
    // The lines are built only after the sheet was written, so a failed run prints no tracks.
    std::string lines;
    for (const SheetTrack& t : *tracks) {
        char line[48];
        // The precision pads the number to two digits: track 3 prints as "TRACK 03".
        std::snprintf(line, sizeof line, "TRACK %.2d %s\n", t.Number, SheetTime(t.Start).c_str());
        lines += line;
    }
    // Track lines go to stdout while ConsoleServices sends messages to stderr, so a script can
    // read the list alone.
    std::fwrite(lines.data(), 1, lines.size(), stdout);
    ShowMessageText(append ? "CDRWin Cue Sheet updated" : "CDRWin Cue Sheet created", MsgKind::Information);
    return ExitOk;
}

// The designated initializers have to keep the field order of Command. A flag that RunCueSheet
// reads must also be listed in .Flags, or Options rejects it as unknown before the command can see
// it.
const Registrar cueSheet{{
    .Name = "cue-sheet",
    .Summary = "write a CDRWin cue sheet with a track at each marker or at each gap between tracks",
    .Usage = "usage: vornel-cli cue-sheet FILE -o OUT.cue [--markers F.mkr | --gaps [--level DBFS]\n"
             "         [--pause SECONDS] [--margin MS]] [--append]\n\n"
             "Writes a CDRWin cue sheet for FILE as Write Cue Sheet does: track 1 at the\n"
             "start of the file and a track at each marker of a marker file (rounded up to\n"
             "a CD frame, as Add Cue Point places \"Track, index 1\") or at the end of each\n"
             "pause between tracks, as Find Track Gaps finds them; with neither, the file\n"
             "is one track. Prints one line 'TRACK nn mm:ss:ff' per track. An existing\n"
             "sheet is replaced unless --append is given.\n\n"
             "  -o OUT.cue        the sheet to write\n"
             "  --markers F.mkr   a track at each marker of the marker file\n"
             "  --gaps            a track after each pause between tracks\n"
             "  --level DBFS      a pause is quieter than this on both channels, in dB below\n"
             "                    full scale (default -50)\n"
             "  --pause SECONDS   the shortest pause (default 1.5)\n"
             "  --margin MS       each track starts this long before its sound (default the\n"
             "                    safety margin of Add Cue Point, 200 unless changed)\n"
             "  --append          add FILE to the sheet as a further file section, its tracks\n"
             "                    numbered on from the sheet's last\n",
    .Flags = {{"-o", true},
              {"--markers", true},
              {"--gaps", false},
              {"--level", true},
              {"--pause", true},
              {"--margin", true},
              {"--append", false}},
    .Run = RunCueSheet,
}};

} // namespace

} // namespace vornel::cli
