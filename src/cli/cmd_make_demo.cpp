// `vornel-cli make-demo OUT.wav`: writes the demo recording, a test piece with clicks at known places.
#include <cstdio>
#include <memory>

#include "cli/Command.h"
#include "cli/DemoRecording.h"
#include "core/Files.h"
#include "core/Globals.h"
#include "core/Services.h"
#include "core/Wavefl.h"
#include "core/Writers.h"

namespace vornel::cli {

namespace {

// Renders a made-up recording block by block into a temporary file and commits it under the wanted
// name at the end. RunMakeDemo turns the seconds into a sample count, WriteDemo does the file
// work, and --list-clicks then walks a DemoClicks built from the same count. The two must be given
// the same count for the list to describe the file. The header size enters both the length limit
// and the free space asked for.
constexpr uint32_t HeaderBytes = 44;
// The data chunk's length field is 32 bits wide.
constexpr int64_t MaxSeconds = (UINT32_MAX - HeaderBytes) / (4 * DemoRecording::Rate);

// The demo is written beside OUT under a temporary name and becomes OUT only
// when complete, so no half-written demo is ever left behind.
bool WriteDemo(const std::string& path, int32_t numSamples) {
    // A stereo sample takes 4 bytes. The cast comes before the product because the longest demo,
    // 24347 seconds or 1073702700 samples, needs more bytes than 32 signed bits can count.
    const uint64_t dataBytes = 4 * static_cast<uint64_t>(numSamples);
    Prog.AdoptRate(DemoRecording::Rate);
    if (!WavDataFits(dataBytes, path) || !EnsureFreeSpace(path, HeaderBytes + dataBytes)) return false;
    const std::unique_ptr<TempFile> out = TempFile::Create(path);
    if (!out) return false;
    bool complete = WriteWavHeader(out->Out(), dataBytes);
    DemoRecording demo(numSamples);
    int16_t buffer[2 * BlockSamples];
    {
        Progress progress(" Writing:");
        // The loop ends at the last sample, after a failed write or on a cancel; the last block
        // holds only the samples that remain.
        for (int32_t first = 0; complete && first < numSamples && Progress::Going(); first += BlockSamples) {
            const int32_t count = std::min(BlockSamples, numSamples - first);
            demo.Render(first, count, buffer);
            const size_t bytes = 4 * static_cast<size_t>(count);
            // A short write counts as a failure, as on a full disk.
            complete = out->Out().Write(buffer, bytes) == bytes;
            progress.Step(Progress::Percent(int64_t{first} + count, numSamples));
        }
    }
    const std::string failure = "Failed to write file " + path;
    if (!complete) ShowMessageText(failure, MsgKind::Error);
    // Commit is reached only after a full write without a cancel. Going() is static, so it can
    // still be asked although the Progress object is gone.
    return complete && Progress::Going() && out->Commit(failure);
}

int RunMakeDemo(const Options& options) {
    options.Expect({"OUT.wav"});
    const auto seconds = static_cast<int32_t>(options.Int("--seconds", 180, 1, MaxSeconds));
    const int32_t numSamples = seconds * DemoRecording::Rate;
    if (!WriteDemo(options.Positional()[0], numSamples)) return ExitFailed;
    if (options.Has("--list-clicks")) {
        DemoClicks clicks(numSamples);
        for (auto c = clicks.Next(); c; c = clicks.Next())
            std::printf("%d %d %s %s %d\n", c->Position, c->Width, ShapeName(c->Shape),
                        ChannelsName(c->Channels), c->Amplitude);
    }
    return ExitOk;
}

const Registrar makeDemo{{
    .Name = "make-demo",
    .Summary = "write a demo recording with clicks at known places",
    .Usage = "usage: vornel-cli make-demo OUT.wav [--seconds N] [--list-clicks]\n\n"
             "Writes a 44.1 kHz 16-bit stereo recording of chords, bass and plucked notes\n"
             "with light surface noise and rumble and clicks of several shapes (spikes,\n"
             "steps, short hills and blips, positive and negative, some on one channel\n"
             "only). The same arguments always give the same file.\n\n"
             "  --seconds N     length in seconds (default 180)\n"
             "  --list-clicks   print the clicks on stdout, one per line:\n"
             "                  'position width shape channels amplitude', where position\n"
             "                  is the first sample of the click (counted from 0), shape\n"
             "                  is spike, step, hill or blip, channels is left, right or\n"
             "                  both and amplitude is the signed peak added to the music\n",
    .Flags = {{"--seconds", true}, {"--list-clicks", false}},
    .Run = RunMakeDemo,
}};

} // namespace

} // namespace vornel::cli
