// `vornel-cli record OUT.wav`: records from a sound card, or from a WAV file
// through the file device, with the editor's recording engine; recording
// starts at once, without the dialog's monitoring.
#include <chrono>
#include <cstdio>
#include <memory>
#include <thread>
#include <unistd.h>

#include "audio/AudioSystem.h"
#include "audio/FileDevice.h"
#include "audio/Recorder.h"
#include "cli/Command.h"
#include "cli/ConsoleServices.h"
#include "core/Globals.h"
#include "core/Settings.h"
#include "core/Writers.h"

namespace vornel::cli {

namespace {

// The meters as one line on the terminal, redrawn in place: per channel the
// lit segments and the level they stand for, the highest peaks, the clip lamps.
class LevelLine : public RecordingView {
public:
    // The meters need both --meters and a terminal on stderr (descriptor 2). In a redirected run
    // the values are still stored, but no line is drawn.
    explicit LevelLine(bool shown) : shown_(shown && ::isatty(2)) {}
    ~LevelLine() override {
        // The meter line ends without a newline, so one is added for the output that follows, but
        // only if a line was ever drawn.
        if (drawn_) std::fputc('\n', stderr);
    }
    void ShowMeter(int channel, int lit) override {
        lit_[channel] = lit;
        // One redraw serves both channels, so channel 0 has to be reported before channel 1; in
        // the other order the line would show the left level one round late.
        if (channel == 1) Draw();
    }
    // Lamps and peaks are only stored; they appear with the next meter report for channel 1.
    void ShowClipLamp(int channel, bool lit) override { clip_[channel] = lit; }
    void ShowPeak(int channel, const std::string& text) override { peak_[channel] = text; }

private:
    void Draw() {
        if (!shown_) return;
        // The carriage return goes back to the start of the line without erasing it, so the parts
        // are kept at a fixed width: five blanks stand where " CLIP" would, and wipe it when the
        // lamp goes out.
        std::string line = "\r";
        for (int c = 0; c < 2; ++c) {
            line += c == 0 ? "L " : "  R ";
            for (int i = 0; i < MeterSegments; ++i) line += i < lit_[c] ? '#' : '.';
            char level[16];
            // The caption is that of the highest lit segment: with 3 lit it is MeterCaptions[2].
            // With none lit the index would be -1, so a fixed text is used.
            std::snprintf(level, sizeof level, " %4s dB", lit_[c] ? MeterCaptions[lit_[c] - 1] : "<-42");
            line += level;
            line += clip_[c] ? " CLIP" : "     ";
        }
        line += "  peak " + (peak_[0].empty() ? "-" : peak_[0]) + " / " + (peak_[1].empty() ? "-" : peak_[1]);
        std::fputs(line.c_str(), stderr);
        std::fflush(stderr);
        drawn_ = true;
    }

    const bool shown_;
    bool drawn_ = false;
    int lit_[2] = {0, 0};
    bool clip_[2] = {false, false};
    std::string peak_[2];
};

// --device N picks an input device of the installed back-end; --device
// file:IN.wav replaces the back-end by the file device reading IN.wav.
void ChooseDevice(const Options& options, const std::string& out) {
    // Without --device the recdevno setting decides, and it passes through the same ParseInt range
    // check as a typed number.
    const std::string device = options.Value("--device").value_or(std::to_string(Config.recdevno));
    const bool fast = options.Has("--fast");
    if (device.rfind("file:", 0) == 0) {
        const std::string in = device.substr(5);
        if (in.empty()) throw UsageError("--device file: needs a file name");
        // OUT.wav is replaced when it exists, so recording from that same file would destroy the
        // input. The test comes before the file device is made.
        if (SameFile(in, out)) throw UsageError("OUT.wav must not be the file recorded from");
        InstallAudio(std::make_unique<FileDevice>("", in, fast));
        // The setting named a device of the back-end just replaced; the file device is addressed
        // as number 0.
        Config.recdevno = 0;
        return;
    }
    if (fast) throw UsageError("--fast needs --device file:IN.wav");
    Config.recdevno = static_cast<int32_t>(ParseInt(device, "--device", 0, 1000));
}

int RunRecord(const Options& options) {
    options.Expect({"OUT.wav"});
    const std::string out = options.Positional()[0];
    // The bounds of Int alone would let 46000 through, so the next line narrows the choice to the
    // two rates.
    const int64_t rate = options.Int("--rate", Config.recordrate == 1 ? 48000 : 44100, 44100, 48000);
    if (rate != 44100 && rate != 48000) throw UsageError("--rate must be 44100 or 48000");
    Prog.AdoptRate(static_cast<int32_t>(rate));
    // Stays empty without --seconds, which tells the recorder that no limit was given; a limit of
    // 0 cannot be typed, as the range starts at 1.
    std::optional<int32_t> seconds;
    if (options.Has("--seconds"))
        seconds = static_cast<int32_t>(options.Int("--seconds", 0, 1, Recorder::MaxTimeLimit()));
    ChooseDevice(options, out);

    LevelLine view(options.Has("--meters"));
    // The recorder is given this list by reference. It is declared outside the inner block so that
    // it can be printed after the recorder has gone.
    std::vector<int32_t> markers;
    int exit = ExitOk;
    bool started = false;
    {
        Recorder recorder(Audio(), view, out, markers);
        // The start button is pressed twice, as in the dialog, where the first press leads only to
        // monitoring. The time limit goes with the second press, which is not made if the first
        // fails.
        started = recorder.StartClick() && recorder.StartClick(seconds);
        // InputRunning alone ends the loop. Ctrl+C merely presses Stop, and polling goes on until
        // the engine has come to rest.
        while (started && recorder.InputRunning) {
            recorder.Poll();
            if (ConsoleServices::Interrupted()) recorder.StopClick();
            // The short sleep keeps the loop from using a whole processor core between polls.
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        // A full disk still prints the count of samples below, since what was written is kept;
        // only the exit status changes.
        if (recorder.DiskFull) exit = ExitFailed;
        // DataBytes counts bytes, and a 16-bit stereo sample has 4: 176400 bytes are 44100
        // samples.
        if (started) std::printf("samples: %llu\n", static_cast<unsigned long long>(recorder.DataBytes / 4));
    } // the input is closed before its device goes
    InstallAudio(nullptr);
    if (!started) return ExitFailed; // a recording that never began prints no result
    for (int32_t m : markers) std::printf("marker: %d\n", m);
    return exit; // an error shown on the way fails the run too
}

// The flags marked true take a value. --seconds is tested with Has before it is read, so the 0
// given as its default is never used.
const Registrar record{{
    .Name = "record",
    .Summary = "record a new WAV file from a sound card, or from a WAV file",
    .Usage = "usage: vornel-cli record OUT.wav [--rate 44100|48000] [--seconds N]\n"
             "         [--device N | --device file:IN.wav] [--fast] [--meters]\n\n"
             "Records 16-bit stereo into OUT.wav (replaced when it exists) with the\n"
             "editor's recording engine, starting at once. It stops after --seconds N\n"
             "(exactly N x recplaybps buffers of the settings' buffer scheme), at the\n"
             "end of IN.wav with the file device, at the 4 GB a WAV file holds, or on\n"
             "Ctrl+C; the file's header always holds every sample written. A disk that\n"
             "fills up ends the recording with what was written.\n\n"
             "Prints 'samples: N', the samples recorded, and 'marker: POSITION' for each\n"
             "marker set where the signal clipped (the fourth sample of a run of\n"
             "full-scale samples), as sample indices from 0. Exits 1 when the device\n"
             "cannot be opened, the file cannot be written or the disk filled up, and\n"
             "130 after Ctrl+C, which keeps the file recorded so far.\n\n"
             "  --rate R              44100 or 48000 samples per second (the recordrate\n"
             "                        setting; 44100 by default)\n"
             "  --seconds N           stop after N seconds\n"
             "  --device N            the recording device N of `vornel-cli devices` (the\n"
             "                        recdevno setting)\n"
             "  --device file:IN.wav  record the samples of IN.wav as if they came from a\n"
             "                        sound card\n"
             "  --fast                with the file device: as fast as possible rather than\n"
             "                        in real time\n"
             "  --meters              show the level meters on the terminal: per channel\n"
             "                        the segments lit, their level in dB and CLIP once a\n"
             "                        run of full-scale samples was seen; then the highest\n"
             "                        peaks in dB\n",
    .Flags =
        {{"--rate", true}, {"--seconds", true}, {"--device", true}, {"--fast", false}, {"--meters", false}},
    .Run = RunRecord,
}};

} // namespace

} // namespace vornel::cli
