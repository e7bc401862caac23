// Whether the music changes at a click: an onset, a change of its model, a
// lasting jump of its level.
#include "repair/ModelChannel.h"

namespace vornel::model {

namespace {

// The median size of the prediction errors of x[from .. to) by the model a,
// forwards (each sample from the p before it) or backwards (from the p after).
double MedianError(ChannelScratch& s, const ArCoefficients& a, int32_t from, int32_t to, bool forwards) {
    s.errors.clear();
    for (int32_t i = from; i < to; ++i)
        s.errors.push_back(std::abs(forwards ? ErrorAt(s.x, i, 0, a) : BackwardErrorAt(s.x, i, a)));
    return MedianSize(s.errors);
}

} // namespace

Change MusicChange(ChannelScratch& s, int p, int32_t f, int32_t l) {
    const int32_t n = static_cast<int32_t>(s.x.size()), before = f - ModelSides, after = l + p + 1;
    if (before < 0 || after + ModelSides > n) return {};
    BurgFit(std::span<const double>(s.x.data() + before, ModelSides), p, s.before, s.ar);
    BurgFit(std::span<const double>(s.x.data() + after, ModelSides), p, s.after, s.ar);
    const int32_t end = after + ModelSides;
    return {MedianError(s, s.before, after + p, end, true) / MedianError(s, s.before, before + p, f, true),
            MedianError(s, s.after, before, f - p, false) / MedianError(s, s.after, after, end - p, false)};
}

// Whether the music goes on after the click over f .. l as it went before:
// neither model predicts across it more than ModelChange times worse.
bool Unchanged(ChannelScratch& s, int p, int32_t f, int32_t l) {
    const Change change = MusicChange(s, p, f, l);
    return change.Ahead <= ModelChange && change.Back <= ModelChange;
}

// Whether the click over f .. l is a lasting change of the music's level
// (a synthesiser's wave that jumps and runs on from there) rather than
// damage, which ends and leaves the music where it was going. The music
// before the click is run on across it by a model of the ModelSides samples
// before it (predicted without errors), and the music after it run back by
// a model of those after; where the click's samples are the one up to some
// sample and the other from there on, with ModelStepFit times less squared
// error than they are either one alone, they are the music jumping there.
// So it must be over the extent and over the extent carried on by 16, 32,
// ... ModelStepReach samples: once the stretch takes in the end of a
// step-shaped click that fades within it, the music after is where the
// music before was going and the click's samples are neither. Where the
// buffer holds too few samples around it, it is no such step.
bool LastingStep(ChannelScratch& s, int p, int32_t f, int32_t l, int32_t carried) {
    const int32_t n = static_cast<int32_t>(s.x.size()), reach = l + carried;
    if (f - ModelSides < 0 || reach + ModelSides >= n) return false;
    BurgFit(std::span<const double>(s.x.data() + f - ModelSides, ModelSides), p, s.before, s.ar);
    BurgFit(std::span<const double>(s.x.data() + reach + 1, ModelSides), p, s.after, s.ar);
    // The music before run on to the end of the longest stretch.
    std::vector<double>& ahead = s.ahead;
    ahead.assign(s.x.begin() + (f - p), s.x.begin() + reach + 1);
    for (int32_t i = p; i < static_cast<int32_t>(ahead.size()); ++i) {
        double v = 0;
        for (int k = 1; k <= p; ++k) v -= s.before[k] * ahead[i - k];
        ahead[i] = v;
    }
    std::vector<double>& behind = s.behind;
    for (int32_t last = l; last <= reach; last += ModelStepReach / 4) {
        // The music after the stretch run back across it.
        behind.assign(s.x.begin() + f, s.x.begin() + last + p + 1);
        for (int32_t i = last - f; i >= 0; --i) {
            double v = 0;
            for (int k = 1; k <= p; ++k) v -= s.after[k] * behind[i + k];
            behind[i] = v;
        }
        const auto off = [&](double music, int32_t i) { return (s.x[i] - music) * (s.x[i] - music); };
        double before = 0, after = 0; // the stretch as the one and as the other
        for (int32_t i = f; i <= last; ++i)
            before += off(ahead[i - f + p], i), after += off(behind[i - f], i);
        // The best sample to jump at, from the one alone to the other alone.
        double jumped = after, best = after;
        for (int32_t i = f; i <= last; ++i) {
            jumped += off(ahead[i - f + p], i) - off(behind[i - f], i);
            best = std::min(best, jumped);
        }
        if (ModelStepFit * best >= std::min(before, after)) return false;
    }
    return true;
}

// Whether music starts at the click over f .. l of channel s: a drum or a
// note struck there rings on and raises the error level after it to more
// than ModelOnsetRise times the level before it, or to more than
// ModelOnsetSigns times where the model of the music before it also
// predicts the music after it that many times worse (see MusicChange): the
// two signs of a change of the music at once.
bool Onset(ChannelScratch& s, int32_t f, int32_t l) {
    const Levels levels = LevelsAround(s, f, l, s.magnitudes);
    if (levels.After > ModelOnsetRise * levels.Before) return true;
    return levels.After > ModelOnsetSigns * levels.Before &&
           MusicChange(s, ModelOrder, f, l).Ahead > ModelOnsetSigns;
}

// Whether either sign of music that starts at the click over f .. l (see
// Onset) passes ModelOnsetSigns: the error level after it, or how much worse
// the model of the music before it predicts the music after it.
bool OnsetSign(ChannelScratch& s, int32_t f, int32_t l) {
    const Levels levels = LevelsAround(s, f, l, s.magnitudes);
    return levels.After > ModelOnsetSigns * levels.Before ||
           MusicChange(s, ModelOrder, f, l).Ahead > ModelOnsetSigns;
}

// Whether the music changes at the click over f .. l (strength its
// Rebuilding) rather than going on under damage: music that starts there
// (see Onset: a drum hit whose first sample stands out like a tick),
// rebuilding that takes away less than ModelDense per sample rebuilt, or
// music that does not go on across it as before.
bool MusicChanges(ChannelScratch& s, const Strength& strength, int32_t f, int32_t l) {
    return strength.PerRebuilt < ModelDense || Onset(s, f, l) || !Unchanged(s, ModelOrder, f, l);
}

} // namespace vornel::model
