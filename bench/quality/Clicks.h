#pragma once
// Clicks of the shapes worn records carry, planted into clean audio at known
// places (the ground truth), and the truth written to and read from text.
#include <cstdint>
#include <string>
#include <vector>

#include "Audio.h"

namespace vornel::quality {

enum class ClickKind { Impulse, Spike, Step, Bump, Scratch };
constexpr int ClickKinds = 5;

const char* KindName(ClickKind kind);

// One planted click: the samples First..Last of the channels it is on.
struct PlantedClick {
    int64_t First = 0;
    int64_t Last = 0;
    bool On[2] = {false, false};
    ClickKind Kind = ClickKind::Impulse;
};

// Adds `perMinute` clicks a minute to `audio`, each at a random place of its
// own stretch of the file, the kinds taken in turn, half of them on both
// channels; the peak of each is 2 to 8 times the channel's RMS level.
std::vector<PlantedClick> PlantClicks(Audio& audio, uint64_t seed, double perMinute = 40);

// One line per click: "FIRST LAST L|R|LR KIND".
void WriteTruth(const std::string& path, const std::vector<PlantedClick>& clicks);
std::vector<PlantedClick> ReadTruth(const std::string& path);

} // namespace vornel::quality
