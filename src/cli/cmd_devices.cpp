// `vornel-cli devices`: the playback and recording devices with their numbers,
// names and whether they suit (44.1 kHz 16-bit stereo).
#include <cstdio>

#include "audio/AudioSystem.h"
#include "cli/Command.h"

namespace vornel::cli {

namespace {

// Prints one line per device with numbers counting from 0, or a single "none" line when count is
// zero, in which case caps is not called. Unsuitable devices are listed too, so the numbers shown
// have no gaps.
void List(const char* kind, int count, const std::function<DeviceCaps(int)>& caps) {
    if (count == 0) std::printf("%s: none\n", kind);
    for (int n = 0; n < count; ++n) {
        const DeviceCaps c = caps(n);
        std::printf("%s %d %s: %s\n", kind, n, c.Suitable() ? "suits" : "does not suit", c.Name.c_str());
    }
}

// Playback and recording are numbered separately, so each kind has its own device 0. The lambdas
// borrow the local reference to the audio system, which is fine because List calls them before it
// returns. Finding no devices is a normal answer and also ends with ExitOk.
int RunDevices(const Options& options) {
    options.Expect({});
    WaveDevice& audio = Audio();
    List("playback", audio.OutNumDevs(), [&](int n) { return audio.OutDevCaps(n); });
    List("recording", audio.InNumDevs(), [&](int n) { return audio.InDevCaps(n); });
    return ExitOk;
}

// The command takes no options, and RunDevices expects no positional arguments either.
const Registrar devices{{
    .Name = "devices",
    .Summary = "list the sound devices for playback and recording",
    .Usage = "usage: vornel-cli devices\n\n"
             "Prints one line per device, playback devices first:\n"
             "  playback N suits: NAME\n"
             "  recording N does not suit: NAME\n"
             "N is the device number of the settings playdevno and recdevno and of\n"
             "`vornel-cli play --device N`; NAME has at most 31 characters. A device suits\n"
             "when it plays or records 44.1 kHz 16-bit stereo; only those are offered in\n"
             "the editor. A kind without devices prints 'playback: none' or\n"
             "'recording: none'.\n\n"
             "The environment variable VORNEL_AUDIO chooses the back-end: 'portaudio'\n"
             "(the sound cards, the default), 'null' (no devices) or\n"
             "'file:OUT.wav[;in=IN.wav][;fast]' (a WAV file standing in for the card);\n"
             "any other value is passed over with a warning.\n",
    .Flags = {},
    .Run = RunDevices,
}};

} // namespace

} // namespace vornel::cli
