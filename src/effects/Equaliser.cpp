#include "effects/Equaliser.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "core/Globals.h"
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

using Wide = long double;

int16_t Output(Wide sum) {
    sum = std::clamp<Wide>(sum, -32767, 32767);
    return static_cast<int16_t>(std::nearbyintl(0.7L * sum)); // halves to even
}

} // namespace

void EqualiseBuffer(EqualiserState& s, int16_t* samples, int32_t count, bool storeLeft, bool storeRight,
                    const EQValues& gains) {
    const bool store[2] = {storeLeft, storeRight};
    int p = s.P;
    for (int32_t i = 0; i < count; ++i) {
        const int p1 = (p + 2) % 3, p2 = (p + 1) % 3;
        for (int ch = 0; ch < 2; ++ch) {
            double* x = s.X[ch];
            x[p] = samples[2 * i + ch];
            const double dx = x[p] - x[p2];
            Wide sum = 0;
            for (int b = 0; b < EQBands; ++b) {
                double* y = s.Y[b][ch];
                y[p] = 2 * (EQAlpha[b] * dx + EQGamma[b] * y[p1] - EQBeta[b] * y[p2]);
                sum += static_cast<Wide>(gains[b]) * y[p];
            }
            if (store[ch]) samples[2 * i + ch] = Output(sum);
        }
        p = (p + 1) % 3;
    }
    s.P = p;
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
