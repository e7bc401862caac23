#pragma once
// Finding the pauses between the tracks of a record side: stretches quieter
// than a level for at least a shortest pause, measured over short windows so
// that surface noise and the odd click inside a pause do not break it; and
// the track cue each pause proposes.
#include <cstdint>
#include <optional>
#include <vector>

#include "core/Wavefl.h"

namespace vornel {

// What a pause is: quieter than LevelDb below full scale on both channels for
// at least PauseSeconds.
struct GapParams {
    double LevelDb = -50;
    double PauseSeconds = 1.5;
};

// The level is measured over windows of 10 ms; up to 5 louder windows in a
// row (a click, a crackle) inside a quiet stretch leave it one pause.
constexpr int32_t GapWindowsPerSecond = 100;
constexpr int GapBridgeWindows = 5;

// A pause between two tracks: its first sample and the first sample of the
// sound after it.
struct Pause {
    int32_t First = 0;
    int32_t End = 0;
};

// The pauses of first..last between two tracks: a quiet stretch at the start
// of the range (the lead-in) or reaching its end (the run-out) is none. Shows
// the progress; none when the user cancelled. Raises FileOpenError when the
// file cannot be read.
std::optional<std::vector<Pause>> FindPauses(const WaveFile& wave, int32_t first, int32_t last,
                                             const GapParams& params);

// The track cue of the track after a pause: at its end, rounded up to a CD
// frame of f samples and moved back by the safety margin of marginMs as Add
// Cue Point places a new track, but never before the pause begins.
int32_t GapCuePosition(const Pause& pause, int32_t marginMs, int32_t f);

// Adds a track cue for each pause; one that would fall on a CD frame that
// holds a cue already is skipped.
struct GapCues {
    int Added = 0;
    int Skipped = 0;
};
GapCues AddGapCues(std::vector<Cue>& cues, const std::vector<Pause>& pauses, int32_t marginMs, int32_t f);

} // namespace vornel
