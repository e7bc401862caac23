#include "cli/DemoRecording.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

namespace vornel::cli {

namespace {

constexpr double Pi = 3.14159265358979323846;
constexpr double Beat = 0.6;           // 100 beats a minute
constexpr double ChordTime = 8 * Beat; // two bars of four beats per chord
constexpr double ArpStep = Beat / 2;

// C major, A minor, F major, G major: three chord notes and the bass root, as MIDI note numbers.
constexpr int Chords[4][4] = {{60, 64, 67, 48}, {57, 60, 64, 45}, {53, 57, 60, 41}, {55, 59, 62, 43}};
constexpr int ArpOrder[4] = {0, 1, 2, 1};

double NoteHz(int note) {
    return 440.0 * std::pow(2.0, (note - 69) / 12.0);
}

// Rises from 0 to 1 over `attack` seconds, falls back to 0 over the last
// `release` seconds of `length`; 0 outside, so notes start and end silently.
double Envelope(double dt, double length, double attack, double release) {
    if (dt <= 0 || dt >= length) return 0;
    const double in = dt < attack ? 0.5 - 0.5 * std::cos(Pi * dt / attack) : 1;
    const double out = length - dt < release ? 0.5 - 0.5 * std::cos(Pi * (length - dt) / release) : 1;
    return in * out;
}

// A plucked note dt seconds after it started: harmonics that die away faster the higher they are.
double Pluck(double hz, double dt, double length) {
    const double env = Envelope(dt, length, 0.003, 0.05);
    if (env == 0) return 0;
    double v = 0;
    for (int h = 1; h <= 3; ++h) v += std::exp(-5.0 * h * dt) * std::sin(2 * Pi * h * hz * dt) / h;
    return env * v;
}

struct Stereo {
    double L = 0, R = 0;
};

// The music at t seconds of a piece `total` seconds long, roughly within -0.6 .. 0.6.
Stereo Music(double t, double total) {
    Stereo s;
    const auto chordAt = [](double time) { return Chords[static_cast<int64_t>(time / ChordTime) % 4]; };
    const int* chord = chordAt(t);

    // Pad: the chord notes held for the whole chord, the right channel tuned a shade higher.
    const double padEnv = Envelope(std::fmod(t, ChordTime), ChordTime, 0.4, 0.4);
    for (int k = 0; k < 3; ++k) {
        const double hz = NoteHz(chord[k]);
        const double pan = 0.35 + 0.15 * k;
        s.L += 0.05 * padEnv * (1 - pan) * 2 * (std::sin(2 * Pi * hz * t) + 0.3 * std::sin(4 * Pi * hz * t));
        s.R += 0.05 * padEnv * pan * 2 *
               (std::sin(2 * Pi * hz * 1.0015 * t) + 0.3 * std::sin(4 * Pi * hz * 1.0015 * t));
    }

    // Bass: the root on every beat, a little stronger on the left.
    const double beatDt = std::fmod(t, Beat);
    const double bassHz = NoteHz(chord[3]);
    const double bass = Envelope(beatDt, Beat, 0.004, 0.05) * std::exp(-4 * beatDt) *
                        (std::sin(2 * Pi * bassHz * beatDt) + 0.25 * std::sin(4 * Pi * bassHz * beatDt));
    s.L += 0.2 * bass;
    s.R += 0.17 * bass;

    // Arpeggio an octave up: a note every half beat, each ringing into the next, panned left and right in
    // turn.
    const int64_t slot = static_cast<int64_t>(t / ArpStep);
    for (int64_t n = std::max<int64_t>(0, slot - 1); n <= slot; ++n) {
        const double start = n * ArpStep;
        const double v = Pluck(NoteHz(chordAt(start)[ArpOrder[n % 4]] + 12), t - start, 2 * ArpStep);
        const double pan = n % 2 ? 0.7 : 0.3;
        s.L += 0.14 * (1 - pan) * 2 * v;
        s.R += 0.14 * pan * 2 * v;
    }

    const double fade = std::clamp((total - t) / std::min(3.0, total / 2), 0.0, 1.0);
    s.L *= fade;
    s.R *= fade;
    return s;
}

// splitmix64: a small generator with a fixed sequence for each seed.
uint64_t NextRandom(uint64_t& state) {
    uint64_t z = (state += 0x9e3779b97f4a7c15ULL);
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
    return z ^ (z >> 31);
}
double Uniform(uint64_t& state) {
    return (NextRandom(state) >> 11) * (1.0 / 9007199254740992.0);
}
int32_t Between(uint64_t& state, int32_t lo, int32_t hi) {
    return lo + static_cast<int32_t>(Uniform(state) * (hi - lo + 1));
}

constexpr int32_t MaxClickWidth = 40;

} // namespace

const char* ShapeName(ClickShape shape) {
    switch (shape) {
    case ClickShape::Spike:
        return "spike";
    case ClickShape::Step:
        return "step";
    case ClickShape::Hill:
        return "hill";
    case ClickShape::Blip:
        break;
    }
    return "blip";
}

const char* ChannelsName(ClickChannels channels) {
    return channels == LeftOnly ? "left" : channels == RightOnly ? "right" : "both";
}

int32_t DemoClick::ValueAt(int32_t j) const {
    switch (Shape) {
    case ClickShape::Spike:
        return j == 0 ? Amplitude : Amplitude / 2;
    case ClickShape::Step:
        return Amplitude;
    case ClickShape::Hill:
        return static_cast<int32_t>(
            std::lround(Amplitude * (0.5 - 0.5 * std::cos(2 * Pi * (j + 1) / (Width + 1)))));
    case ClickShape::Blip:
        break;
    }
    return static_cast<int32_t>(std::lround(Amplitude * std::sin(2 * Pi * (j + 0.5) / Width)));
}

DemoClicks::DemoClicks(int32_t numSamples)
    : state_(0xc11c5ULL), numSamples_(numSamples), position_(DemoRecording::Rate / 2) {}

std::optional<DemoClick> DemoClicks::Next() {
    if (position_ + MaxClickWidth > numSamples_ - DemoRecording::Rate / 2) return std::nullopt;
    DemoClick c;
    c.Position = static_cast<int32_t>(position_);
    c.Shape = static_cast<ClickShape>(Between(state_, 0, 3));
    switch (c.Shape) {
    case ClickShape::Spike:
        c.Width = Between(state_, 1, 2);
        break;
    case ClickShape::Step:
        c.Width = Between(state_, 3, 12);
        break;
    case ClickShape::Hill:
        c.Width = Between(state_, 8, MaxClickWidth);
        break;
    case ClickShape::Blip:
        c.Width = Between(state_, 4, 10);
        break;
    }
    const double which = Uniform(state_);
    c.Channels = which < 0.6 ? BothChannels : which < 0.8 ? LeftOnly : RightOnly;
    c.Amplitude = Between(state_, 2500, 12000) * (Uniform(state_) < 0.5 ? -1 : 1);
    position_ += Between(state_, DemoRecording::Rate * 35 / 100, DemoRecording::Rate * 140 / 100);
    return c;
}

DemoRecording::DemoRecording(int32_t numSamples)
    : numSamples_(numSamples), plan_(numSamples), click_(plan_.Next()) {}

void DemoRecording::Render(int32_t first, int32_t count, int16_t* buffer) {
    const double total = static_cast<double>(numSamples_) / Rate;
    constexpr double HissPole = 0.6;                  // takes the edge off the white noise
    constexpr double RumblePole = 2 * Pi * 20 / Rate; // rumble lies below about 20 Hz
    std::vector<int32_t> mixed(2 * static_cast<size_t>(count));
    for (int32_t k = 0; k < count; ++k) {
        const double t = static_cast<double>(first + k) / Rate;
        const Stereo music = Music(t, total);
        const double channel[2] = {music.L, music.R};
        for (int c = 0; c < 2; ++c) {
            hiss_[c] += HissPole * (2 * Uniform(noise_) - 1 - hiss_[c]);
            rumble_[c] += RumblePole * (2 * Uniform(noise_) - 1 - rumble_[c]);
            const double wobble = 60 * std::sin(2 * Pi * 13 * t + c);
            mixed[2 * k + c] = static_cast<int32_t>(
                std::nearbyint(32767 * channel[c] + 45 * hiss_[c] + 3000 * rumble_[c] + wobble));
        }
    }
    AddClicks(first, count, mixed.data());
    for (size_t i = 0; i < mixed.size(); ++i)
        buffer[i] = static_cast<int16_t>(std::clamp(mixed[i], -32768, 32767));
}

void DemoRecording::AddClicks(int32_t first, int32_t count, int32_t* mixed) {
    const int32_t end = first + count;
    while (click_ && click_->Position < end) {
        const DemoClick& c = *click_;
        for (int32_t j = std::max(0, first - c.Position); j < c.Width && c.Position + j < end; ++j) {
            const int32_t v = c.ValueAt(j);
            int32_t* sample = mixed + 2 * (c.Position + j - first);
            if (c.Channels & LeftOnly) sample[0] += v;
            if (c.Channels & RightOnly) sample[1] += v;
        }
        if (c.Position + c.Width > end) break; // the rest falls into the next block
        click_ = plan_.Next();
    }
}

} // namespace vornel::cli
