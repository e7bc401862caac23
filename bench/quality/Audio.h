#pragma once
// Stereo 16-bit audio held in memory, read from and written to plain PCM WAV
// files (any chunks before the data are skipped).
#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace vornel::quality {

// The two channels of a recording, sample by sample.
struct Audio {
    int Rate = 44100;
    std::array<std::vector<int16_t>, 2> Ch;
    int64_t Frames() const { return static_cast<int64_t>(Ch[0].size()); }
    double Minutes() const { return static_cast<double>(Frames()) / Rate / 60.0; }
};

// Throws std::runtime_error for a file that is not 16-bit stereo PCM.
Audio ReadWav(const std::string& path);
void WriteWav(const std::string& path, const Audio& audio);

// Appends next to all, the ends of each faded in and out over `fade` samples
// (a raised cosine), so that the join holds no step: excerpts cut from the
// middle of recordings would otherwise meet with a click of their own.
void AppendFaded(Audio& all, const Audio& next, int fade);

} // namespace vornel::quality
