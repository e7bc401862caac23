// `declick_quality`: the steps of the declick quality benchmark that
// bench/declick_quality.sh runs around vornel-cli and ffmpeg.
//   declick_quality music OUT.wav SECONDS SEED        a generated music-like file
//   declick_quality concat OUT.wav IN.wav...          files one after another, each
//                                                     faded in and out over 10 ms
//   declick_quality plant CLEAN.wav SEED OUT.wav TRUTH.txt
//                                                     40 clicks a minute, with their truth
//   declick_quality repair DAMAGED.wav TRUTH.txt OUT.wav line|bezier|ar
//                                                     each planted click rebuilt over its
//                                                     own samples: the repair curve alone
//   declick_quality score CLEAN.wav DAMAGED.wav TRUTH.txt REPAIRED.wav CLEAN_REPAIRED.wav
//       prints: recall precision false-alarms-per-minute snr-before snr-after
//               percent-of-clean-samples-changed, then the recall of each kind
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <string>
#include <vector>

#include "Audio.h"
#include "Clicks.h"
#include "Music.h"
#include "Score.h"
#include "repair/Rebuild.h"

using namespace vornel::quality;

namespace {

constexpr int tolerance = 8;  // a change of at most this many steps repairs nothing audible
constexpr int joinGap = 32;   // changes closer than this are one repair
constexpr int slack = 16;     // a repair this close to a click found it
constexpr int joinFade = 441; // samples each file of a concatenation fades in and out over

int Usage() {
    std::fputs(
        "usage: declick_quality music OUT.wav SECONDS SEED\n"
        "       declick_quality concat OUT.wav IN.wav...\n"
        "       declick_quality plant CLEAN.wav SEED OUT.wav TRUTH.txt\n"
        "       declick_quality repair DAMAGED.wav TRUTH.txt OUT.wav line|bezier|ar\n"
        "       declick_quality score CLEAN.wav DAMAGED.wav TRUTH.txt REPAIRED.wav CLEAN_REPAIRED.wav\n",
        stderr);
    return 2;
}

int Score(char** a) {
    const Audio clean = ReadWav(a[0]), damaged = ReadWav(a[1]), repaired = ReadWav(a[3]);
    const auto truth = ReadTruth(a[2]);
    const Matching m = Match(truth, ChangedRegions(damaged, repaired, tolerance, joinGap), slack);
    const auto alarms = ChangedRegions(clean, ReadWav(a[4]), tolerance, joinGap);
    std::printf("%.3f %.3f %.2f %.2f %.2f %.4f", m.Recall(), m.Precision(), alarms.size() / clean.Minutes(),
                WindowSnr(clean, damaged, truth), WindowSnr(clean, repaired, truth),
                100 * CleanShareChanged(damaged, repaired, truth));
    for (int k = 0; k < ClickKinds; ++k)
        std::printf(" %.3f", m.PlacesOf[k] ? static_cast<double>(m.FoundOf[k]) / m.PlacesOf[k] : 1.0);
    std::printf("\n");
    return 0;
}

// Rebuilds every click of the truth over exactly its samples, on the
// channels it lies on, by the program's own repair of a buffer.
int Repair(char** a) {
    const std::string name = a[3];
    const vornel::RepairCurve curve = name == "ar"       ? vornel::RepairCurve::AR
                                      : name == "bezier" ? vornel::RepairCurve::Bezier
                                                         : vornel::RepairCurve::Line;
    if (name != "ar" && name != "bezier" && name != "line") return Usage();
    Audio audio = ReadWav(a[0]);
    const int32_t frames = static_cast<int32_t>(audio.Frames());
    std::vector<int16_t> buffer(2 * static_cast<size_t>(frames));
    for (int32_t i = 0; i < frames; ++i)
        for (int c = 0; c < 2; ++c) buffer[2 * static_cast<size_t>(i) + c] = audio.Ch[c][i];
    for (const PlantedClick& click : ReadTruth(a[1]))
        for (int c = 0; c < 2; ++c)
            if (click.On[c])
                vornel::RebuildInBuffer(buffer.data(), 0, frames - 1, c, static_cast<int32_t>(click.First),
                                        static_cast<int32_t>(click.Last), curve);
    for (int32_t i = 0; i < frames; ++i)
        for (int c = 0; c < 2; ++c) audio.Ch[c][i] = buffer[2 * static_cast<size_t>(i) + c];
    WriteWav(a[2], audio);
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    try {
        const std::string step = argc > 1 ? argv[1] : "";
        if (step == "music" && argc == 5) {
            WriteWav(argv[2], MakeMusic(std::atof(argv[3]), std::strtoull(argv[4], nullptr, 10)));
        } else if (step == "concat" && argc >= 4) {
            Audio all;
            for (int i = 3; i < argc; ++i) AppendFaded(all, ReadWav(argv[i]), joinFade);
            WriteWav(argv[2], all);
        } else if (step == "plant" && argc == 6) {
            Audio audio = ReadWav(argv[2]);
            const auto truth = PlantClicks(audio, std::strtoull(argv[3], nullptr, 10));
            WriteWav(argv[4], audio);
            WriteTruth(argv[5], truth);
        } else if (step == "repair" && argc == 6) {
            return Repair(argv + 2);
        } else if (step == "score" && argc == 7) {
            return Score(argv + 2);
        } else {
            return Usage();
        }
    } catch (const std::exception& e) {
        std::fprintf(stderr, "declick_quality: %s\n", e.what());
        return 1;
    }
    return 0;
}
