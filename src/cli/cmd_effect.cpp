// `vornel-cli effect FILE -o OUT.wav [range] [channels] EFFECT [its options]`:
// one of the editor's shaping commands over the range, with undo on a copy
// saved as OUT, or with --in-place --yes as its direct overwrite of FILE.
#include <algorithm>
#include <charconv>
#include <cmath>
#include <memory>

#include "cli/Command.h"
#include "cli/ConsoleServices.h"
#include "cli/OutputCopy.h"
#include "core/Files.h"
#include "core/Globals.h"
#include "core/Services.h"
#include "core/Writers.h"
#include "shell/Editor.h"
#include "shell/EqPresetstore.h"
#include "shell/Setstore.h"

namespace vornel::cli {

namespace {

// The editor with its notes in the status line shown on the console.
class EffectEditor : public Editor {
public:
    // Overrides the editor's virtual method, so a note raised while a handler runs arrives here.
    // Leading spaces are cut off before the text is shown as an information message.
    void ShowStatusNote(const std::string& text) override {
        ShowMessageText(text.substr(text.find_first_not_of(' ')), MsgKind::Information);
    }
};

// An effect and the handlers of its menu commands (direct: none where the menu has no such form).
struct Effect {
    // The name doubles as the word typed on the command line and as the key by which RunEffect and
    // RunOn pick out special cases, so renaming an effect means changing those comparisons too. A
    // null Direct makes RunEffect refuse --in-place.
    const char* Name;
    void (Editor::*WithUndo)();
    void (Editor::*Direct)();
    std::vector<const char*> Flags; // the options only this effect takes
};

// The table is built on the first call and lives until the program ends, so references to its
// entries stay valid. Interpolate has no handler at all because RunOn calls InterpolateSelection
// for it with arguments, which the parameterless handlers cannot take.
const std::vector<Effect>& Effects() {
    static const std::vector<Effect> effects = {
        {"normalise", &Editor::Normalize1Click, &Editor::NormalizedirectOverwrite1Click, {}},
        {"compress",
         &Editor::Compress1Click,
         &Editor::CompressDirectOverwrite1Click,
         {"--threshold", "--factor"}},
        {"equalise",
         &Editor::EqualiseWithUndo1Click,
         &Editor::EqualiseDirectOverwrite1Click,
         {"--levels", "--preset"}},
        {"smooth", &Editor::SmoothSelection1Click, nullptr, {}},
        {"fade-in", &Editor::FadeIn1Click, nullptr, {}},
        {"fade-out", &Editor::FadeOut1Click, nullptr, {}},
        {"interpolate", nullptr, nullptr, {"--linear", "--bezier", "--left", "--right"}},
        {"silence", &Editor::SilenceBtnClick, nullptr, {}},
    };
    return effects;
}

// Returns a reference to the table entry itself, which CheckEffectFlags relies on when it compares
// addresses to skip the chosen effect.
const Effect& FindEffect(const std::string& name) {
    for (const Effect& e : Effects())
        if (name == e.Name) return e;
    throw UsageError("unknown effect '" + name +
                     "': normalise, compress, equalise, smooth, fade-in, fade-out, interpolate or silence");
}

// A decimal number whose magnitude (with signed, the number itself) lies in
// [min, max]; otherwise a UsageError saying what the flag wants.
double ParseDecimal(const std::string& text, const std::string& wants, double min, double max,
                    bool signed_ = true) {
    // from_chars does not accept a leading plus sign, so one is stepped over here. It also ignores
    // the locale, so the decimal separator is always a point.
    const char* first = text.data() + (!text.empty() && text[0] == '+');
    const char* last = text.data() + text.size();
    double value = 0;
    const auto [end, ec] = std::from_chars(first, last, value);
    // With signed_ false the sign is dropped before the range check and from the result: "-9" for
    // the threshold is checked and returned as 9.
    const double v = signed_ ? value : std::fabs(value);
    // Requiring end to reach last refuses trailing text such as "3dB". The range test is written
    // as a negated "inside", which also refuses NaN, a value from_chars can produce.
    if (text.empty() || ec != std::errc() || end != last || !(v >= min && v <= max))
        throw UsageError(wants + ", not '" + text + "'");
    return v;
}

// Every option of another effect is refused, naming the effect it belongs to.
void CheckEffectFlags(const Options& options, const Effect& effect) {
    // An option listed by several effects would be accepted for each of them, because the chosen
    // effect's own list is searched before refusing. Options in no effect's list, such as --from
    // or -o, pass untouched. For example, fade-in with --levels ends with "--levels is only for
    // equalise".
    for (const Effect& other : Effects())
        for (const char* flag : other.Flags)
            if (&other != &effect && options.Has(flag) &&
                std::find(effect.Flags.begin(), effect.Flags.end(), std::string(flag)) == effect.Flags.end())
                throw UsageError(std::string(flag) + " is only for " + other.Name);
}

// The sign of the threshold is ignored: it is always below full scale.
void ReadCompressor(const Options& options, Editor& editor) {
    // An absent option leaves the editor's own start value in force. The factor is read with its
    // sign, so unlike the threshold a negative one is refused.
    if (const auto t = options.Value("--threshold"))
        editor.CompressThreshold = ParseDecimal(*t, "--threshold wants dB below full scale from 3 to 12",
                                                MinThreshold, MaxThreshold, false);
    if (const auto f = options.Value("--factor"))
        editor.CompressFactor = ParseDecimal(*f, "--factor wants a ratio from 1 to 6", MinFactor, MaxFactor);
}

// Ten levels after --levels, or those of a preset in the settings file (the
// factory presets when it holds none).
void ReadEqualiser(const Options& options, Editor& editor) {
    // Exactly one source is required: has_value is equal for the two when both or neither are
    // given, and either case is refused.
    const auto levels = options.Value("--levels");
    const auto preset = options.Value("--preset");
    if (levels.has_value() == preset.has_value())
        throw UsageError("equalise needs --levels or --preset, not both");
    EQValues chosen{};
    if (levels) {
        // Starting with one empty part means that nine commas give ten parts. Empty parts are
        // kept, so a doubled comma leaves a gap that ParseDecimal refuses instead of shifting the
        // later bands down, and a comma after the tenth level makes eleven parts.
        std::vector<std::string> parts(1);
        for (char c : *levels) {
            if (c == ',')
                parts.emplace_back();
            else
                parts.back().push_back(c);
        }
        // The count must be right before the loop below, which indexes parts by band.
        if (parts.size() != EQBands) throw UsageError("--levels wants ten levels in dB separated by commas");
        for (int b = 0; b < EQBands; ++b)
            chosen[b] =
                ParseDecimal(parts[b], "--levels wants levels in dB from -12 to 12", MinEQLevel, MaxEQLevel);
    } else {
        // The list is a local copy, so the levels are copied into chosen before it goes out of
        // scope at the end of this branch.
        EQPresetList presets = ReadEQPresetsFrom(OpenSettings());
        if (presets.empty()) presets = FactoryEQPresets();
        const EQPreset* found = GetEQPreset(presets, *preset);
        if (!found) throw UsageError("--preset: no equaliser preset named '" + *preset + "'");
        chosen = found->Levels;
    }
    // The editor is changed only once all levels are known to be good; a bad value has thrown
    // before this point.
    for (int b = 0; b < EQBands; ++b) editor.SetLevel(b, chosen[b]);
}

// Handlers work on the editor's current wave and selection, so both must be set before this call.
// The caller must also have made sure that the chosen handler is not null.
void RunOn(Editor& editor, const Effect& effect, const Options& options, bool direct) {
    if (effect.Name == std::string("interpolate")) {
        const bool left = options.Has("--left"), right = options.Has("--right");
        // Naming no channel means both: with neither flag the arguments are true and true, with
        // --left alone true and false, and with both flags true and true again. The last argument
        // is false for --linear, as RunEffect has already insisted on exactly one of the two
        // curves.
        editor.InterpolateSelection(left || !right, right || !left, options.Has("--bezier"));
    } else {
        (editor.*(direct ? effect.Direct : effect.WithUndo))();
    }
}

// With undo, the work is done on a copy of FILE beside OUT (OutputCopy.h).
int RunEffect(const Options& options) {
    // Everything that can be judged from the command line alone is checked before FILE is opened,
    // so a usage mistake costs no copy and touches no file.
    if (options.Positional().size() != 2) throw UsageError("expected FILE and EFFECT");
    const Effect& effect = FindEffect(options.Positional()[1]);
    CheckEffectFlags(options, effect);
    const bool inPlace = options.Has("--in-place");
    const auto out = options.Value("-o");
    if (inPlace && out) throw UsageError("--in-place writes into FILE: give it instead of -o OUT.wav");
    if (!inPlace && !out) throw UsageError("missing -o OUT.wav (or --in-place --yes)");
    if (inPlace && !options.Has(YesFlag.Name))
        throw UsageError("--in-place needs --yes (it rewrites FILE and cannot be undone)");
    // RunOn calls Direct through the pointer without testing it, so effects that lack one have to
    // be stopped here.
    if (inPlace && !effect.Direct) throw UsageError(std::string(effect.Name) + " has no --in-place form");
    // The two Has results are equal when both or neither are given, so no curve is picked by
    // default.
    if (effect.Name == std::string("interpolate") && options.Has("--linear") == options.Has("--bezier"))
        throw UsageError("interpolate needs --linear or --bezier");

    EffectEditor editor;
    // The two readers run only for their own effect; ReadEqualiser in particular would refuse a
    // command line without --levels or --preset.
    if (effect.Name == std::string("compress")) ReadCompressor(options, editor);
    if (effect.Name == std::string("equalise")) ReadEqualiser(options, editor);
    // These switches are program-wide settings rather than members of the editor, and both are
    // assigned on each run, so a channel is edited unless its flag is given.
    Prog.EditLeft = !options.Has("--no-edit-left");
    Prog.EditRight = !options.Has("--no-edit-right");

    // The editor owns the wave, as its handlers look for it in CurrentWave; the reference below is
    // just a shorter name for the same object.
    editor.CurrentWave = std::make_unique<WaveFile>();
    WaveFile& wave = *editor.CurrentWave;
    if (!wave.Open(options.Positional()[0], false, 0)) return ExitFailed;
    // --from and --to are checked against the opened file's last sample and become the selection,
    // which is how the range reaches the handlers.
    const SampleSpan span = ReadSpan(options, wave.LastSample);
    wave.SelStart = span.First;
    wave.SelEnd = span.Last;

    if (inPlace) {
        // A file that cannot be written fails the run before anything is done.
        if (!FileStream::Open(wave.FileName, OpenMode::ReadWrite)) {
            ShowWriteOpenFailure(wave.FileName);
            return ExitFailed;
        }
        // The handler returns nothing, so interruption is the one outcome that can be told apart
        // here afterwards.
        RunOn(editor, effect, options, true);
        return ConsoleServices::Interrupted() ? ExitInterrupted : ExitOk;
    }

    // The copy is made after the range is selected and before the effect runs, so that FILE itself
    // stays as it was. The TempFile has to live until SaveIntoOutput has finished with it.
    const std::unique_ptr<TempFile> copy = CopyBesideOutput(wave, *out);
    if (!copy) return ExitFailed;
    RunOn(editor, effect, options, false);
    // Saving also decides the exit code, since RunOn gives no result that could be passed on.
    return SaveIntoOutput(wave, *copy);
}

// Flags holds the options of all effects together, because the command line is described before it
// is known which effect was chosen; CheckEffectFlags narrows them down later. An option for a new
// effect must therefore be entered both here and in that effect's entry in Effects.
const Registrar effect{{
    .Name = "effect",
    .Summary = "smooth, fade, interpolate, silence, normalise, compress or equalise a range of a WAV file",
    .Usage = "usage: vornel-cli effect FILE -o OUT.wav [--from N] [--to N] [--no-edit-left]\n"
             "         [--no-edit-right] EFFECT [EFFECT OPTIONS]\n\n"
             "Runs one of the editor's commands over the range (the whole file by default),\n"
             "the way its menu item does with undo, and saves the result as OUT.wav; FILE\n"
             "is left untouched. OUT.wav is written under a temporary name beside it\n"
             "(OUT.wav.vornel-XXXXXX.part) and replaces OUT.wav only when complete, so a\n"
             "failed or interrupted run (Ctrl+C) leaves OUT.wav as it was. With --in-place\n"
             "--yes, the effects whose menu has a Direct Overwrite form (normalise,\n"
             "compress, equalise) write straight into FILE instead; this cannot be undone.\n\n"
             "effects:\n"
             "  normalise       bring the peak over both channels to full scale\n"
             "  compress        the static compressor, with --threshold and --factor\n"
             "  equalise        the ten-band equaliser, with --levels or --preset\n"
             "  smooth          Smooth Abrasion: each sample the mean of it and its neighbours\n"
             "  fade-in         from silence at the range's start to full level at its end\n"
             "  fade-out        from full level to silence\n"
             "  interpolate     a straight line (--linear) or a Bezier curve (--bezier)\n"
             "                  across the range, on --left, --right or (by default) both\n"
             "  silence         zero the range\n\n"
             "options:\n"
             "  --from N, --to N      first and last sample (from 0, inclusive)\n"
             "  -o OUT.wav            the file to write (replaced when it exists)\n"
             "  --in-place            instead of -o OUT.wav: write into FILE (needs --yes)\n"
             "  --yes                 answer yes to the questions: the overwrite of FILE with\n"
             "                        --in-place, an interpolation of more than a second\n"
             "  --no-edit-left        leave the left channel as it is (Edit Left off)\n"
             "  --no-edit-right       leave the right channel as it is (Edit Right off)\n"
             "  --threshold DB        compress: dB below full scale, 3 to 12 (default 9.0;\n"
             "                        the sign is ignored)\n"
             "  --factor F            compress: the ratio, 1 to 6 (default 2.5)\n"
             "  --levels L0,...,L9    equalise: the ten band levels in dB, -12 to 12, from\n"
             "                        31 Hz to 16 kHz\n"
             "  --preset PRESET       equalise: the levels of a preset of the settings file\n"
             "                        (Flat, Add Sparkle, Bass Boost when it holds none)\n"
             "  --linear              interpolate along a straight line\n"
             "  --bezier              interpolate along a Bezier curve\n"
             "  --left                interpolate the left channel\n"
             "  --right               interpolate the right channel\n",
    .Flags = {FromFlag,
              ToFlag,
              YesFlag,
              {"-o", true},
              {"--in-place", false},
              {"--no-edit-left", false},
              {"--no-edit-right", false},
              {"--threshold", true},
              {"--factor", true},
              {"--levels", true},
              {"--preset", true},
              {"--linear", false},
              {"--bezier", false},
              {"--left", false},
              {"--right", false}},
    .Run = RunEffect,
}};

} // namespace

} // namespace vornel::cli
