#pragma once
// The ten-band graphic equaliser: ten parallel second-order band-pass
// filters centred on 31 Hz to 16 kHz, whose outputs, each multiplied by its
// band gain, are summed, limited and scaled by 0.7. The filter state runs on
// from buffer to buffer until it is reset.
#include <array>
#include <complex>
#include <cstdint>

namespace vornel {

class WaveFile;

constexpr int EQBands = 10;
using EQValues = std::array<double, EQBands>;
// The range of a band level in dB: the sliders, --levels and stored presets.
constexpr double MinEQLevel = -12.0, MaxEQLevel = 12.0;

// The band coefficients, the same at both sample rates, band 0 = 31 Hz.
extern const EQValues EQAlpha, EQBeta, EQGamma;
// The band labels under the sliders: "31" .. "16k".
extern const char* const EQBandLabels[EQBands];

// The gain of a level in dB: 1.1225 raised to the level (1.1225, not 10^(1/20)).
double EQGain(double level);

// The equaliser's settings, as the "Equalise Preview" dialog moves them.
struct EqualiseSettings {
    EQValues EQLevels{};                            // dB, -12.0 .. +12.0 in steps of 0.1
    EQValues EQGains{1, 1, 1, 1, 1, 1, 1, 1, 1, 1}; // EQGain of each level
    bool EqualiseBypass = false;                    // the preview plays unprocessed

    void SetLevel(int band, double level); // the level and its gain
};

// The last three inputs and outputs of every band and channel, in three-slot
// rings with one position common to all. Every band sees the same input, so
// each channel keeps one input ring for all ten bands.
struct EqualiserState {
    double X[2][3] = {};
    double Y[EQBands][2][3] = {};
    int P = 0;
};

// Clears every input and output and sets the ring position to 0.
void ResetEqualiser(EqualiserState& state);

// Filters count stereo samples in place, continuing from the state; a
// channel not stored keeps its input, though its filters run all the same.
// The band sums are taken in the widest floating type there is.
void EqualiseBuffer(EqualiserState& state, int16_t* samples, int32_t count, bool storeLeft, bool storeRight,
                    const EQValues& gains);

// The response of the whole bank with these gains at frequency hz, for a
// file at rate samples per second: 0.7 times the gain-weighted sum of the
// ten band filters.
std::complex<double> EqualiserResponse(const EQValues& gains, double hz, double rate);

// "Equalise (With Undo)" or, direct, straight into the file: the state is
// reset, then the selection passes through the filters once, in order, in
// the chunks Normalise uses, with " Equalising:", the gauge and Cancel.
// Nothing without a selection of two samples. Returns the overlays added.
int32_t Equalise(WaveFile& wave, bool direct, EqualiserState& state, const EQValues& gains);

} // namespace vornel
