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
//   declick_quality losses CLEAN.wav DAMAGED.wav TRUTH.txt REPAIRED.wav IDEAL.wav
//       where the error left in the damaged windows comes from, per kind:
//       the places found, the SNR over them after the repair and after the
//       ideal one (IDEAL: the repair step's output), and the shares of all
//       the error left in the places missed, in the samples of the places
//       found the repair changed, and in those it did not cover
#include <algorithm>
#include <cmath>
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
        "       declick_quality score CLEAN.wav DAMAGED.wav TRUTH.txt REPAIRED.wav CLEAN_REPAIRED.wav\n"
        "       declick_quality losses CLEAN.wav DAMAGED.wav TRUTH.txt REPAIRED.wav IDEAL.wav\n",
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

double Db(double signal, double error) {
    return error > 0 ? 10 * std::log10(signal / error) : INFINITY;
}

int PrintLosses(char** a) {
    const Audio clean = ReadWav(a[0]), damaged = ReadWav(a[1]), repaired = ReadWav(a[3]);
    const auto truth = ReadTruth(a[2]);
    const Losses l = LossesOf(clean, damaged, repaired, ReadWav(a[4]), truth,
                              ChangedRegions(damaged, repaired, tolerance, joinGap), slack);
    double total = 0;
    for (int k = 0; k < ClickKinds; ++k) total += l.Missed[k] + l.Covered[k] + l.Uncovered[k];
    total = std::max(total, 1.0);
    std::printf("kind     found  SNR found  ideal   error %%: missed covered uncovered\n");
    Losses all;
    for (int k = 0; k <= ClickKinds; ++k) {
        const bool sum = k == ClickKinds;
        if (!sum) {
            all.Places[0] += l.Places[k], all.Found[0] += l.Found[k], all.Signal[0] += l.Signal[k];
            all.Missed[0] += l.Missed[k], all.Covered[0] += l.Covered[k], all.Uncovered[0] += l.Uncovered[k];
            all.Ideal[0] += l.Ideal[k];
        }
        const Losses& s = sum ? all : l;
        const int i = sum ? 0 : k;
        std::printf("%-8s %3d/%-3d %7.2f %7.2f %13.1f %7.1f %9.1f\n",
                    sum ? "all" : KindName(static_cast<ClickKind>(k)), s.Found[i], s.Places[i],
                    Db(s.Signal[i], s.Covered[i] + s.Uncovered[i]), Db(s.Signal[i], s.Ideal[i]),
                    100 * s.Missed[i] / total, 100 * s.Covered[i] / total, 100 * s.Uncovered[i] / total);
    }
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
        } else if (step == "losses" && argc == 7) {
            return PrintLosses(argv + 2);
        } else {
            return Usage();
        }
    } catch (const std::exception& e) {
        std::fprintf(stderr, "declick_quality: %s\n", e.what());
        return 1;
    }
    return 0;
}
