#pragma once
// The demo recording: a music-like 44.1 kHz stereo piece (a chord sequence
// with bass and plucked arpeggios, a little different in each channel) with
// light surface noise, rumble and clicks of several shapes at known places.
// Everything follows from fixed seeds, so every run gives the same file.
#include <cstdint>
#include <optional>

namespace vornel::cli {

enum class ClickShape { Spike, Step, Hill, Blip };
const char* ShapeName(ClickShape shape);

enum ClickChannels { LeftOnly = 1, RightOnly = 2, BothChannels = 3 };
const char* ChannelsName(ClickChannels channels);

// One click added to the music: Width samples from Position on.
struct DemoClick {
    int32_t Position = 0;
    int32_t Width = 1;
    ClickShape Shape = ClickShape::Spike;
    ClickChannels Channels = BothChannels;
    int32_t Amplitude = 0; // signed peak added to the music

    int32_t ValueAt(int32_t offset) const; // what the click adds at Position + offset
};

// The clicks of a recording of a given length, in order of position.
class DemoClicks {
public:
    explicit DemoClicks(int32_t numSamples);
    std::optional<DemoClick> Next();

private:
    uint64_t state_;
    int32_t numSamples_;
    int64_t position_;
};

// Renders the recording block by block, front to back.
class DemoRecording {
public:
    static constexpr int32_t Rate = 44100;
    explicit DemoRecording(int32_t numSamples);
    // Interleaved left/right samples first .. first + count - 1; each call
    // continues where the previous one ended.
    void Render(int32_t first, int32_t count, int16_t* buffer);

private:
    void AddClicks(int32_t first, int32_t count, int32_t* mixed);

    int32_t numSamples_;
    DemoClicks plan_;
    std::optional<DemoClick> click_;
    uint64_t noise_ = 0x5eedf00dULL;
    double hiss_[2] = {0, 0};
    double rumble_[2] = {0, 0};
};

} // namespace vornel::cli
