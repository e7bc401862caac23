#include "effects/Equaliser.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <numbers>

#include "core/Globals.h"
#include "core/Services.h"
#include "core/Wavefl.h"
#include "effects/Chunks.h"
#include "effects/EqualiserBank.h"
#include "effects/EqualiserOutput.h"
#include "effects/WorkerTeam.h"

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

using eq::QuickOutput;

using Pair = double __attribute__((vector_size(16))); // two bands side by side
using PairBits = int64_t __attribute__((vector_size(16)));
constexpr int Pairs = EQBands / 2;

// The wide sum of one sample's band outputs, given in pairs.
int16_t WideOutput(const Pair* y, const EQValues& gains) {
    double u[EQBands];
    for (int b = 0; b < EQBands; ++b) u[b] = y[b / 2][b % 2];
    return eq::WideOutput(u, gains);
}

Pair At(const EQValues& v, int j) {
    return Pair{v[2 * j], v[2 * j + 1]};
}

// One channel's filters over a buffer, two bands side by side. Each band
// works with half its output, u = y / 2, and twice gamma and beta, which
// gives every product and sum exactly as the formula does, one multiply
// fewer; the outputs are doubled back wherever they leave.
class Channel {
public:
    Channel(const EqualiserState& s, int ch, const EQValues& gains) : ch_(ch), gains_(gains) {
        const int n1 = (s.P + 2) % 3, n2 = (s.P + 1) % 3;
        x1_ = s.X[ch][n1], x2_ = s.X[ch][n2];
        for (int j = 0; j < Pairs; ++j) {
            y1_[j] = 0.5 * Pair{s.Y[2 * j][ch][n1], s.Y[2 * j + 1][ch][n1]};
            y2_[j] = 0.5 * Pair{s.Y[2 * j][ch][n2], s.Y[2 * j + 1][ch][n2]};
            alpha_[j] = At(EQAlpha, j), beta_[j] = 2 * At(EQBeta, j), gamma_[j] = 2 * At(EQGamma, j);
            gain_[j] = 2 * At(gains, j);
        }
    }

    // Filters count samples taken every second value from in; when store,
    // their outputs go every outStride-th value into out. A block of
    // samples is filtered, the filters' last outputs held in registers, then
    // its outputs are summed. The state keeps the last three inputs and
    // outputs, so the outputs before the last sample's are kept aside.
    void Run(const int16_t* in, int16_t* out, int outStride, int32_t count, bool store) {
        for (int32_t done = 0; done < count;) {
            const int n = static_cast<int>(std::min<int32_t>(Block, count - done));
            if (done + n == count) {
                Filter(in + 2 * static_cast<ptrdiff_t>(done), n - 1, y_);
                x3_ = x2_;
                for (int j = 0; j < Pairs; ++j) y3_[j] = y2_[j];
                Filter(in + 2 * static_cast<ptrdiff_t>(count - 1), 1, y_ + n - 1);
            } else {
                Filter(in + 2 * static_cast<ptrdiff_t>(done), n, y_);
            }
            if (store)
                for (int k = 0; k < n; k += 2) {
                    int16_t* o = out + (static_cast<ptrdiff_t>(done) + k) * outStride;
                    if (k + 1 < n)
                        Sum(y_[k], y_[k + 1], o[0], o[outStride]);
                    else
                        Sum(y_[k], o[0]);
                }
            done += n;
        }
    }

    // The last three inputs and outputs into the rings, position p oldest.
    void StoreInto(EqualiserState& s, int p) const {
        const int n1 = (p + 2) % 3, n2 = (p + 1) % 3;
        s.X[ch_][n1] = x1_, s.X[ch_][n2] = x2_, s.X[ch_][p] = x3_;
        for (int j = 0; j < Pairs; ++j)
            for (int i = 0; i < 2; ++i)
                s.Y[2 * j + i][ch_][n1] = 2 * y1_[j][i], s.Y[2 * j + i][ch_][n2] = 2 * y2_[j][i],
                            s.Y[2 * j + i][ch_][p] = 2 * y3_[j][i];
    }

private:
    static constexpr int Block = 256;
    static constexpr PairBits Magnitude = {INT64_MAX, INT64_MAX};
    static constexpr Pair Shift = {6755399441055744.0, 6755399441055744.0}; // 1.5 * 2^52: rounds

    void Filter(const int16_t* in, int n, Pair (*y)[Pairs]) {
        double x1 = x1_, x2 = x2_;
        Pair y1[Pairs], y2[Pairs];
        for (int j = 0; j < Pairs; ++j) y1[j] = y1_[j], y2[j] = y2_[j];
        for (int k = 0; k < n; ++k) {
            const double x = in[2 * k];
            const Pair dx = Pair{1, 1} * (x - x2);
            x2 = x1, x1 = x;
#pragma GCC unroll 5
            for (int j = 0; j < Pairs; ++j) {
                const Pair next = alpha_[j] * dx + gamma_[j] * y1[j] - beta_[j] * y2[j];
                y2[j] = y1[j], y1[j] = next, y[k][j] = next;
            }
        }
        x1_ = x1, x2_ = x2;
        for (int j = 0; j < Pairs; ++j) y1_[j] = y1[j], y2_[j] = y2[j];
    }

    // The outputs of one sample, or of two side by side.
    void Sum(const Pair (&y)[Pairs], int16_t& out) const {
        Pair sum, size;
        Terms(y, sum, size);
        if (!QuickOutput(sum[0] + sum[1], size[0] + size[1], out)) out = WideOutput(y, gains_);
    }
    void Sum(const Pair (&y)[Pairs], const Pair (&z)[Pairs], int16_t& out, int16_t& next) const {
        Pair ys, ya, zs, za;
        Terms(y, ys, ya);
        Terms(z, zs, za);
        const Pair s = Pair{ys[0], zs[0]} + Pair{ys[1], zs[1]};
        const Pair margin = 1e-12 * (Pair{ya[0], za[0]} + Pair{ya[1], za[1]});
        const Pair v = 0.7 * s, r = (v + Shift) - Shift;
        const PairBits sure = (Abs(s) < 32767 - margin) & (0.5 - Abs(v - r) > margin);
        if (sure[0] && sure[1]) {
            out = static_cast<int16_t>(r[0]), next = static_cast<int16_t>(r[1]);
            return;
        }
        if (!QuickOutput(s[0], ya[0] + ya[1], out)) out = WideOutput(y, gains_);
        if (!QuickOutput(s[1], za[0] + za[1], next)) next = WideOutput(z, gains_);
    }

    // The terms of a sample's sum and their magnitudes, each added up by pair.
    void Terms(const Pair (&y)[Pairs], Pair& sum, Pair& size) const {
        sum = gain_[0] * y[0], size = Abs(sum);
#pragma GCC unroll 4
        for (int j = 1; j < Pairs; ++j) {
            const Pair term = gain_[j] * y[j];
            sum += term, size += Abs(term);
        }
    }
    static Pair Abs(Pair v) {
        return std::bit_cast<Pair>(std::bit_cast<PairBits>(v) & Magnitude);
    }

    int ch_;
    const EQValues& gains_;
    double x1_, x2_, x3_ = 0;
    Pair y1_[Pairs], y2_[Pairs], y3_[Pairs]{};
    Pair alpha_[Pairs], beta_[Pairs], gamma_[Pairs], gain_[Pairs];
    Pair y_[Block][Pairs];
};

} // namespace

void EqualiseBuffer(EqualiserState& s, int16_t* samples, int32_t count, bool storeLeft, bool storeRight,
                    const EQValues& gains) {
    if (count < 1) return;
    const int p = static_cast<int>((s.P + static_cast<int64_t>(count)) % 3);
    const bool store[2] = {storeLeft, storeRight};
    for (int ch = 0; ch < 2; ++ch) {
        Channel c(s, ch, gains);
        c.Run(samples + ch, samples + ch, 2, count, store[ch]);
        c.StoreInto(s, p);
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

// The selection's runs of chunks pass through the filter bank spread over
// the worker team; its outputs are EqualiseBuffer's.
int32_t Equalise(WaveFile& wave, bool direct, EqualiserState& state, const EQValues& gains) {
    if (wave.SelStart < 0 || wave.SelStart >= wave.SelEnd) return 0;
    ResetEqualiser(state);
    Progress progress(" Equalising:");
    EqualiserBank bank(WorkerTeam::Shared());
    // Read here, as the chunks run on another thread.
    const bool storeLeft = Prog.EditLeft, storeRight = Prog.EditRight;
    return ApplyEffect(wave, direct, progress, [&](int16_t* samples, int32_t count) {
        bank.Run(state, samples, count, storeLeft, storeRight, gains);
    });
}

} // namespace vornel
