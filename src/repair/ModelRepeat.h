#pragma once
// Sounds the music plays again: a click the model detector found whose
// prediction errors, and those of the music around it, recur elsewhere in the
// music the search can see is a sound of the music (a loop, a beat played
// again), not damage laid over it.
#include <cstdint>
#include <vector>

#include "repair/ArModel.h"

namespace vornel {

constexpr int32_t ModelRepeatContext =
    1024; // samples on each side of a click compared with the other stretch
// How far away the other stretch may lie: past a phrase of eight bars (16 s
// at 120 bpm), which music built of loops plays again sample for sample.
constexpr int32_t ModelRepeatReach = 786432;
constexpr double ModelRepeatGain = 4;          // the most the other stretch's level may differ
constexpr double ModelRepeatShape = 0.8;       // the least correlation of the click's errors with the other's
constexpr double ModelRepeatMatch = 0.2;       // the least correlation of the errors around them
constexpr int32_t ModelRepeatBeside = 2048;    // how far beside the other stretch the music must match less
constexpr double ModelRepeatBesideShare = 0.5; // and how much less at least
constexpr int ModelRhythmBeats = 3;            // the most beats apart two repeats in a rhythm lie
constexpr int32_t ModelRhythmSlack = 2;        // how many samples a beat they may lie off it

// The samples (interleaved left, right) first .. last that a search may
// compare its clicks with: those it searches and the music around them.
struct MusicAround {
    const int16_t* Samples = nullptr;
    int32_t First = 0, Last = -1;
};

// The working storage of the test, kept between calls; with room for models
// of up to an order, the test allocates nothing for clicks of up to
// ModelRepeatContext samples, however far the music it compares reaches.
struct RepeatScratch {
    std::vector<float> x, own, e, beside,
        a; // the errors of the click and its context, and windows of the music's
    std::vector<double> sizes, fit;
    std::vector<int32_t> matched; // the shifts of the repeats found over a steady sound
    ArCoefficients model;
    ArWork ar;

    void Reserve(int order);
};

// Whether the click over first .. last of channel ch (sample indexes) is a
// sound the music plays again. A model of the given order, fitted to the
// ModelRepeatContext samples on each side of the click (not to the click),
// whitens the music within ModelRepeatReach of it: its prediction errors are
// what the music adds from moment to moment, and two stretches of them match
// only where the music plays the same again. The click is such a sound when
// a stretch there, clear of the click and its context, is the same sound
// over the same music: its largest error lies where the click's does (at
// most a sample off), with its sign and at most ModelRepeatGain times larger
// or smaller; its errors over the click's samples correlate with the click's
// by ModelRepeatShape at least; its errors over the context (ModelRepeatContext
// samples before the click and as many after the samples whose errors the
// click enters) correlate with the click's context by ModelRepeatMatch at
// least; and taken away from the click at the gain that matches it best, it
// leaves no error beyond threshold times the robust spread of the context's
// errors; and the context's errors correlate with those around every
// stretch up to ModelRepeatBeside samples beside that one (clear of it and
// of the click) by less than ModelRepeatBesideShare of their correlation
// with that one's: a steady tone is like itself a period on, so that two
// like clicks on it would seem to repeat each other, while music played
// again is like itself only where it is played again; or, failing that, two
// such stretches lie in a rhythm (their shifts whole multiples of one beat,
// of up to ModelRhythmBeats beats each, to within ModelRhythmSlack samples a
// beat): damage falls anywhere, while a sound struck beat after beat over a
// steady one is the music's. Damage laid over music that repeats leaves
// itself there, and a worn record's damage repeats once a turn over other
// music. Music too short to hold the context, silence, or no such stretch
// keeps the click.
bool RepeatedInMusic(const MusicAround& music, int ch, int order, int32_t first, int32_t last,
                     double threshold, RepeatScratch& scratch);

} // namespace vornel
