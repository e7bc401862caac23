#pragma once
// The model detector (shape Model): per block an AR model of each channel,
// its inverse filter, and the samples whose prediction error stands far out
// of the error's robust spread, joined into clicks with their extents.
#include <cstdint>
#include <memory>
#include <vector>

#include "repair/Declick.h"
#include "repair/Glitch.h"

namespace vornel {

constexpr int ModelOrder = 30;           // the order of the detector's models
constexpr int32_t ModelBlock = 1024;     // samples per model
constexpr int32_t ModelOverlap = 256;    // samples shared by neighbouring blocks
constexpr int32_t ModelBothChannels = 4; // clicks this close on the two channels are one click on both
constexpr double ModelJointShare = 0.5;  // the least share of its threshold a channel passes in a pair
constexpr double ModelMostRho = 0.95;    // the strongest correlation of the two channels' errors relied on
constexpr double ModelCarryOn = 0.2;     // the share of the threshold that carries a found click on
constexpr int32_t ModelCarryGap = 8;     // the longest gap a click is carried on over
constexpr double ModelConfirm = 25;      // how far rebuilding a click must outdo the error it leaves
constexpr double ModelSure = 200;        // beyond this it is a click even where the music changes
constexpr double ModelSureBurst = 4000;  // and so is a burst that takes away this much in all
constexpr double ModelDense = 8;         // what rebuilding must take away per sample rebuilt
constexpr int32_t ModelReach = 24;       // the most a click's edges move out to take in missed damage
constexpr int32_t ModelReachStep = 6;    // in steps of this many samples
constexpr int32_t ModelShrinkStep = 3;   // and in, where the margin added is music, in steps of this
constexpr int32_t ModelTailReach = 36;   // the most the repair's model moves them out (ReachTails)
constexpr int32_t ModelLongReach = 12;   // and those of a click longer than ModelRefined
constexpr int32_t ModelRefined = 64;     // the longest click whose edges are moved
constexpr double ModelGrowth = 4;        // what each sample taken in must save, in error variances
constexpr int32_t ModelSides = 256;      // samples of the models before and after a click
constexpr double ModelChange = 4;        // how much worse a model may predict the music across a click
constexpr int32_t ModelLocalSpan = 192;  // samples on each side of a click whose error level it must pass
constexpr double ModelOnsetRise = 3;     // an error level this many times higher after a click is an onset
constexpr double ModelOnsetSigns = 2;    // or this many times, where the music's model changes as much
constexpr int32_t ModelStepReach = 64;   // how far past a click its level must come back
constexpr double ModelStepFit = 4;       // how much better a jump of the music explains a lasting step
constexpr double ModelPartner = 12;  // what rebuilding the other channel under a click must save, per sample
constexpr double ModelClipped = 4;   // the most error a clipped peak leaves once freed, in error variances
constexpr double ModelRailLeft = 3;  // the least error damage at full scale leaves with its runs freed
constexpr double ModelRailTower = 2; // how far it must depart from the music below the rail, in RMS
constexpr int ModelLongestSpan = 16; // spans of 1, 2, 4, ... this many samples are tested as one
constexpr double ModelSpanConfirm = 2;   // how far rebuilding a span's click must pass the span threshold
constexpr double ModelSpanContrast = 16; // how far a span must outdo every span of its length around it
constexpr double ModelTowerContrast = 8; // or one that towers over the music
constexpr double ModelTowering = 2;      // by departing from it by this many times its block's RMS
constexpr int ModelSmoothShapes = 3;     // the smooth shapes a smooth span may change by

// How far below full scale a lossy codec's ripple leaves the samples of a clipped run.
constexpr double ModelCrestRipple = 2048;
// The least share of what rebuilding a click takes away that freeing a cut crest must take away.
constexpr double ModelCrestShare = 0.5;
// How many times the music's steepest step around it a step into or out of a cut crest may reach.
constexpr double ModelCrestSteep = 2;

struct RebuildWork;
struct MusicAround;

// The working storage of the model detector's search, for buffers of up to a
// given number of samples. Kept by a caller that searches buffer after buffer
// (the declick preview), it lets the search allocate nothing; a longer buffer
// grows it. Without one a search uses its thread's own.
class ModelScratch {
public:
    explicit ModelScratch(int32_t samples = 0);
    ~ModelScratch();
    struct Arrays;
    Arrays& Get() { return *arrays_; }

private:
    std::unique_ptr<Arrays> arrays_;
};

// Finds the clicks in buffer (interleaved left, right), which holds samples
// first .. last, and appends those whose position lies in from .. to to out,
// in the order of their positions, left before right. A click starts at a
// flagged sample and takes in the samples beyond ModelCarryOn times the
// threshold closer than ClickWidth to it on either side; its extent is that
// run grown by RepairWidth / 2 (at least one) on each side and clipped to the
// buffer, then, for clicks of up to ModelRefined samples, moved out where
// rebuilding more of the samples beside it saves far more error than it
// costs (damage at its edges that stayed under the threshold), and, once the
// click is kept, judged again so by the model its AR repair uses, which also
// gives back the samples of the grown margin that need no rebuilding; its
// position is the middle of the extent, Upward the sign of its largest
// error. A sample
// is flagged when its prediction error exceeds RelAmplitude / 100 times the
// robust spread of its block's errors (1.4826 times their median absolute
// value), or, when both channels are searched, when the pair of the two
// channels' errors departs from the music they share beyond the threshold
// and its own error passes ModelJointShare of it, farther than ClickWidth
// from the samples either channel flags alone: the part of the pair that
// does not move the two channels together as shared music does, measured in
// its own spread (far smaller where the channels' music correlates). A click
// is kept only where the block's model explains it as damage
// over the music: rebuilding its extent by AR interpolation must take away at
// least ModelConfirm times as much squared prediction error per flagged
// sample as it leaves per error after, and, unless it takes away ModelSure
// times as much (or ModelSureBurst times in all, its flagged samples
// together: a long burst), ModelDense times as much per sample of the extent (music
// rebuilt takes away about one error's worth a sample, what the samples set
// free absorb: a passage of music that stands out at a few samples of a long
// extent is no damage), and the music must go on across it as before: a
// model of the ModelSides samples before it predicts the ModelSides after it
// with errors at most ModelChange times those it makes on its own samples
// (in the median), and a model of those after it predicts those before it
// backwards as well.
// Its largest error must also pass RelAmplitude / 100 times the spread of
// the forward errors over ModelLocalSpan samples just before it and of the
// backward errors over as many just after it, and, unless it takes away
// ModelSure times as much (or ModelSureBurst times in all; a click flagged
// by the pair: ModelJointShare of it, where the pair departs beyond both
// channels' thresholds reckoned so), the spread after it must be at most
// ModelOnsetRise times the spread before it, or ModelOnsetSigns times where
// the model of the music before it also predicts the music after it that
// many times worse (music that starts there raises it: an onset, not a
// click).
// A click that takes away less than ModelConfirm times as much, or does
// not stand out of the levels around it, is judged again by the model of
// its block fitted without the samples of the candidates in it (a burst
// draws its block's model towards itself; a loud pop whitens it, raising
// the errors around it): it is kept where rebuilding it under that model
// takes away ModelSure times as much per flagged sample, its largest error
// under that model passes the threshold in that model's errors around it
// as above, it passes every test of a change of the music, and neither
// sign of an onset passes ModelOnsetSigns on its own.
// A click that is not sure is dropped where the other channel has
// candidates over it (within ModelBothChannels), one of them one whose
// music changes (as below), and rebuilding them and it takes away under
// ModelConfirm times as much per sample flagged on either channel: a sound
// both channels carry, music on one of them.
// A click that fails only the tests of a change of the music (ModelDense,
// the music going on, ModelOnsetRise) is kept where the other channel holds
// a click within ModelBothChannels of it that passes them by its strength
// alone (ModelSure, ModelSureBurst): the music changes alike on both
// channels, and that click shows the change there is damage.
// A click kept on one channel alone is also reported on the other, over the
// same extent, where no sample of the other passed its threshold there but
// rebuilding the extent takes away more than ModelPartner error variances
// of that channel's block per sample rebuilt (measured as for ModelDense):
// damage too weak there to be found on its own. A click that holds samples at full scale is
// clipping, not damage, when the music explains it once those samples are
// free to lie beyond full scale (see ModelClipped), or when every error of it
// beyond the threshold rests on a crest cut off at full scale (see
// CutCrest, ModelCrestRipple): the music's own crest, clipped. Such a crest
// is a click all the same where it passes every other test and the other
// channel holds a click within ModelBothChannels of it that is none (see
// TakeCrests): damage mostly strikes both channels.
// Nor is a lasting jump of the music's level a click: where its samples are
// the music before it run on and, from some sample on, the music after it
// run back, ModelStepFit times better than either alone, over its extent and
// over the extent carried on by up to ModelStepReach samples.
// Damage whose single errors stay inside the music's spread (a bump, a step
// or a burst at the music's own level) is found as a span: for spans of L =
// 1, 2, 4, ... ModelLongestSpan samples at steps of L / 4 (at least one), the
// fall in squared prediction error that rebuilding the span would bring
// (SpanReduction, the likelihood ratio of damage there) is flagged where it
// passes (RelAmplitude / 100)^2 + L - 1 times the block's error variance.
// Where such spans lie apart from every click of the errors that stands (kept,
// or kept but for the tests of a change of the music; over one turned down
// only where the span towers over the music, see below, and lies ModelOrder
// samples from full scale), the strongest of
// each run of them is a click over the span grown and refined as above, kept
// only where (within ModelOrder samples of full scale) it is damage that drove
// the wave there (see DrivenToRail), its fall is at least ModelSpanContrast
// times that of every span of its length within ModelLocalSpan samples on
// each side (beyond ModelOrder samples of it, and beside full scale only those
// whose errors no sample at full scale enters; ModelTowerContrast times where the span rebuilt by the
// block's model departs from its samples by more than ModelTowering times
// the block's root mean square: music's own spans rarely tower so),
// rebuilding its extent takes away at least ModelSpanConfirm times that
// threshold in errors of the size it leaves (by the block's model, or by
// that model fitted without the block's candidates and the span where it
// departs from the music rebuilt there by more than the block's root mean
// square: a pop louder than the music draws its block's model towards
// itself), its fall passes the
// threshold in the local error level of StandsOut with no onset there, and
// the music goes on across it as before. Spans of 4 to 32 samples that change
// only by ModelSmoothShapes smooth shapes (a rounded pop, which the model
// mostly predicts) are flagged as well, at steps of a width / 8, against
// (RelAmplitude / 100)^2 + ModelSmoothShapes - 1 error variances; where no
// span of a run is kept so, its strongest smooth span is judged by the same
// tests in its own statistic, and must be no jump of the music over its
// extent (LastingStep, not carried on).
// Last, a click kept is dropped where the music plays it again (see
// RepeatedInMusic, with the threshold RelAmplitude / 100): compared with
// music (by default the buffer itself; a search passes the music around its
// segment too).
void FindModelClicks(const DeclickParams& p, const int16_t* buffer, int32_t first, int32_t last, int32_t from,
                     int32_t to, std::vector<Glitch>& out, ModelScratch* scratch = nullptr,
                     const MusicAround* music = nullptr);

// FindModelClicks, then each click added to store when given and, with
// repair, rebuilt in buffer over its extent by the curve p chooses (with
// rebuild's storage when given). Returns the clicks found, less those store
// refused as repeats.
int32_t ModelScanBuffer(const DeclickParams& p, int16_t* buffer, int32_t first, int32_t last, int32_t from,
                        int32_t to, GlitchList* store, bool repair, ModelScratch* scratch = nullptr,
                        RebuildWork* rebuild = nullptr);

} // namespace vornel
