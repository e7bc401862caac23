#include "effects/Equaliser.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "core/Globals.h"
#include "core/Rounding.h"
#include "core/Services.h"
#include "core/Wavefl.h"
#include "effects/Chunks.h"

namespace vornel {

const EQValues EQAlpha = {0.000787462865, 0.00157244917, 0.00316016172, 0.00628062774, 0.0124054279,
                          0.0242101804,   0.0461841095,  0.0845577687,  0.1199464,     0.159603};
const EQValues EQBeta = {0.498425074, 0.496855102, 0.493679677, 0.487438745, 0.475189144,
                         0.451579639, 0.407631781, 0.330884463, 0.2601072,   0.1800994};
const EQValues EQGamma = {0.998415336, 0.996816209, 0.993522095, 0.986812425, 0.972715729,
                          0.941937749, 0.871031797, 0.699565951, 0.3176087,   -0.4435172};
const char* const EQBandLabels[EQBands] = {"31", "62", "125", "250", "500", "1k", "2k", "4k", "8k", "16k"};

double EQGain(double level) {
    return std::pow(1.1225, level);
}

void EqualiseSettings::SetLevel(int band, double level) {
    EQLevels[band] = level;
    EQGains[band] = EQGain(level);
}

void ResetEqualiser(EqualiserState& state) {
    state = EqualiserState{};
}

namespace {

using Wide = long double; // the widest floating type there is

// The rounded value is whole, so it passes through double exactly; that way
// the conversion needs no change of the x87 rounding mode, which would stall
// the sums of the samples around it.
int16_t Output(Wide sum) {
    sum = std::clamp<Wide>(sum, -32767, 32767);
    return static_cast<int16_t>(static_cast<double>(RoundHalfEven(0.7L * sum)));
}

// One channel's filters within a buffer: the last three inputs and, per
// band, the last three outputs, newest first.
struct Channel {
    double X1, X2, X3;
    double Y1[EQBands], Y2[EQBands], Y3[EQBands];

    Channel(const EqualiserState& s, int ch, int p) {
        const int n1 = (p + 2) % 3, n2 = (p + 1) % 3;
        X1 = s.X[ch][n1], X2 = s.X[ch][n2], X3 = s.X[ch][p];
        for (int b = 0; b < EQBands; ++b)
            Y1[b] = s.Y[b][ch][n1], Y2[b] = s.Y[b][ch][n2], Y3[b] = s.Y[b][ch][p];
    }
    void StoreInto(EqualiserState& s, int ch, int p) const {
        const int n1 = (p + 2) % 3, n2 = (p + 1) % 3;
        s.X[ch][n1] = X1, s.X[ch][n2] = X2, s.X[ch][p] = X3;
        for (int b = 0; b < EQBands; ++b)
            s.Y[b][ch][n1] = Y1[b], s.Y[b][ch][n2] = Y2[b], s.Y[b][ch][p] = Y3[b];
    }
    // The next input through every band, whose outputs go into y.
    void Next(double x, double* y) {
        const double dx = x - X2;
        for (int b = 0; b < EQBands; ++b)
            y[b] = 2 * (EQAlpha[b] * dx + EQGamma[b] * Y1[b] - EQBeta[b] * Y2[b]);
        for (int b = 0; b < EQBands; ++b) Y3[b] = Y2[b], Y2[b] = Y1[b], Y1[b] = y[b];
        X3 = X2, X2 = X1, X1 = x;
    }
};

// Band outputs of Step samples of both channels, summed band after band, each
// sum in band order as it would be alone; the sums of different samples are
// independent, so they proceed side by side rather than one after the other.
template <int Step>
void SumBands(const double (&y)[Step][2][EQBands], const EQValues& gains, Wide (&sums)[Step][2]) {
    for (int k = 0; k < Step; ++k) sums[k][0] = sums[k][1] = 0;
    for (int b = 0; b < EQBands; ++b) {
        const Wide g = gains[b];
        for (int k = 0; k < Step; ++k) {
            sums[k][0] += g * y[k][0][b];
            sums[k][1] += g * y[k][1][b];
        }
    }
}

template <int Step>
void Run(Channel& left, Channel& right, int16_t* samples, bool storeLeft, bool storeRight,
         const EQValues& gains) {
    double y[Step][2][EQBands];
    for (int k = 0; k < Step; ++k) {
        left.Next(samples[2 * k], y[k][0]);
        right.Next(samples[2 * k + 1], y[k][1]);
    }
    Wide sums[Step][2];
    SumBands<Step>(y, gains, sums);
    for (int k = 0; k < Step; ++k) {
        if (storeLeft) samples[2 * k] = Output(sums[k][0]);
        if (storeRight) samples[2 * k + 1] = Output(sums[k][1]);
    }
}

} // namespace

// The rings are unrolled into working values for the buffer and rolled up
// again at its end.
void EqualiseBuffer(EqualiserState& s, int16_t* samples, int32_t count, bool storeLeft, bool storeRight,
                    const EQValues& gains) {
    if (count < 1) return;
    Channel left(s, 0, s.P), right(s, 1, s.P);
    constexpr int Step = 2;
    int32_t i = 0;
    for (; i + Step <= count; i += Step)
        Run<Step>(left, right, samples + 2 * i, storeLeft, storeRight, gains);
    for (; i < count; ++i) Run<1>(left, right, samples + 2 * i, storeLeft, storeRight, gains);
    s.P = static_cast<int>((s.P + static_cast<int64_t>(count)) % 3);
    left.StoreInto(s, 0, s.P);
    right.StoreInto(s, 1, s.P);
}

// Band b is y[n] = 2 (alpha (x[n] - x[n-2]) + gamma y[n-1] - beta y[n-2]).
std::complex<double> EqualiserResponse(const EQValues& gains, double hz, double rate) {
    const std::complex<double> z1 = std::polar(1.0, -2 * std::numbers::pi * hz / rate), z2 = z1 * z1;
    std::complex<double> sum = 0;
    for (int b = 0; b < EQBands; ++b)
        sum += gains[b] * 2 * EQAlpha[b] * (1.0 - z2) / (1.0 - 2 * EQGamma[b] * z1 + 2 * EQBeta[b] * z2);
    return 0.7 * sum;
}

int32_t Equalise(WaveFile& wave, bool direct, EqualiserState& state, const EQValues& gains) {
    if (wave.SelStart < 0 || wave.SelStart >= wave.SelEnd) return 0;
    ResetEqualiser(state);
    Progress progress(" Equalising:");
    return ApplyEffect(wave, direct, progress, [&](int16_t* samples, int32_t count) {
        EqualiseBuffer(state, samples, count, Prog.EditLeft, Prog.EditRight, gains);
    });
}

} // namespace vornel
