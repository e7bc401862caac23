#pragma once
// The document's cue list: CD frames, placing a cue on a free position, the
// safety margin of a new track, deleting the cues of a range, and the track
// and index numbers that the display, the Go To list and the sheet writer share.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/Wavefl.h"

namespace vornel {

// The choices of the Add Cue Point dialog, in its order.
enum class CueKind { NewTrack, TrackIndex1, TrackIndex0, Index };

// Samples in one CD frame (1/75 s) at the rate given.
int32_t FrameSamples(int32_t rate);
// p rounded up to a whole number of frames of f samples.
int32_t RoundUpToFrame(int32_t p, int32_t f);
// A margin of m milliseconds in whole samples, for frames of f samples.
int32_t MarginSamples(int32_t m, int32_t f);

// Where a cue at p goes in the sorted list; nothing when a cue stands at p already.
std::optional<size_t> FreeCueSlot(const std::vector<Cue>& cues, int32_t p);
// Inserts a cue of that kind at p in its place; false (and no change) when p is taken.
bool InsertCue(std::vector<Cue>& cues, int32_t p, CueKind kind);
// Removes every cue at first..last (inclusive).
void DeleteCues(std::vector<Cue>& cues, int32_t first, int32_t last);

// A cue's track and index. Track 1 starts at the beginning of the file, so
// the first track cue opens track 2.
struct CueNumber {
    int Track = 1;
    int Index = 1;
};
std::vector<CueNumber> NumberCues(const std::vector<Cue>& cues);
// The lines of the Go To Cue Point list, " track 2, index 1 " and so on.
std::vector<std::string> CueListLines(const std::vector<Cue>& cues);

} // namespace vornel
