/*
 * Turns the detection options of a command line into DeclickParams, opens the file with its range
 * selected and runs the click search over that selection. The parameters are built in layers, from
 * start-up values through an optional preset to single flags, so the later source wins. The range
 * travels separately, as the wave's selection, so a file has to be opened and selected here before
 * it is searched. The option table and help texts are kept as constants because the commands use
 * them while registering themselves during static initialisation.
 */
#include "cli/cmd_declick_flags.h"

#include "core/Files.h"

#include "core/Services.h"
#include "repair/FindClicks.h"
#include "repair/Setclick.h"
#include "shell/Presetstore.h"
#include "shell/Setstore.h"

namespace vornel::cli {

namespace {

// A constant table: the commands' registrars read it while the program's
// statics are being initialised, in whatever order the files come.
constexpr Flag detectionFlags[] = {
    FromFlag,
    ToFlag,
    {"--preset", true},
    {"--window-size", true},
    {"--click-width", true},
    {"--repair-width", true},
    {"--rel-amplitude", true},
    {"--rel-offset", true},
    {"--display-width", true},
    {"--shape", true},
    {"--ar", false},
    {"--no-left", false},
    {"--no-right", false},
};

// Indexed by the cs constants from csInstantRise to csModel, so names and constants must stay in
// the same order: "step" stands at index 2 and is stored as shape 2.
constexpr const char* shapeNames[] = {"instant-rise", "spike", "step", "hill", "blip", "model"};

// The presets of the settings file, or the factory presets when it holds none.
ClickPresetList Presets() {
    // Factory presets stand in only for an empty list; as soon as the settings hold one preset,
    // the factory names are no longer found.
    ClickPresetList presets = ReadClickPresetsFrom(OpenSettings());
    return presets.empty() ? FactoryClickPresets() : presets;
}

// The field's present value is passed as the default, so an absent flag keeps what the preset or
// the start-up parameters put there. The narrowing cast relies on the bounds of the range fitting
// into int16_t.
void ReadValue(const Options& o, const char* flag, int16_t& field, const ValueRange& range) {
    field = static_cast<int16_t>(o.Int(flag, field, range.Min, range.Max));
}

} // namespace

// The help of the range, then of the values.
#define VALUES_HELP                                                                                          \
    "  --preset NAME         start from a click preset's seven values, as stored (the\n"                     \
    "                        presets of VORNEL.DAT, else the nine factory presets)\n"                        \
    "  --window-size N       samples per detection window (10 to 250, default 50)\n"                         \
    "  --click-width N       longest click in samples (1 to 40, default 6)\n"                                \
    "  --repair-width N      samples rebuilt around a click (4 to 120, default 12)\n"                        \
    "  --rel-amplitude N     percent of the mean step a click reaches (50 to 2500, default 600)\n"           \
    "  --rel-offset N        percent of the mean level a click reaches (0 to 1000, default 50)\n"            \
    "  --display-width N     samples shown on each side of a click (1 to 100, default 30)\n"                 \
    "  --shape SHAPE         instant-rise, spike (default), step, hill, blip or model\n"                     \
    "                        (model: the AR model detector)\n"                                               \
    "  --ar                  repair by AR interpolation, for any shape (find-clicks\n"                       \
    "                        repairs nothing)\n"                                                             \
    "  --no-left, --no-right leave that channel unsearched\n"

// Both texts are pointers to literals, set before any constructor runs, so registrars in other
// files can already join them into their usage texts. The macro lets the compiler paste the same
// lines into each.
const char* const DetectionValuesHelp = VALUES_HELP;
const char* const DetectionFlagsHelp =
    "  --from N, --to N      first and last sample index searched (inclusive, from 0;\n"
    "                        the whole file by default)\n" VALUES_HELP;
#undef VALUES_HELP

// The list comes in by value and is extended in place, with the shared flags ahead of the
// command's own.
std::vector<Flag> DetectionFlags(std::vector<Flag> more) {
    more.insert(more.begin(), std::begin(detectionFlags), std::end(detectionFlags));
    return more;
}

DeclickParams ReadDetectionParams(const Options& o) {
    DeclickParams p;
    if (auto name = o.Value("--preset")) {
        const ClickPresetList presets = Presets();
        // The result is a pointer obtained from the local list, so it is applied inside this
        // block, while that list still exists.
        const ClickPreset* preset = GetClickPreset(presets, *name);
        if (!preset) throw UsageError("--preset: no click preset is named '" + *name + "'");
        ApplyClickPreset(*preset, p);
    }
    ReadValue(o, "--window-size", p.WindowSize, WindowSizeRange);
    ReadValue(o, "--click-width", p.ClickWidth, ClickWidthRange);
    ReadValue(o, "--repair-width", p.RepairWidth, RepairWidthRange);
    ReadValue(o, "--rel-amplitude", p.RelAmplitude, RelAmplitudeRange);
    ReadValue(o, "--rel-offset", p.RelOffset, RelOffsetRange);
    ReadValue(o, "--display-width", p.ClickDisplayWidth, DisplayWidthRange);
    if (auto shape = o.Value("--shape")) {
        // -1 means no match, since 0 is a valid index. The comparison is exact, so "Spike" or a
        // shortened name is refused.
        int16_t found = -1;
        for (int16_t s = csInstantRise; s <= csModel; ++s)
            if (*shape == shapeNames[s]) found = s;
        if (found < 0)
            throw UsageError("--shape: '" + *shape +
                             "' is not instant-rise, spike, step, hill, blip or model");
        p.Shape = found;
    }
    // These three are assigned on every call, flag or no flag: without flags, AR repair is off and
    // both channels are searched, whatever the parameters held before.
    p.UseAR = o.Has("--ar");
    p.ProcessLeft = !o.Has("--no-left");
    p.ProcessRight = !o.Has("--no-right");
    return p;
}

bool OpenSelected(const Options& options, WaveFile& wave) {
    options.Expect({"FILE"});
    if (!wave.Open(options.Positional()[0], false, 0)) return false;
    // The range can be read only after the file is open, because its upper limit is the last
    // sample of that file.
    const SampleSpan span = ReadSpan(options, wave.LastSample);
    wave.SelStart = span.First;
    wave.SelEnd = span.Last;
    return true;
}

// FindClicks hands its list back through the reference, and a null list is the sign that no search
// took place.
std::unique_ptr<GlitchList> FindSelectedClicks(WaveFile& wave, const DeclickParams& p) {
    std::unique_ptr<GlitchList> clicks;
    FindClicks(wave, p, clicks, false, false);
    // A null list for a one-sample selection is not a failure, so it becomes an empty list and the
    // caller goes on with zero clicks. A null list for a longer selection is reported as a file
    // that could not be opened.
    if (!clicks && wave.SelStart == wave.SelEnd) clicks = std::make_unique<GlitchList>();
    if (!clicks) ShowMessageText(OpenFailureText(wave.FileName), MsgKind::Error);
    return clicks;
}

} // namespace vornel::cli
