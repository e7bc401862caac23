// `vornel-cli samples FILE --from N --to N`: sample values as they stand in the file.
#include <algorithm>
#include <cstdio>
#include <string>

#include "cli/Command.h"
#include "core/Wavefl.h"

namespace vornel::cli {

namespace {

// Works through the span that ReadSpan derives from the options and the wave's LastSample, one
// block of at most BlockSamples at a time, so memory use does not grow with the file.
int RunSamples(const Options& options) {
    options.Expect({"FILE"});
    WaveFile wave;
    if (!wave.Open(options.Positional()[0], false, 0)) return ExitFailed;
    const SampleSpan span = ReadSpan(options, wave.LastSample);
    auto stream = wave.OpenStream();

    int16_t buffer[2 * BlockSamples];
    std::string lines;
    // The counter is 64 bits wide, so the step past Last cannot wrap. A span whose Last lies below
    // First prints nothing.
    for (int64_t from = span.First; from <= span.Last; from += BlockSamples) {
        const auto first = static_cast<int32_t>(from);
        const int32_t last = static_cast<int32_t>(std::min<int64_t>(span.Last, from + BlockSamples - 1));
        // The buffer is reused, so without this a short read would show values of the previous
        // block.
        std::fill(std::begin(buffer), std::end(buffer),
                  int16_t{0}); // bytes missing from a short file read as 0
        wave.ReadRange(*stream, false, first, last, buffer);
        lines.clear();
        for (int32_t i = first; i <= last; ++i) {
            // Left and right values alternate: with first = 100, sample 103 has k = 6, its left
            // value in buffer[6] and its right in buffer[7].
            const int k = 2 * (i - first);
            lines += std::to_string(i) + ' ' + std::to_string(buffer[k]) + ' ' +
                     std::to_string(buffer[k + 1]) + '\n';
        }
        // The result is not looked at here; main checks the stream's error state after the command
        // returns.
        std::fwrite(lines.data(), 1, lines.size(), stdout);
    }
    return ExitOk;
}

const Registrar samples{{
    .Name = "samples",
    .Summary = "print sample values of a WAV file, one sample per line",
    .Usage = "usage: vornel-cli samples FILE [--from N] [--to N]\n\n"
             "Prints one line 'index left right' for every sample from --from to --to\n"
             "(inclusive, counted from 0; the whole file by default), as the values stand\n"
             "in the file.\n\n"
             "  --from N   first sample index (default 0)\n"
             "  --to N     last sample index (default the last sample of the file)\n",
    .Flags = {FromFlag, ToFlag},
    .Run = RunSamples,
}};

} // namespace

} // namespace vornel::cli
