// `vornel-cli play FILE`: plays a range through the editor's play commands,
// to a sound card or, with the file device, into a WAV file exactly as it
// would be heard; with --declick one pass of the declick preview.
#include <cstdio>
#include <memory>

#include "audio/AudioSystem.h"
#include "audio/FileDevice.h"
#include "cli/Command.h"
#include "cli/ConsoleServices.h"
#include "cli/cmd_declick_flags.h"
#include "core/Globals.h"
#include "core/Settings.h"
#include "repair/Dclkprvw.h"
#include "shell/Editor.h"

namespace vornel::cli {

namespace {

// The console's services, with Ctrl+C pressing the Stop button; they note
// whether the engine reported an error, so the run can exit with failure.
class StopOnInterrupt : public Services {
public:
    // Takes over as the installed services for as long as this object lives. It keeps references
    // only, so the console's services and the editor must both outlive it.
    StopOnInterrupt(Services& console, Editor& editor) : console_(console), editor_(editor) {
        InstallServices(this);
    }
    // Puts back the services handed to the constructor, so that nothing calls into this object
    // once it is gone.
    ~StopOnInterrupt() override { InstallServices(&console_); }
    void ShowMessage(const std::string& text, MsgKind kind) override {
        // An error sticks: a later warning or note does not clear the flag.
        Failed = Failed || kind == MsgKind::Error;
        console_.ShowMessage(text, kind);
    }
    // Apart from ShowMessage and ProcessMessages, the overrides pass their call on unchanged.
    Answer Ask(const std::string& text, Buttons b, Look l) override { return console_.Ask(text, b, l); }
    void ProgressStart(const std::string& caption) override { console_.ProgressStart(caption); }
    void ProgressSet(int percent) override { console_.ProgressSet(percent); }
    void ProgressEnd() override { console_.ProgressEnd(); }
    void ProcessMessages() override {
        console_.ProcessMessages();
        // Ctrl+C is noticed only here, so playback stops at the next point where the engine has
        // its messages processed.
        if (ConsoleServices::Interrupted()) editor_.StopPlayBtnClick();
    }
    void Beep() override { console_.Beep(); }
    void SetCursor(CursorKind kind) override { console_.SetCursor(kind); }
    void Invalidate() override { console_.Invalidate(); }
    std::optional<std::string> AskOpenFileName(const FileDialogSetup& s) override {
        return console_.AskOpenFileName(s);
    }
    std::optional<std::string> AskSaveFileName(const FileDialogSetup& s) override {
        return console_.AskSaveFileName(s);
    }

    // RunPlay reads this after playback to choose the exit status, since the play commands it
    // calls give it no result to test.
    bool Failed = false;

private:
    Services& console_;
    Editor& editor_;
};

// --device N picks a device of the installed back-end; --device file:OUT.wav
// replaces the back-end by the file device.
void ChooseDevice(const Options& options) {
    const std::string device = options.Value("--device").value_or("0");
    const bool fast = options.Has("--fast");
    // rfind with position 0 tests for a prefix: "file:a.wav" matches, and substr(5) below leaves
    // "a.wav".
    if (device.rfind("file:", 0) == 0) {
        if (device.size() == 5) throw UsageError("--device file: needs a file name");
        InstallAudio(std::make_unique<FileDevice>(device.substr(5), "", fast));
        // The number of an earlier choice would belong to the back-end just replaced, so the file
        // device is addressed as device 0.
        Config.playdevno = 0;
        return;
    }
    if (fast) throw UsageError("--fast needs --device file:OUT.wav");
    // The upper bound of 1000 only limits what may be typed. Whether a device with this number
    // exists is tested in RunPlay, once the back-end can be asked.
    Config.playdevno = static_cast<int32_t>(ParseInt(device, "--device", 0, 1000));
}

// The editor of a declick preview pass, keeping the count its label would show.
class PreviewEditor : public Editor {
public:
    int32_t PassClicks = 0;
    // The count is overwritten, not added up, so PassClicks holds the value last shown.
    void ShowPreviewClickCount(int32_t clicks) override { PassClicks = clicks; }
};

// The flags that only steer the declick preview.
const char* const previewOnly[] = {
    "--preset",     "--window-size",   "--click-width", "--repair-width", "--rel-amplitude",
    "--rel-offset", "--display-width", "--shape",       "--ar",           "--no-left",
    "--no-right",   "--linear",        "--diff"};

// Runs before a device is installed or a file is opened, so a contradictory command line throws
// without having changed anything.
void CheckCombination(const Options& options) {
    if (options.Has("--left-only") && options.Has("--right-only"))
        throw UsageError("--left-only and --right-only exclude each other");
    if (options.Has("--context") && options.Has("--around"))
        throw UsageError("--context and --around exclude each other");
    // With --declick the function returns early, because the flags in previewOnly are then
    // allowed; without it the loop below refuses each of them rather than ignoring it.
    if (options.Has("--declick")) {
        if (options.Has("--context") || options.Has("--around"))
            throw UsageError("--declick plays the range alone, without --context or --around");
        return;
    }
    for (const char* flag : previewOnly)
        if (options.Has(flag)) throw UsageError(std::string(flag) + " needs --declick");
}

// The preview starts from the values given, coupled as its dialog couples them.
void SetPreviewParams(const Options& options, DeclickParams& p) {
    // This assigns the whole parameter set, so it has to come first: the fields set below would
    // otherwise be overwritten.
    p = ReadDetectionParams(options);
    p.UseBezier = !options.Has("--linear");
    p.DiffOnly = options.Has("--diff");
    p.IncludeUpdates = false;
    p.DeclickOn = true;
    // The coupling of window size, click width and repair width needs their final values, hence
    // its place at the end.
    PreviewBars(p).Init();
}

// Options are checked and the device is chosen before the wave is opened; playback starts only
// after the range and the device have passed their tests.
int RunPlay(const Options& options) {
    CheckCombination(options);
    ChooseDevice(options);
    PreviewEditor editor;
    const bool declick = options.Has("--declick");
    if (declick) SetPreviewParams(options, editor);
    editor.CurrentWave = std::make_unique<WaveFile>();
    if (!OpenSelected(options, *editor.CurrentWave)) return ExitFailed;
    // SelEnd is the last sample of the range, not one past it, so --from 500 --to 500 gives one
    // sample and is refused here.
    if (editor.CurrentWave->SelStart >= editor.CurrentWave->SelEnd)
        throw UsageError("the range must hold at least two samples");
    const DeviceCaps caps = Audio().OutDevCaps(Config.playdevno);
    // Any number up to 1000 got through ChooseDevice, so this is where one without a device behind
    // it is turned away, as is a device whose abilities do not suit.
    if (Config.playdevno >= Audio().OutNumDevs() || !caps.Suitable()) {
        ShowMessageText("No suitable playback device number " + std::to_string(Config.playdevno) +
                            " (see vornel-cli devices)",
                        MsgKind::Error);
        return ExitFailed;
    }
    // The flags work crosswise: --right-only unticks the left channel and --left-only the right.
    // CheckCombination has refused both together, so at least one channel stays ticked.
    editor.SetChecked("PlayLeft", !options.Has("--right-only"));
    editor.SetChecked("PlayRight", !options.Has("--left-only"));
    Config.monoplayback = options.Has("--mono");

    // UI() is evaluated before the constructor installs the new object, so it still yields the
    // earlier services. Being declared after the editor, this object is destroyed before it.
    StopOnInterrupt services(UI(), editor);
    if (declick) {
        PlayArgs args = editor.DeclickPreviewArgs();
        args.Repeat = false; // one pass
        Prog.CancelFlag = true;
        editor.Play(args);
        // The count is known only when the pass is over, so it is printed after Play.
        std::printf("#clicks this pass: %d\n", editor.PassClicks);
    } else if (options.Has("--around"))
        editor.PlayContextMinusSelection1Click();
    else if (options.Has("--context"))
        editor.OutputSelectionWithContext1Click();
    else
        editor.PlaySelectionBtnClick();
    // This happens while the StopOnInterrupt object is still installed, so an error reported as
    // the file is finished still sets Failed and turns the exit status.
    InstallAudio(nullptr); // a file device finishes its file
    return services.Failed ? ExitFailed : ExitOk;
}

// In a flag entry, true marks a flag that takes a value. A new flag that only makes sense with
// --declick must also go into previewOnly, or it would be accepted without --declick and have no
// effect.
const Registrar play{{
    .Name = "play",
    .Summary = "play a range of a WAV file, or render it into a WAV file as it would be heard",
    .Usage =
        std::string("usage: vornel-cli play FILE [--from N] [--to N] [--context | --around]\n"
                    "         [--left-only | --right-only] [--mono] [--device N | --device file:OUT.wav]\n"
                    "         [--fast] [--declick [detection options] [--linear] [--diff]]\n\n"
                    "Plays samples --from to --to (sample indices from 0; the whole file by\n"
                    "default) through the editor's playback engine and returns when it has\n"
                    "played. Ctrl+C stops it.\n\n"
                    "With --declick it plays one pass of the Declick Preview: the file's own\n"
                    "samples (edits are not laid over, as with \"Include Updates in Detection\"\n"
                    "off) with every click the detection options find repaired in each\n"
                    "playback buffer, and prints '#clicks this pass: N'. The window size,\n"
                    "click width and repair width are coupled as the preview's bars couple\n"
                    "them: the window is at least three click widths (the window size wins)\n"
                    "and the repair at least one.\n\n"
                    "  --context             Play Selection With Context: beforeplay and afterplay\n"
                    "                        tenths of a second around the range (0.5 s each)\n"
                    "  --around              Play Context Around Selection: the context only\n"
                    "  --left-only           only Play Left Channel is ticked\n"
                    "  --right-only          only Play Right Channel is ticked\n"
                    "  --mono                the monoplayback option: the one channel on both sides\n"
                    "  --device N            the playback device N of `vornel-cli devices` (0)\n"
                    "  --device file:OUT.wav write every sample played into OUT.wav instead\n"
                    "  --fast                with the file device: as fast as possible rather than\n"
                    "                        in real time\n"
                    "  --declick             the Declick Preview, one pass\n") +
        DetectionValuesHelp +
        "  --linear              repair along straight lines instead of Bezier curves\n"
        "  --diff                Hear Only What Is Removed: the unrepaired sound less the\n"
        "                        repaired, saturated to 16 bits\n",
    .Flags = DetectionFlags({{"--context", false},
                             {"--around", false},
                             {"--left-only", false},
                             {"--right-only", false},
                             {"--mono", false},
                             {"--device", true},
                             {"--fast", false},
                             {"--declick", false},
                             {"--linear", false},
                             {"--diff", false}}),
    .Run = RunPlay,
}};

} // namespace

} // namespace vornel::cli
