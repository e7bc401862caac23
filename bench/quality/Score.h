#pragma once
// How well a repaired file matches the clean one it was made from: which
// planted clicks a tool found, which of its repairs were real, how close the
// damaged windows came back and how much of the rest it changed.
#include <cstdint>
#include <vector>

#include "Audio.h"
#include "Clicks.h"

namespace vornel::quality {

// Samples First..Last of one channel that a tool changed (a repair).
struct Region {
    int64_t First = 0;
    int64_t Last = 0;
    int Channel = 0;
};

// The stretches where `after` differs from `before` by more than `tolerance`,
// per channel; stretches closer than `gap` samples are one repair.
std::vector<Region> ChangedRegions(const Audio& before, const Audio& after, int tolerance, int gap);

// Damaged places (a click on one channel) found, in all and of each kind, and
// repairs that touch one; a repair within `slack` samples of a click touches it.
struct Matching {
    int Places = 0;
    int Found = 0;
    int PlacesOf[ClickKinds] = {};
    int FoundOf[ClickKinds] = {};
    int Repairs = 0;
    int TrueRepairs = 0;
    double Recall() const { return Places ? static_cast<double>(Found) / Places : 1; }
    double Precision() const { return Repairs ? static_cast<double>(TrueRepairs) / Repairs : 1; }
};
Matching Match(const std::vector<PlantedClick>& clicks, const std::vector<Region>& repairs, int slack);

// Per click and channel (2 k + channel), whether a repair touches that place.
std::vector<bool> FoundPlaces(const std::vector<PlantedClick>& clicks, const std::vector<Region>& repairs,
                              int slack);

// Where the error left inside the damaged windows comes from, per kind: the
// squared error of the places no repair touched, and of those found the part
// on samples the repair changed and on samples it left (damage its extent
// did not cover), beside what rebuilding exactly the damaged samples of the
// same places leaves (`Ideal`, the repair alone).
struct Losses {
    int Places[ClickKinds] = {};
    int Found[ClickKinds] = {};
    double Signal[ClickKinds] = {};    // of the places found
    double Missed[ClickKinds] = {};    // error of the places missed
    double Covered[ClickKinds] = {};   // error of the places found, on samples changed
    double Uncovered[ClickKinds] = {}; // and on samples left as they were
    double Ideal[ClickKinds] = {};     // error of the places found after the ideal repair
};
Losses LossesOf(const Audio& clean, const Audio& damaged, const Audio& repaired, const Audio& ideal,
                const std::vector<PlantedClick>& clicks, const std::vector<Region>& repairs, int slack);

// Signal-to-noise ratio in dB of `test` against `clean` over the samples of
// the clicks, on the channels they are on.
double WindowSnr(const Audio& clean, const Audio& test, const std::vector<PlantedClick>& clicks);

// The share (0..1) of samples outside the clicks (per channel) that differ
// between `damaged` and `repaired`.
double CleanShareChanged(const Audio& damaged, const Audio& repaired,
                         const std::vector<PlantedClick>& clicks);

} // namespace vornel::quality
