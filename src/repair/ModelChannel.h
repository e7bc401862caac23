#pragma once
// The working state of the model detector's search of one channel, and the
// steps of that search, shared by the units of the detector: flagging the
// samples (ModelFlags), moving a click's edges (ModelExtent), judging its
// strength (ModelStrength), the music changing (ModelChange) or standing
// out around it (ModelLevels), the spans (ModelSpans) and the two channels
// judged together (ModelPairs).
#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <span>
#include <vector>

#include "repair/ArModel.h"
#include "repair/ModelDetect.h"
#include "repair/ModelRepeat.h"
#include "repair/Rebuild.h"

namespace vornel::model {

// The span lengths tested: 1, 2, 4, ... ModelLongestSpan.
constexpr int SpanLengths = std::bit_width(static_cast<unsigned>(ModelLongestSpan));
// The widths of the smooth spans tested, each of which takes in a rounded
// displacement (a pop: the stylus thrown and falling back) of about its width.
constexpr int SmoothWidths[] = {4, 6, 8, 12, 16, 24, 32};

// The working arrays of one channel's search, kept between calls so that a
// thread that searches buffer after buffer allocates only at first.
struct ChannelScratch {
    std::vector<double> x, e, back, magnitudes, rebuilt;
    std::vector<double> unchanged; // the squared errors around a click as it is (see Refine)
    // The music on each side of a click run on across it by the model (see LastingStep).
    std::vector<double> ahead, behind;
    // Per sample and direction (forward, backward): 2 beyond the threshold,
    // 1 beyond the lower threshold that only carries a click on, else 0.
    std::vector<uint8_t> forward, backward;
    // Per sample, the forward error and the threshold of the block that judges it.
    std::vector<double> judged, thresholds;
    std::vector<uint8_t> joint; // flagged only on the evidence of both channels together
    std::vector<double> rhos;   // per block, the correlation of the two channels' errors
    // The span statistic: the interpolation errors, the samples inside a
    // span beyond its threshold, and for each first sample of such a span
    // the length of its strongest and how far that passed its threshold.
    std::vector<double> d, spanRatio, smoothRatio, energy, longestFalls;
    std::vector<uint8_t> spanned, spanLength, smoothKind;
    SpanReduction spans[SpanLengths];
    // The smooth spans' statistics, one for each of SmoothWidths, and for each
    // first sample of one beyond its threshold, the strongest's ratio and index + 1.
    SpanReduction smooth[std::size(SmoothWidths)];
    ArCoefficients a, before, after; // the block's model, and those beside a click
    ArCoefficients repair;           // the model a click's repair rebuilds it with
    ArCoefficients clean;            // the block's model refitted without the candidates (see Refitted)
    std::vector<std::span<const double>> stretches; // the samples it is fitted to
    std::vector<double> errors;                     // their error sizes
    ArWork ar;
    // Each block's model, ModelOrder + 1 coefficients a block (unused ones
    // 0), and the first sample after those it judges.
    std::vector<double> models, spreads;
    std::vector<int32_t> ends, starts; // and each block's first sample
    // The clicks found before the model judges them, with the number of
    // samples flagged in each, and the model's judgement of each.
    struct Candidate {
        Glitch Click;
        int32_t Damaged;
        bool Joint;          // found on the evidence of both channels together
        bool Judged = false; // by a block's model (see Rebuilding)
        bool Kept = false;   // as a click of its own channel
        bool Sure = false;   // damage even where the music changes
        bool Music = false;  // not sure, and the music changes there (see MusicChanges)
        bool Shared = false; // kept, then dropped as a sound both channels carry (see DropShared)
        double Taken = 0;    // the squared error rebuilding it takes away, in errors of the size it leaves
    };
    std::vector<Candidate> candidates;
    // Of those (their indexes), the ones judged damage but for the tests of
    // a change of the music or, sure, for standing out of the music around
    // them, and the ones kept as clicks (see TakeChanged).
    std::vector<uint32_t> changed, kept;
    // and the ones that are crests cut off at full scale (see CutCrest, TakeCrests).
    std::vector<uint32_t> crests;
    // The side of full scale of the samples of a clipped crest around a click,
    // and the prediction errors there as its samples are freed (see CutCrest).
    std::vector<int8_t> crest;
    std::vector<double> crestErrors, crestCurvatures;

    // Room for a buffer of n samples.
    void Reserve(int32_t n) {
        for (auto* v : {&x, &e, &back, &magnitudes, &rebuilt, &unchanged, &d, &spanRatio, &smoothRatio,
                        &ahead, &behind})
            v->reserve(n);
        energy.reserve(ModelBlock + 1);
        longestFalls.reserve(ModelBlock + 1);
        for (auto* v : {&forward, &backward, &spanned, &spanLength, &smoothKind, &joint}) v->reserve(n);
        judged.reserve(n);
        crest.reserve(n);
        crestErrors.reserve(n);
        crestCurvatures.reserve(ModelOrder + 1);
        thresholds.reserve(n);
        for (int k = 0; k < SpanLengths; ++k) spans[k].Fit({1.0}, 1 << k);
        for (size_t k = 0; k < std::size(SmoothWidths); ++k)
            smooth[k].Fit({1.0}, SmoothWidths[k], ModelSmoothShapes);
        for (auto* v : {&a, &before, &after}) v->reserve(ModelOrder + 1);
        ar.Reserve(ModelBlock, ModelOrder, ModelBlock);
        // and the repair's models that move the edges of kept clicks (ReachTails), as the
        // repair's own storage does for clicks of up to RebuildReservedGap samples
        const int32_t gap = std::min(n, RebuildReservedGap);
        ar.Reserve(std::min(n, 2 * ArContext(gap)), ArHighestOrder, gap + 2 * ModelTailReach);
        repair.reserve(ArHighestOrder + 1);
        const size_t blocks = n / (ModelBlock - ModelOverlap) + 2;
        models.reserve(blocks * (ModelOrder + 1));
        ends.reserve(blocks);
        starts.reserve(blocks);
        clean.reserve(ModelOrder + 1);
        stretches.reserve(ModelBlock);
        spreads.reserve(blocks);
        rhos.reserve(blocks);
        candidates.reserve(n / 2);
        changed.reserve(n / 2);
        kept.reserve(n / 2);
        crests.reserve(n / 2);
        errors.reserve(ModelSides);
    }
};

// A median size of errors times this is their standard deviation, were they
// normally distributed.
constexpr double MedianToDeviation = 1.4826;

// How far the errors z0 and z1 of the two channels at one moment, each in
// thresholds of its own channel, depart from what the music the channels
// share explains, when the two channels' errors correlate by rho: the pair
// along the minor axis of their spread, in thresholds of the spread there,
// squared. Music common to both channels moves their errors together; damage
// on one channel, or of different heights or shapes on the two, departs from
// that and stands out of a far smaller spread where the channels correlate.
inline double Departure(double z0, double z1, double rho) {
    return rho >= 0 ? (z0 - z1) * (z0 - z1) / (2 * (1 - rho)) : (z0 + z1) * (z0 + z1) / (2 * (1 + rho));
}

// The fall in error a span of length samples must pass, in error variances.
inline double SpanThreshold(const DeclickParams& p, int length) {
    const double t = p.RelAmplitude / 100.0;
    return t * t + length - 1;
}

// The step between the spans of a length tested: a quarter of a span free in
// each sample, an eighth of a smooth span, whose shapes must lie on the
// damage to take it in.
constexpr int SpanStep(int length, bool smooth) {
    return std::max(1, length / (smooth ? 8 : 4));
}

inline int SpanStep(const SpanReduction& span) {
    return SpanStep(span.Length(), span.Freedom() < span.Length());
}

// The forward prediction error of x[i] by the model a, from the samples
// before it back to from.
inline double ErrorAt(std::span<const double> x, int32_t i, int32_t from, const ArCoefficients& a) {
    const int top = std::min<int32_t>(static_cast<int>(a.size()) - 1, i - from);
    double sum = x[i];
    for (int k = 1; k <= top; ++k) sum += a[k] * x[i - k];
    return sum;
}

// The backward prediction error of x[i] by the model a, from the samples after it.
inline double BackwardErrorAt(std::span<const double> x, int32_t i, const ArCoefficients& a) {
    double sum = x[i];
    for (int k = 1; k < static_cast<int>(a.size()); ++k) sum += a[k] * x[i + k];
    return sum;
}

// The side of full scale a sample lies at: 1 at the top, -1 at the bottom, else 0.
inline int Rail(double v) {
    return v >= std::numeric_limits<int16_t>::max() ? 1 : v <= std::numeric_limits<int16_t>::min() ? -1 : 0;
}

// How well the model a explains the click over f .. l, of which `damaged`
// samples were flagged, as damage laid over the music: rebuilt from the
// samples on both sides by AR interpolation, how many times as much squared
// prediction error the click takes away as is left per error in the errors
// the rebuilt samples enter (from f to p samples after l), in all, per damaged
// sample and per sample rebuilt. Damage leaves the music going on as before, so
// little is left; an onset (a note or a drum struck) is a change the model
// cannot bridge, and leaves its error in the samples that follow. Infinite
// where it cannot be judged (no samples after it, a singular system).
struct Strength {
    double Taken = INFINITY, PerDamaged = INFINITY, PerRebuilt = INFINITY;
};

// How the music goes on across the click over f .. l: a model fitted to the
// ModelSides samples before the click predicts those after it (from p on,
// where the click no longer enters the errors) with errors of a median size
// Ahead times those it makes on its own samples, and a model of the samples
// after it predicts those before it backwards with errors Back times its
// own. A note or a drum struck there, or a sound that stops, changes the
// music's model or the strength of its excitation; damage does neither. Near
// the buffer's ends, where the samples are too few, both are 1.
struct Change {
    double Ahead = 1, Back = 1;
};

// The error levels just around the click over f .. l of channel c, which do
// not see it: of the forward errors over ModelLocalSpan samples before it and
// of the backward errors over as many after it.
struct Levels {
    double Before, After;
};

// Lookups shared by the steps (ModelChannel.cpp).
double MedianSize(std::vector<double>& sizes);
// Whether a sample of f .. l (clipped to the buffer) is at full scale.
bool AtFullScale(const ChannelScratch& s, int32_t f, int32_t l);
void MergeByFirst(std::vector<Glitch>& list, size_t own);
// The clicks of added merged into list (both in order).
void MergeIn(std::vector<Glitch>& list, const std::vector<Glitch>& added);
uint8_t UpwardOf(const ChannelScratch& s, int32_t f, int32_t l);
size_t ModelAt(ChannelScratch& s, int32_t i);

// Flagging the samples (ModelFlags.cpp).
void FlagChannel(const DeclickParams& p, const int16_t* buffer, int32_t n, int ch, ChannelScratch& s);
void JoinChannels(const DeclickParams& p, ChannelScratch (&s)[2], std::vector<int32_t>& strong);

// Moving the edges of a click (ModelExtent.cpp).
void Refine(ChannelScratch& s, const ArCoefficients& a, double variance, int32_t lo, int32_t hi, int32_t& f,
            int32_t& l, int32_t in = 0, int32_t out = ModelReach);
int RepairModel(ChannelScratch& s, int32_t f, int32_t l, double& variance);
void ReachTails(ChannelScratch& s, int32_t grow, int32_t lo, int32_t hi, int32_t& f, int32_t& l);

// What rebuilding a click takes away; clipped crests (ModelStrength.cpp).
Strength Rebuilding(ChannelScratch& s, const ArCoefficients& a, int32_t f, int32_t l, int32_t damaged);
Strength Refitted(ChannelScratch& s, size_t block, int32_t first, int32_t f, int32_t l, int32_t damaged);
struct Freed {
    double Beyond = 0, Left = -1;
    int32_t Samples = 0; // the samples whose errors Left sums
};
Freed FreeRails(ChannelScratch& s, const ArCoefficients& a, int32_t f, int32_t l);
bool Clipping(ChannelScratch& s, const ArCoefficients& a, double variance, int32_t f, int32_t l);
bool CutCrest(ChannelScratch& s, const ArCoefficients& a, int32_t f, int32_t l);

// Changes of the music at a click (ModelChange.cpp).
Change MusicChange(ChannelScratch& s, int p, int32_t f, int32_t l);
bool Unchanged(ChannelScratch& s, int p, int32_t f, int32_t l);
bool LastingStep(ChannelScratch& s, int p, int32_t f, int32_t l, int32_t carried = ModelStepReach);
bool Onset(ChannelScratch& s, int32_t f, int32_t l);
bool OnsetSign(ChannelScratch& s, int32_t f, int32_t l);
bool MusicChanges(ChannelScratch& s, const Strength& strength, int32_t f, int32_t l);

// The error levels around a click (ModelLevels.cpp).
Levels LevelsAround(const ChannelScratch& c, int32_t f, int32_t l, std::vector<double>& sizes);
bool StandsOut(const DeclickParams& p, ChannelScratch& s, const ChannelScratch* pair, double rho, int32_t f,
               int32_t l);
bool StandsOutUnder(const DeclickParams& p, ChannelScratch& s, const ArCoefficients& a, int32_t f, int32_t l);

// Damage found as spans (ModelSpans.cpp).
void SpanClicks(const DeclickParams& p, ChannelScratch& s, int32_t first, int32_t n, int ch,
                const MusicAround& music, RepeatScratch& repeat, std::vector<Glitch>& out);
bool DrivenToRail(ChannelScratch& s, size_t block, int32_t f, int32_t l);

// What the tests of the model make of the candidate c over f .. l (indexes
// into the buffer) of channel ch, judged by the model of block, with the
// other channel's scratch where both are searched: damage kept, damage but
// for the tests of a change of the music (see TakeChanged), or no click
// (ModelDetect.cpp).
enum class Verdict { Dropped, Changed, Kept };
Verdict Judge(const DeclickParams& p, ChannelScratch& s, const ChannelScratch* other, int32_t first, int ch,
              const MusicAround& music, RepeatScratch& repeat, ChannelScratch::Candidate& c, size_t block,
              int32_t f, int32_t l);

// The two channels judged together (ModelPairs.cpp).
void DropShared(ChannelScratch (&channel)[2], std::vector<Glitch> (&found)[2]);
void TakeChanged(ChannelScratch (&channel)[2], int32_t first, std::vector<Glitch> (&found)[2]);
void TakeCrests(const DeclickParams& p, ChannelScratch (&channel)[2], int32_t first, const MusicAround& music,
                RepeatScratch& repeat, std::vector<Glitch> (&found)[2], std::vector<Glitch> (&taken)[2]);
void AddPartners(ChannelScratch (&channel)[2], int32_t first, std::vector<Glitch> (&found)[2],
                 std::vector<Glitch> (&partners)[2]);

} // namespace vornel::model
