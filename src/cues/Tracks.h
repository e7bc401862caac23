#pragma once
// Splitting the document into one WAV file per CD track: the track file
// names, the overwrite question and the track files themselves, written with
// the unsaved edits and the last one padded to whole CD frames on request.
#include <cstdint>
#include <string>
#include <vector>

#include "core/Wavefl.h"

namespace vornel {

// base + the track number (01 .. 09, then 10 on) + ext (with its dot).
std::string TrackFileName(const std::string& base, const std::string& ext, int number);

// One run of Split Tracks: it writes the tracks in order, each starting
// where the one before ended.
class TrackSplit {
public:
    // `name`: the chosen base file name; its extension goes after the number.
    TrackSplit(const WaveFile& wave, const std::string& name);

    bool AskBeforeOverwrite = true; // false: an existing track file is replaced without a question

    // Splits at every track cue; `pad` pads the last track with zeros to a
    // whole number of CD frames. False when a track was cancelled or failed.
    bool Run(bool pad);
    // Writes the current track, First .. last followed by zeros zero samples.
    // An existing file is overwritten on Yes, skipped on No (true) and ends the
    // split on Cancel (false). False too when the file could not be written.
    bool WriteTrackFile(int32_t last, int32_t zeros);
    std::string TrackName(int number) const { return TrackFileName(base_, ext_, number); }
    std::string CurrentName() const { return TrackName(Number); }

    int Number = 1;
    int32_t First = 0;
    std::vector<std::string> Written; // the track files written, in order

private:
    const WaveFile& wave_;
    std::string base_, ext_;
};

} // namespace vornel
