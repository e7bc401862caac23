/*
 * Builds a tonal stereo signal by adding sines: each voice plays notes one after another, and each
 * note sums its harmonics under one envelope. The voices gather in floating point, and rounding to
 * 16 bits comes last, after the hiss. One generator supplies the notes, phases and noise in turn,
 * so a change to one draw alters what follows.
 */
#include "Music.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

#include "Random.h"

namespace vornel::quality {

namespace {

constexpr int voices = 4;
constexpr double level = 2500;    // peak of one voice's fundamental
constexpr double hiss = 12;       // RMS of the background noise
constexpr double attack = 0.01;   // seconds a note takes to rise
constexpr double release = 0.025; // seconds it takes to fade out after its length

// A raised-cosine rise from 0 at x = 0 to 1 at x = 1: no corner at either end.
double Rise(double x) {
    return x >= 1 ? 1 : 0.5 * (1 - std::cos(std::numbers::pi * x));
}

} // namespace

Audio MakeMusic(double seconds, uint64_t seed, int rate) {
    Random random(seed);
    const int64_t frames = std::llround(seconds * rate);
    std::vector<double> mix[2] = {std::vector<double>(frames), std::vector<double>(frames)};
    const double tau = 2 * std::numbers::pi;
    for (int v = 0; v < voices; ++v) {
        // Gives 0.125, 0.375, 0.625 and 0.875, so each voice sounds in both channels, at unequal
        // levels.
        const double pan = (v + 0.5) / voices;
        const int octave = 36 + 12 * (v % 3); // from C2 up
        for (int64_t start = 0; start < frames;) {
            const int64_t length = std::llround(random.Between(0.15, 1.2) * rate);
            const int64_t fade = std::llround(release * rate); // overlaps the next note
            const int note = octave + random.Int(0, 11);
            // Equal temperament around note 69 at 440 Hz: note 36 gives about 65.4 Hz.
            const double f = 440 * std::pow(2.0, (note - 69) / 12.0);
            const double loud = random.Between(0.3, 1.0), decay = random.Between(1.5, 6.0);
            const int harmonics = random.Int(3, 8);
            for (int h = 1; h <= harmonics; ++h) {
                // Keeps harmonics below half the rate, where they would alias: at 8000 Hz the
                // limit is 3200 Hz, so a 494 Hz note stops after its sixth.
                if (h * f > rate / 2.5) break;
                const double a = loud * level / h, w = tau * h * f / rate;
                const double phase = random.Between(0, tau);
                for (int64_t i = 0; i < length + fade && start + i < frames; ++i) {
                    const double t = static_cast<double>(i) / rate;
                    // Falls from 1 at i = length to nearly 0 at the note's last sample, while the
                    // voice's next note rises.
                    const double out = i < length ? 1 : Rise(static_cast<double>(length + fade - i) / fade);
                    const double env = Rise(t / attack) * out * std::exp(-decay * t);
                    const double s = a * env * std::sin(w * i + phase);
                    mix[0][start + i] += s * (1 - pan);
                    mix[1][start + i] += s * pan;
                }
            }
            start += length;
        }
    }
    Audio audio;
    audio.Rate = rate;
    for (int c = 0; c < 2; ++c) {
        audio.Ch[c].resize(frames);
        for (int64_t i = 0; i < frames; ++i) {
            // The sum of three uniform draws has a standard deviation of 0.5, so doubling it makes
            // `hiss` the RMS; the noise stays within 36 steps of zero.
            const double noise = hiss * (random.Unit() + random.Unit() + random.Unit() - 1.5) * 2;
            audio.Ch[c][i] =
                static_cast<int16_t>(std::clamp(std::lround(mix[c][i] + noise), -32768L, 32767L));
        }
    }
    return audio;
}

} // namespace vornel::quality
