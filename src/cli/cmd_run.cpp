// `vornel-cli run FILE [--select A:B] [--preset NAME] STEP... [-o OUT.wav |
// --save] [--yes]`: menu commands run on FILE exactly as the steps of a
// macro, with the answers of their dialogs given on the command line.
#include <cstdio>
#include <map>
#include <memory>
#include <set>

#include "cli/Command.h"
#include "cli/ConsoleServices.h"
#include "cli/OutputCopy.h"
#include "core/Files.h"
#include "core/Globals.h"
#include "core/Services.h"
#include "shell/Commands.h"
#include "shell/Display.h"
#include "shell/Editor.h"
#include "shell/Presetstore.h"

namespace vornel::cli {

namespace {

// The answers of --answer KEY=VALUE, and which of them a dialog took.
class Answers {
public:
    // Splits at the first '=', so "file=a=b.wav" gives the key "file" and the value "a=b.wav". An
    // empty key is refused, an empty value is kept, and a key given twice keeps its last value.
    explicit Answers(const std::vector<std::string>& given) {
        for (const std::string& a : given) {
            const size_t eq = a.find('=');
            if (eq == std::string::npos || eq == 0)
                throw UsageError("--answer: '" + a + "' is not KEY=VALUE");
            values_[a.substr(0, eq)] = a.substr(eq + 1);
        }
    }
    // Only a key that was given is noted as used. The answer is not used up: each later dialog
    // that asks for the same key gets the same value.
    std::optional<std::string> Get(const std::string& key) {
        const auto it = values_.find(key);
        if (it == values_.end()) return std::nullopt;
        used_.insert(key);
        return it->second;
    }
    std::string Get(const std::string& key, const std::string& fallback) {
        return Get(key).value_or(fallback);
    }
    // A check box or radio button: 1, yes, true or on ticks it.
    bool Checked(const std::string& key, bool fallback) {
        // An answer that is present overrides the fallback even when it is not one of the four
        // words, so "no", "0" and also "Yes" with a capital all untick the control.
        const std::optional<std::string> v = Get(key);
        if (!v) return fallback;
        return *v == "1" || *v == "yes" || *v == "true" || *v == "on";
    }
    // The keys come out in alphabetical order, not in the order typed, because they are walked in
    // a map.
    std::vector<std::string> Unused() const {
        std::vector<std::string> unused;
        for (const auto& [key, value] : values_)
            if (!used_.count(key)) unused.push_back(key);
        return unused;
    }

private:
    std::map<std::string, std::string> values_;
    // Holds only keys that are also in values_, since Get adds a key after finding it there.
    std::set<std::string> used_;
};

// The services of a run: the console's, with the file dialogs answered by --answer file=PATH.
class RunServices : public ConsoleServices {
public:
    // Keeps a reference, so that answers taken by file dialogs and by the editor's dialogs are
    // noted in one place; the Answers object must outlive this one.
    explicit RunServices(Answers& answers) : answers_(answers) {}
    std::optional<std::string> AskOpenFileName(const FileDialogSetup& setup) override { return File(setup); }
    std::optional<std::string> AskSaveFileName(const FileDialogSetup& setup) override { return File(setup); }

private:
    // Open and save dialogs share the key "file", so a run with several file dialogs gets the same
    // path in each. Without an answer the dialog's title is printed, as it is the only clue to
    // which step asked, and the empty result goes back to the caller.
    std::optional<std::string> File(const FileDialogSetup& setup) {
        std::optional<std::string> path = answers_.Get("file");
        if (!path) std::fprintf(stderr, "warning: \"%s\" needs --answer file=PATH\n", setup.Title.c_str());
        return path;
    }
    Answers& answers_;
};

// The editor without its window: each dialog takes the values it would show,
// changed by the answers named after its controls, and is left with OK. A
// dialog that needs an answer it was not given is cancelled, which ends the run.
class BatchEditor : public Editor, public DisplayWindow {
public:
    explicit BatchEditor(Answers& answers) : answers_(answers) {
        // The editor reaches its display through this pointer, so it is set before FormResize
        // gives the page a size. That size stands in for a real window and has a bearing on what a
        // page holds.
        Window = this;
        FormResize(1024, 720);
    }
    // The DisplayWindow base is destroyed before the Editor base, as it is listed second. Without
    // this line the editor would be left with a pointer to a destroyed object during its own
    // destruction.
    ~BatchEditor() override { Window = nullptr; }

    std::string Missing; // the answer a cancelled dialog lacked
    bool Closed = false; // "File | Exit" ran: the run ends after that step

    // Only a note for RunSteps, which looks at it after the step; the editor and its wave stay
    // usable, so the edits can still be saved.
    void CloseWindow() override { Closed = true; }

    // Each field keeps the value the dialog would have shown unless an answer replaces it.
    // Returning true stands for OK.
    bool ShowSetCompatParam(CompatAnswer& a) override {
        a.TimeLimit = answers_.Get("timelimit", a.TimeLimit);
        a.RelSize = answers_.Get("relsize", a.RelSize);
        a.Forwards = answers_.Checked("forwards", a.Forwards);
        return true;
    }
    // The values are written into the editor's own detection fields, so they stay in force for
    // later steps, including those that show no dialog.
    SetClickAnswer ShowSetClickDlg() override {
        Value("WindowSizeScroll", WindowSize, WindowSizeRange);
        Value("WidthScroll", ClickWidth, ClickWidthRange);
        Value("RepairScroll", RepairWidth, RepairWidthRange);
        Value("DisplayWidthScroll", ClickDisplayWidth, DisplayWidthRange);
        Value("RelAmpScroll", RelAmplitude, RelAmplitudeRange);
        Value("OffsetScroll", RelOffset, RelOffsetRange);
        const std::pair<const char*, int16_t> shapes[] = {{"instantrise", csInstantRise},
                                                          {"spike", csSpike},
                                                          {"step", csStep},
                                                          {"hill", csHill},
                                                          {"blip", csBlip},
                                                          {"model", csModel}};
        // If several shapes are ticked, the last in the table wins: spike=1 with hill=1 gives
        // csHill. If none is, Shape keeps its value; "spike=no" changes nothing either.
        for (const auto& [name, shape] : shapes)
            if (answers_.Checked(name, false)) Shape = shape;
        ProcessLeft = answers_.Checked("processleft", ProcessLeft);
        ProcessRight = answers_.Checked("processright", ProcessRight);
        IncludeUpdates = answers_.Checked("inclinterps", IncludeUpdates);
        UseBezier = answers_.Checked("bezieroption", UseBezier);
        UseAR = answers_.Checked("arrepair", UseAR);
        // The dialog can be left by two buttons; FindBtn=1 leaves it by Find, anything else by OK.
        return answers_.Checked("FindBtn", false) ? SetClickAnswer::Find : SetClickAnswer::Ok;
    }
    // Without remove=1 the answer is false, so clicks found are not removed by default.
    bool ShowFindResult(int32_t) override { return answers_.Checked("remove", false); }
    std::optional<std::string> AskClickNumber() override { return Need("clickno"); }
    std::optional<ReplaceAnswer> AskReplacement(int32_t startAt) override {
        ReplaceAnswer a;
        a.StartAt = answers_.Get("startat", std::to_string(startAt));
        // Giving a length is what switches from a region to a length, so no second answer is
        // needed for the choice.
        if (const std::optional<std::string> length = answers_.Get("length")) {
            a.Region = false;
            a.Length = *length;
        }
        return a;
    }
    std::optional<AddCueChoice> AskAddCue(int32_t margin) override {
        AddCueChoice c;
        // Radio buttons allow one choice, so the first ticked in this order wins: index=1 with
        // trackidx1=1 gives Index. With none of the three ticked, the cue starts a new track.
        c.Kind = answers_.Checked("index", false)       ? CueKind::Index
                 : answers_.Checked("trackidx0", false) ? CueKind::TrackIndex0
                 : answers_.Checked("trackidx1", false) ? CueKind::TrackIndex1
                                                        : CueKind::NewTrack;
        // The margin offered by the dialog is turned into text first, so it goes through the same
        // range check as a typed one.
        c.Margin = static_cast<int32_t>(
            ParseInt(answers_.Get("safety", std::to_string(margin)), "safety", 0, 1000000));
        c.SetStartMark = answers_.Checked("setstartmk", true);
        return c;
    }
    std::optional<GotoCueChoice> AskGotoCue(const std::vector<std::string>& lines) override {
        const std::optional<std::string> row = Need("cuelist");
        if (!row) return std::nullopt;
        GotoCueChoice c;
        // Lines are counted from 1 on the command line and from 0 in the list: cuelist=3 picks
        // lines[2].
        c.Line = static_cast<size_t>(ParseInt(*row, "cuelist", 1, static_cast<int64_t>(lines.size())) - 1);
        c.SetStartMark = answers_.Checked("setstartmk", true);
        return c;
    }
    bool ShowOptionsDialog() override {
        // RunSteps puts "it needs" in front of this text, so it has to read on from there.
        Missing = "the Options dialog, which has no batch form";
        return false;
    }

    // The display window's side: nothing is shown.
    void InvalidateColumns(int32_t, int32_t) override {}
    void ShowPageSamples(const std::string&) override {}
    void ShowTimeUnderMouse(const std::string&) override {}
    // The overrides around this one do nothing or report nothing, because a batch run has no
    // window to draw in.
    bool ProgressShowing() const override { return false; }
    void ShowViewHistory(const std::vector<std::string>&) override {}
    void SetVerticalAdjusters(int, int) override {}
    bool AskGotoTime(std::string& text, int& mark) override {
        const std::optional<std::string> time = Need("time");
        if (!time) return false;
        text = *time;
        // The mark code is 0 for the start, 1 for the end and 2 for neither. setnone is asked
        // first and so outranks setend; with neither ticked the start mark is set.
        mark = answers_.Checked("setnone", false) ? 2 : answers_.Checked("setend", false) ? 1 : 0;
        return true;
    }
    bool AskMarkRegion(std::string& start, std::string& end, bool& bySample) override {
        // Both answers are fetched before either is tested, so both count as used even if the
        // other is lacking. If both are lacking, Missing names endtime, the one asked last.
        const std::optional<std::string> first = Need("starttime"), last = Need("endtime");
        if (!first || !last) return false;
        start = *first;
        end = *last;
        bySample = answers_.Checked("bysample", false);
        return true;
    }

private:
    // The field changes only when an answer was given, and the range check comes ahead of the cast
    // to 16 bits. Key names are matched exactly, including capitals.
    void Value(const char* key, int16_t& field, const ValueRange& range) {
        if (const std::optional<std::string> v = answers_.Get(key))
            field = static_cast<int16_t>(ParseInt(*v, key, range.Min, range.Max));
    }
    // For answers that have no sensible default. The caller cancels its dialog on an empty result,
    // and RunSteps adds Missing to its error message, so the user learns which key to give.
    std::optional<std::string> Need(const std::string& key) {
        std::optional<std::string> v = answers_.Get(key);
        if (!v) Missing = "--answer " + key + "=...";
        return v;
    }
    Answers& answers_;
};

// The steps in the order given: the positionals after FILE and the steps of each --macro N.
std::vector<std::string> Steps(const Options& options, const MacroSlots& macros) {
    std::vector<std::string> steps;
    // The first positional is FILE, wherever flags stand around it; it is passed over once, and
    // every later positional is a step.
    bool file = true;
    for (const auto& [flag, value] : options.Ordered()) {
        if (flag.empty()) {
            if (!file) steps.push_back(value);
            file = false;
        } else if (flag == "--macro") {
            // Macros are numbered from 1 as their function keys are, the slots from 0: --macro 3
            // reads macros[2]. Its steps go in at the place of the flag, so "FILE A --macro 3 B"
            // runs A, then the macro, then B.
            const auto n = static_cast<int>(ParseInt(value, "--macro", 1, MacroSlotCount));
            if (!macros[n - 1]) throw UsageError("--macro " + value + ": no macro is stored for F" + value);
            steps.insert(steps.end(), macros[n - 1]->Steps.begin(), macros[n - 1]->Steps.end());
        }
    }
    return steps;
}

// -o saves the document at the end into the copy of FILE, so no step may go
// on with another file: Open, Save As (which goes on with the new copy) and
// Record are refused before anything is run or written.
void ExpectStepsKeepTheFile(const std::vector<std::string>& steps) {
    for (size_t k = 0; k < steps.size(); ++k) {
        const MacroStep parsed = ParseMacroStep(steps[k]);
        // Refresh steps and names that match no command pass here, because the run itself does
        // nothing with them or skips them with a warning.
        const std::optional<size_t> index = parsed.Refresh ? std::nullopt : FindMenuCommand(parsed.Path);
        if (!index) continue;
        // The handler is compared, not the menu text, so a command is caught under whatever path
        // leads to it.
        const Handler run = MenuTable()[*index].Run;
        if (run == &Editor::OpenBtnClick || run == &Editor::SaveAs1Click || run == &Editor::Record1Click)
            throw UsageError("step " + std::to_string(k + 1) + " (\"" + parsed.Path +
                             "\") goes on with another file, whose edits -o would not write to "
                             "OUT.wav; without -o, a \"File | Save\" step or --save saves them");
    }
}

SampleSpan ParseSelection(const std::string& text, int32_t lastSample) {
    const size_t colon = text.find(':');
    if (colon == std::string::npos) throw UsageError("--select: '" + text + "' is not A:B");
    SampleSpan s;
    // Both ends are inclusive and limited to the file's last sample: "100:200" selects 101
    // samples.
    s.First = static_cast<int32_t>(ParseInt(text.substr(0, colon), "--select", 0, lastSample));
    s.Last = static_cast<int32_t>(ParseInt(text.substr(colon + 1), "--select", 0, lastSample));
    return s;
}

// The status line as the window shows it, with the page as the part displayed.
std::string Status(BatchEditor& editor) {
    WaveFile& w = *editor.CurrentWave;
    // The wave's own bounds are lent to StatusText for one call and put back afterwards, so that
    // printing a status leaves them as they were.
    const int32_t first = w.CacheFirst, last = w.CacheLast;
    w.CacheFirst = w.PageStart;
    // The end is inclusive, hence the -1: a page at 1000 with length 500 gives 1000 to 1499. The
    // last page is cut at the last sample.
    w.CacheLast = std::min(w.PageStart + w.PageLength - 1, w.LastSample);
    const std::string text =
        StatusText(w, editor.CurrentClickStatus(), editor.Checked("PlayLeft"), editor.Checked("PlayRight"));
    w.CacheFirst = first;
    w.CacheLast = last;
    return text;
}

int RunSteps(const Options& options) {
    // Comes before the test for FILE, so --list works with no other argument.
    if (options.Has("--list")) {
        ForEachMenuCommand([](const std::string& path, size_t) { std::puts(path.c_str()); });
        return ExitOk;
    }
    if (options.Positional().empty()) throw UsageError("missing FILE");
    const std::string input = options.Positional()[0];
    const std::optional<std::string> out = options.Value("-o");
    const bool save = options.Has("--save");
    if (out && save) throw UsageError("-o and --save exclude each other");
    // Declared before the services and the editor, which both keep a reference to it, and
    // therefore destroyed after them.
    Answers answers(options.Values("--answer"));
    RunServices services(answers);
    services.AssumeYes = options.Has("--yes");

    BatchEditor editor(answers);
    // Presets and macros are loaded before the wave is opened, because Steps and --preset below
    // look names up in them and can then refuse a bad one early.
    editor.ReadClickPresets();
    editor.ReadEQPresets();
    editor.ReadMacros();
    const std::vector<std::string> steps = Steps(options, editor.Macros);
    if (steps.empty()) throw UsageError("missing STEP");
    // Needed only with -o: without it, a step may freely go on with another file.
    if (out) ExpectStepsKeepTheFile(steps);
    if (const std::optional<std::string> name = options.Value("--preset")) {
        const ClickPreset* preset = GetClickPreset(editor.ClickPresets, *name);
        if (!preset) throw UsageError("--preset: no click preset is named '" + *name + "'");
        // Applied ahead of the first step, so the preset gives the starting values, which a
        // dialog's answers may still change.
        ApplyClickPreset(*preset, editor);
    }

    editor.CurrentWave = std::make_unique<WaveFile>();
    // This reference serves only for the setup up to the copy. A step may replace the current
    // wave, so from the loop on the code goes through editor.CurrentWave each time.
    WaveFile& w = *editor.CurrentWave;
    if (!w.Open(input, false, 0)) return ExitFailed;
    // -1 in both fields means that nothing is selected, which --select replaces below.
    w.SelStart = w.SelEnd = -1;
    if (const std::optional<std::string> sel = options.Value("--select")) {
        const SampleSpan s = ParseSelection(*sel, w.LastSample);
        w.SelStart = s.First;
        w.SelEnd = s.Last;
    }
    // With -o every step works on a copy beside OUT, which becomes OUT when all is done.
    std::unique_ptr<TempFile> copy;
    // The selection is set before the copy is made, and a null result ends the run before a step
    // has been carried out.
    if (out && !(copy = CopyBesideOutput(w, *out))) return ExitFailed;

    // Ctrl+C is looked at between steps here, so a step that has begun reaches its own end or
    // cancel first.
    for (size_t k = 0; k < steps.size() && !ConsoleServices::Interrupted(); ++k) {
        const std::string& step = steps[k];
        const MacroStep parsed = ParseMacroStep(step);
        const std::optional<size_t> index = parsed.Refresh ? std::nullopt : FindMenuCommand(parsed.Path);
        // What is enabled depends on what the previous step did, for example to the selection, so
        // the state is refreshed right before ItemEnabled is asked.
        editor.UpdateCommandState();
        // A refresh step has no index either, so it must be told apart from an unknown name; it
        // falls through to ExecuteMacroStep.
        if (!parsed.Refresh && !index) {
            std::fprintf(stderr, "warning: step %zu: no menu command is named \"%s\"; skipped\n", k + 1,
                         parsed.Path.c_str());
        } else if (index && !editor.ItemEnabled(*index)) {
            std::fprintf(stderr, "warning: step %zu: \"%s\" is disabled now; skipped\n", k + 1,
                         parsed.Path.c_str());
        } else {
            // Both notes are cleared so that what is found in them afterwards belongs to this step
            // alone.
            Prog.DialogCancelled = false;
            editor.Missing.clear();
            editor.ExecuteMacroStep(step);
        }
        // A step can leave the editor without a wave. There is then nothing to describe or save,
        // and the status line below would read through a null pointer.
        if (!editor.CurrentWave) return ExitFailed;
        // Printed for skipped steps too, so there is one line per step reached and the numbers
        // match those in the warnings.
        std::printf("step %zu: %s -> selection %d:%d; \"%s\"\n", k + 1, step.c_str(),
                    editor.CurrentWave->SelStart, editor.CurrentWave->SelEnd, Status(editor).c_str());
        // Flushed after each step, so that a reader on a pipe sees progress and the line comes
        // before any error printed next on stderr.
        std::fflush(stdout);
        // Tested after the status line, so the state at the failure is still shown. Returning here
        // skips all saving below: neither -o nor --save writes the steps done so far.
        if (Prog.DialogCancelled) {
            std::fprintf(stderr, "error: step %zu: the dialog was cancelled%s\n", k + 1,
                         editor.Missing.empty() ? "" : (": it needs " + editor.Missing).c_str());
            return ExitFailed;
        }
        if (editor.Closed) {
            // If step 2 of 5 closes the editor, k is 1 and the note counts 5 - 1 - 1 = 3 steps
            // left.
            if (k + 1 < steps.size())
                std::fprintf(stderr, "note: step %zu ends the run; the %zu step(s) after it were not run\n",
                             k + 1, steps.size() - k - 1);
            // Leaves the loop only, so the edits made up to here are still saved as the flags say.
            break;
        }
    }
    // Shows up misspelt keys, which would otherwise go unnoticed because most dialogs fall back on
    // their own values. It is a warning only and leaves the exit status alone.
    for (const std::string& key : answers.Unused())
        std::fprintf(stderr, "warning: --answer %s was not asked for\n", key.c_str());
    // Stands before both ways of saving, so an interrupted run does not write a half-edited result
    // through -o or --save.
    if (ConsoleServices::Interrupted()) return ExitInterrupted;
    // The copy is passed along because its temporary file is what becomes OUT.wav.
    // ExpectStepsKeepTheFile made sure that the current wave still belongs to it.
    if (out) return SaveIntoOutput(*editor.CurrentWave, *copy);
    // Saves the wave now open, which need not be FILE if a step went on with another.
    if (save) return editor.CurrentWave->Save() ? ExitOk : ExitFailed;
    // Overlays that are not empty are edits the file does not hold yet. The run still counts as a
    // success, since saving was not asked for.
    if (!editor.CurrentWave->Overlays.Empty())
        std::fprintf(stderr, "note: the edits were not saved (give -o OUT.wav or --save)\n");
    return ExitOk;
}

// --macro and --answer may be repeated, and the order of --macro among the steps matters, so the
// handler reads them through Ordered() and Values() rather than Value().
const Registrar run{{
    .Name = "run",
    .Summary = "run menu commands on a WAV file as the steps of a macro",
    .Usage = "usage: vornel-cli run FILE [--select A:B] [--preset NAME] STEP... [--macro N]\n"
             "         [--answer KEY=VALUE] [-o OUT.wav | --save] [--yes]\n\n"
             "Opens FILE as the editor does and runs each STEP exactly as a step of a macro:\n"
             "a menu path (\"Blocks | Find Compatible Block\"), a declicking search with a\n"
             "click preset (\"Declicking | Find All Clicks [Mild LP Clicks (1)]\"), or\n"
             "\"[Refresh Display]\", which does nothing here. A step that names no command, or\n"
             "one that is disabled at that moment, is reported and skipped. After each step\n"
             "prints 'step N: PATH -> selection A:B; \"status text\"'. \"File | Exit\" ends the\n"
             "run there: the steps after it are not run, and the edits are written as -o or\n"
             "--save say (nothing is asked).\n\n"
             "Dialogs take the values they would show, changed by --answer flags named after\n"
             "their controls, and are left with OK: WindowSizeScroll, WidthScroll,\n"
             "RepairScroll, DisplayWidthScroll, RelAmpScroll, OffsetScroll, hill, spike,\n"
             "instantrise, step, blip, model, processleft, processright, inclinterps,\n"
             "bezieroption, arrepair, FindBtn (Click Detection/Repair Parameters); timelimit,\n"
             "relsize, forwards (Compatible Block Parameters); time, setstart, setend, setnone\n"
             "(Goto Time); starttime, endtime, bysample (Mark Region); clickno (Goto Click);\n"
             "remove (Find Clicks Result: Remove); startat, length (Select Replacement Data);\n"
             "newtrack, trackidx1, trackidx0, index, safety, setstartmk (Add Cue Point);\n"
             "cuelist (the line of Go To Cue Point, from 1); file (any file dialog). A dialog\n"
             "left without an answer it needs ends the run. Questions are answered Yes only\n"
             "with --yes.\n\n"
             "  --list                print every menu command, one path a line, and nothing\n"
             "                        else (FILE and STEP may then be left out)\n"
             "  --select A:B          the selection, sample indices from 0, inclusive (none by\n"
             "                        default)\n"
             "  --preset NAME         the click preset the declicking commands start from\n"
             "  --macro N             the steps of the macro stored for function key FN, in\n"
             "                        place of a STEP (repeatable)\n"
             "  --answer KEY=VALUE    an answer of a dialog (repeatable)\n"
             "  -o OUT.wav            work on a copy and write it, with the edits, to OUT.wav;\n"
             "                        FILE is left untouched. A step that goes on with another\n"
             "                        file (Open WAV File..., Save As..., Input (Record) New\n"
             "                        WAV File) is refused with -o, before anything is run\n"
             "  --save                save the edits into the open file: FILE, or the file a\n"
             "                        step went on with\n"
             "  --yes                 answer Yes (or OK) to every question\n",
    .Flags = {{"--list", false},
              {"--select", true},
              {"--preset", true},
              {"--macro", true},
              {"--answer", true},
              {"-o", true},
              {"--save", false},
              YesFlag},
    .Run = RunSteps,
}};

} // namespace

} // namespace vornel::cli
