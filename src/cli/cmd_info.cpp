// `vornel-cli info FILE`: the header facts of a WAV file as the editor reads them.
#include <cstdio>

#include "cli/Command.h"
#include "core/Globals.h"
#include "core/Timefmt.h"
#include "core/Wavefl.h"

namespace vornel::cli {

namespace {

// Opens the single named file as a wave and prints five facts about it. The sample rate comes from
// the shared Prog, not from the wave object, so it is read only once the open has succeeded; a
// failed open prints none of the five lines and gives ExitFailed.
int RunInfo(const Options& options) {
    options.Expect({"FILE"});
    WaveFile wave;
    if (!wave.Open(options.Positional()[0], false, 0)) return ExitFailed;
    // FormatTime is handed the sample count, not seconds. Its temporary string lives until printf
    // has returned, so passing c_str() here holds.
    std::printf("rate: %d\ndata-offset: %u\ndata-length: %u\nsamples: %d\nlength: %s\n", Prog.SampleRate,
                wave.DataOffset, wave.DataLength, wave.NumSamples, FormatTime(wave.NumSamples).c_str());
    return ExitOk;
}

const Registrar info{{
    .Name = "info",
    .Summary = "print the sample rate, data position and length of a WAV file",
    .Usage = "usage: vornel-cli info FILE\n\n"
             "Reads the header of FILE as the editor does and prints\n"
             "  rate: R            samples per second (44100 or 48000)\n"
             "  data-offset: N     byte position of the first sample\n"
             "  data-length: N     length of the data chunk in bytes, as stored\n"
             "  samples: N         stereo samples in the data chunk\n"
             "  length: mm:ss.fff  playing time of those samples\n\n"
             "Chunks the editor skips are reported on stderr as a warning. A file that is\n"
             "not a 16-bit stereo PCM WAV file at 44100 or 48000 Hz is reported on stderr\n"
             "and the exit status is 1.\n",
    .Flags = {},
    .Run = RunInfo,
}};

} // namespace

} // namespace vornel::cli
