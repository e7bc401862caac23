// `vornel-cli cut FILE -o OUT.wav [--delete A:B]... [--insert P:LENGTH]...
// [--markers F.mkr] [--cue SHEET.cue]`: Execute Deletions/Insertions from the command line.
#include <cmath>
#include <cstdio>
#include <filesystem>

#include "cli/Command.h"
#include "cli/ConsoleServices.h"
#include "core/Files.h"
#include "core/Globals.h"
#include "core/Rebuild.h"
#include "core/Services.h"
#include "core/Wavefl.h"
#include "cues/Cuesheet.h"
#include "cues/Markerfile.h"

namespace vornel::cli {

namespace {

// "A:B" as two numbers, each in [min, max].
std::pair<int64_t, std::string> Split(const std::string& text, const char* flag) {
    // The first colon splits the text, and the rest is handed back as unparsed text, because the
    // two callers read it differently: --delete takes an end sample there and --insert a length
    // that may end in "s". Any further colon stays in that second part and is left for the
    // caller's own parsing to judge.
    const size_t colon = text.find(':');
    if (colon == std::string::npos) throw UsageError(std::string(flag) + ": '" + text + "' has no ':'");
    return {ParseInt(text.substr(0, colon), flag, 0, INT32_MAX), text.substr(colon + 1)};
}

// A length in samples, or in seconds with an "s" after it ("2.5s").
int32_t Length(const std::string& text) {
    // The suffix alone decides the unit: with a SampleRate of 44100, "2.5s" gives 110250 samples,
    // while "110250" goes straight to ParseInt.
    if (!text.empty() && text.back() == 's') {
        char* end = nullptr;
        const std::string number = text.substr(0, text.size() - 1);
        const double seconds = std::strtod(number.c_str(), &end);
        // An empty number has to be tested by itself, since strtod then stops at the terminator
        // just as it does after a complete number. Writing !(seconds > 0) instead of seconds <= 0
        // also turns away NaN, and the product is compared with INT32_MAX before lround so that
        // the cast to int32_t cannot overflow.
        if (number.empty() || *end != '\0' || !(seconds > 0) || seconds * Prog.SampleRate > INT32_MAX)
            throw UsageError("--insert: '" + text + "' is not a length in seconds");
        return static_cast<int32_t>(std::lround(seconds * Prog.SampleRate));
    }
    return static_cast<int32_t>(ParseInt(text, "--insert", 1, INT32_MAX));
}

// Turns the flags into marks on the wave and cuts nothing yet. All positions therefore count in
// the samples of FILE as opened: an earlier --delete does not shift the P of a later --insert.
// Deletions are marked first, whatever the order on the command line.
void MarkAll(const Options& options, WaveFile& wave) {
    for (const std::string& d : options.Values("--delete")) {
        const auto [a, rest] = Split(d, "--delete");
        // A serves as the lower bound for B, so a section cannot run backwards, while A:A is
        // accepted and marks the single sample A.
        const int64_t b = ParseInt(rest, "--delete", a, wave.LastSample);
        if (a > wave.LastSample) throw UsageError("--delete: " + d + " lies past the last sample");
        // MarkDeletion takes no arguments; the section reaches it through the wave's selection,
        // which must be set anew before each call. The selection is left on the last section
        // marked.
        wave.SelStart = static_cast<int32_t>(a);
        wave.SelEnd = static_cast<int32_t>(b);
        wave.MarkDeletion();
    }
    for (const std::string& m : options.Values("--insert")) {
        const auto [p, length] = Split(m, "--insert");
        if (p > wave.LastSample) throw UsageError("--insert: " + m + " lies past the last sample");
        wave.AddInsertionMark(static_cast<int32_t>(p), Length(length));
    }
}

// OUT's name with another extension (".mkr", ".cue").
std::string Beside(const std::string& out, const char* extension) {
    // Only the extension changes, so "mix/take.wav" gives "mix/take.mkr" in the same folder.
    return std::filesystem::path(out).replace_extension(extension).string();
}

// The order matters: the marks are set first, markers and cues are then moved according to them,
// and the rebuild comes after that. Usage mistakes leave as a UsageError, other failures as an
// exit code.
int RunCut(const Options& options) {
    options.Expect({"FILE"});
    const bool inPlace = options.Has("--in-place");
    const auto out = options.Value("-o");
    // Equality holds in exactly the two wrong cases, both options given or neither, and inPlace
    // then tells which message fits.
    if (inPlace == out.has_value())
        throw UsageError(inPlace ? "-o and --in-place exclude each other" : "missing -o OUT.wav");
    if (inPlace && !options.Has(YesFlag.Name))
        throw UsageError("--in-place needs --yes (it rebuilds FILE, which cannot be undone)");
    WaveFile wave;
    if (!wave.Open(options.Positional()[0], false, 0)) return ExitFailed;
    const std::string destination = inPlace ? wave.FileName : *out;
    if (!inPlace && !OutputIsNotInput(destination, wave.FileName)) return ExitFailed;
    MarkAll(options, wave);

    // Stays empty without --markers; the later steps test markerFile rather than this list, so a
    // marker file whose markers were all dropped is still written out.
    std::vector<int32_t> markers;
    const auto markerFile = options.Value("--markers");
    if (markerFile) {
        const auto read = ReadMarkerFile(*markerFile);
        if (!read) return ExitFailed;
        markers = MovedMarkers(wave, *read);
    }
    // The sheet is read into the wave itself, and MovedCues then takes the cues from there.
    // Without --cue the resulting list is not used.
    const auto sheet = options.Value("--cue");
    if (sheet && !ReadCueSheetFile(*sheet, wave)) return ExitFailed;
    const std::vector<Cue> cues = MovedCues(wave);
    // The files beside OUT are written after the rebuild: one that cannot be is found first.
    if ((markerFile && !CanCreate(Beside(destination, ".mkr"))) ||
        (sheet && !CanCreate(Beside(destination, ".cue"))))
        return ExitFailed;
    // The length is worked out from the marks before the wave goes to RebuildFile. One sample
    // index covers four bytes, a 16-bit value for each of two channels, so 400000 data bytes count
    // as 100000 samples.
    const int64_t samples = static_cast<int64_t>(RebuiltDataBytes(wave) / 4);
    if (!RebuildFile(wave, destination, FolderOf(destination)))
        return ConsoleServices::Interrupted() ? ExitInterrupted : ExitFailed;
    // By now the rebuilt audio is in place, so a failure here or at the cue sheet ends with
    // ExitFailed although the WAV file has already been written.
    if (markerFile && !SaveMarkerFile(Beside(destination, ".mkr"), markers)) return ExitFailed;
    if (sheet && !WriteCueSheet(Beside(destination, ".cue"), AbsolutePath(destination), cues, false))
        return ExitFailed;
    // Printed last, so a script that reads the number gets one only when the audio and the files
    // beside it were all written.
    std::printf("%lld\n", static_cast<long long>(samples));
    return ExitOk;
}

// In Flags, true marks an option that is followed by a value and false a bare switch. RunCut reads
// the options by these same spellings, so a renamed flag must change in both places.
const Registrar cut{{
    .Name = "cut",
    .Summary = "cut sections out and insert silences, as Execute Deletions/Insertions",
    .Usage = "usage: vornel-cli cut FILE -o OUT.wav [--delete A:B]... [--insert P:LENGTH]...\n"
             "         [--markers F.mkr] [--cue SHEET.cue]\n\n"
             "Marks the sections A..B for deletion and the silences of LENGTH before sample P\n"
             "for insertion (sample indices from 0, inclusive; LENGTH in samples, or in\n"
             "seconds with an s after it, e.g. 2.5s), then writes the file the editor's\n"
             "Execute Deletions/Insertions writes into OUT.wav, leaving FILE alone. OUT.wav is\n"
             "written under a temporary name VNnnnnnn in its folder and replaces OUT.wav only\n"
             "when complete. Prints the new length in samples. With --in-place --yes instead\n"
             "of -o, FILE itself is rebuilt the same way.\n\n"
             "  -o OUT.wav          the file to write (replaced when it exists)\n"
             "  --delete A:B        a section to cut out; marks that overlap are joined\n"
             "  --insert P:LENGTH   silence to insert before sample P\n"
             "  --markers F.mkr     moves the markers of F.mkr with the samples and writes\n"
             "                      them to OUT.mkr (a marker in a cut section is dropped)\n"
             "  --cue SHEET.cue     moves the cue points of the sheet with the samples, each\n"
             "                      to a whole CD frame, and writes them to OUT.cue\n"
             "  --in-place          rebuild FILE itself, instead of -o OUT.wav (needs --yes)\n"
             "  --yes               confirm the rebuild of FILE itself\n",
    .Flags = {{"-o", true},
              {"--delete", true},
              {"--insert", true},
              {"--markers", true},
              {"--cue", true},
              {"--in-place", false},
              YesFlag},
    .Run = RunCut,
}};

} // namespace

} // namespace vornel::cli
