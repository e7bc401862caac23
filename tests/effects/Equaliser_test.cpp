// The equaliser: the filter bank against a reference worked out here in
// plain doubles, the limit before the output scale, channels left alone,
// the state running on from buffer to buffer and chunk to chunk; the bank
// spread over threads against the single-buffer filters, sample for sample.
#include "effects/Equaliser.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numbers>
#include <vector>

#include "effects/EqualiserBank.h"
#include "effects/WorkerTeam.h"
#include "support/DocumentFixture.h"

namespace vornel::test {
namespace {

// The ten band-pass filters of the bank, from their published coefficients,
// each with its own history: y[n] = 2 (a (x[n] - x[n-2]) + g y[n-1] - b y[n-2]).
class ReferenceBank {
public:
    explicit ReferenceBank(const std::vector<double>& gains) : gains_(gains) {}

    int16_t Next(int16_t in) {
        static const double a[10] = {0.000787462865, 0.00157244917, 0.00316016172, 0.00628062774,
                                     0.0124054279,   0.0242101804,  0.0461841095,  0.0845577687,
                                     0.1199464,      0.159603};
        static const double b[10] = {0.498425074, 0.496855102, 0.493679677, 0.487438745, 0.475189144,
                                     0.451579639, 0.407631781, 0.330884463, 0.2601072,   0.1800994};
        static const double g[10] = {0.998415336, 0.996816209, 0.993522095, 0.986812425, 0.972715729,
                                     0.941937749, 0.871031797, 0.699565951, 0.3176087,   -0.4435172};
        double sum = 0;
        for (int k = 0; k < 10; ++k) {
            const double y = 2 * (a[k] * (in - x2_) + g[k] * y1_[k] - b[k] * y2_[k]);
            y2_[k] = y1_[k];
            y1_[k] = y;
            sum += gains_[k] * y;
            bands_[k] = y;
        }
        x2_ = x1_;
        x1_ = in;
        sum = std::fmax(-32767.0, std::fmin(32767.0, sum));
        return static_cast<int16_t>(std::nearbyint(0.7 * sum));
    }

    // The ten band outputs of the last sample.
    const double (&Bands() const)[10] { return bands_; }

private:
    std::vector<double> gains_;
    double x1_ = 0, x2_ = 0, y1_[10] = {}, y2_[10] = {}, bands_[10] = {};
};

std::vector<int16_t> Sine(int n, double hz, double rate, double amplitude, double phase = 0) {
    std::vector<int16_t> s(2 * n);
    for (int i = 0; i < n; ++i) {
        s[2 * i] =
            static_cast<int16_t>(std::lround(amplitude * std::sin(2 * std::numbers::pi * hz * i / rate)));
        s[2 * i + 1] = static_cast<int16_t>(
            std::lround(amplitude * std::sin(2 * std::numbers::pi * hz * i / rate + phase)));
    }
    return s;
}

TEST(EqualiseBufferTest, MatchesTheFilterBankAtBothRates) {
    struct Case {
        double Rate, Hz;
        int Band; // raised by +12 dB, or -1 for all levels at 0
    };
    for (const Case c :
         {Case{44100, 1000, -1}, Case{48000, 1000, -1}, Case{44100, 1000, 5}, Case{48000, 1000, 5},
          Case{44100, 62, 1}, Case{48000, 9000, 8}, Case{44100, 300, 9}}) {
        EQValues gains;
        gains.fill(1.0);
        if (c.Band >= 0) gains[c.Band] = EQGain(12.0);
        std::vector<double> refGains(gains.begin(), gains.end());
        ReferenceBank left(refGains), right(refGains);
        std::vector<int16_t> s = Sine(4000, c.Hz, c.Rate, 12000, 1.0);
        std::vector<int16_t> want(s.size());
        for (size_t i = 0; i < s.size(); i += 2) {
            want[i] = left.Next(s[i]);
            want[i + 1] = right.Next(s[i + 1]);
        }
        EqualiserState state;
        // In uneven buffers, as the preview and the chunks hand them over.
        EqualiseBuffer(state, s.data(), 1, true, true, gains);
        EqualiseBuffer(state, s.data() + 2, 1500, true, true, gains);
        EqualiseBuffer(state, s.data() + 3002, 2499, true, true, gains);
        for (size_t i = 0; i < s.size(); ++i)
            ASSERT_EQ(s[i], want[i]) << c.Rate << " " << c.Hz << " at " << i;
    }
}

TEST(EqualiseBufferTest, GainIsTheLevelAsPowerOf1_1225) {
    EXPECT_DOUBLE_EQ(EQGain(12.0), std::pow(1.1225, 12.0));
    EXPECT_DOUBLE_EQ(EQGain(-3.5), std::pow(1.1225, -3.5));
    EqualiseSettings settings;
    settings.SetLevel(3, 12.0);
    EXPECT_EQ(settings.EQLevels[3], 12.0);
    EXPECT_DOUBLE_EQ(settings.EQGains[3], std::pow(1.1225, 12.0));
}

// A full-scale square wave with every band at +12 dB drives the sums past
// full scale: they are limited first, so the output stops at 0.7 * 32767.
TEST(EqualiseBufferTest, SumsAreLimitedBeforeTheOutputScale) {
    EQValues gains;
    gains.fill(EQGain(12.0));
    std::vector<int16_t> s(2 * 2000);
    for (size_t i = 0; i < s.size(); ++i) s[i] = (i / 2) % 40 < 20 ? 32767 : -32768;
    EqualiserState state;
    EqualiseBuffer(state, s.data(), 2000, true, true, gains);
    int hi = 0, lo = 0;
    for (int16_t v : s) hi = std::max<int>(hi, v), lo = std::min<int>(lo, v);
    EXPECT_EQ(hi, 22937);
    EXPECT_EQ(lo, -22937);
}

// A channel not stored keeps its input while its filters run on, so storing
// it from the next buffer gives what a run storing it throughout gives there.
TEST(EqualiseBufferTest, ChannelNotStoredKeepsItsInputButItsStateRuns) {
    EQValues gains;
    gains.fill(1.0);
    const std::vector<int16_t> in = Sine(600, 440, 44100, 9000);
    std::vector<int16_t> both = in, split = in;
    EqualiserState a, b;
    EqualiseBuffer(a, both.data(), 600, true, true, gains);
    EqualiseBuffer(b, split.data(), 300, false, true, gains);
    EqualiseBuffer(b, split.data() + 600, 300, true, true, gains);
    for (int i = 0; i < 300; ++i) {
        ASSERT_EQ(split[2 * i], in[2 * i]) << i;
        ASSERT_EQ(split[2 * i + 1], both[2 * i + 1]) << i;
    }
    for (int i = 600; i < 1200; ++i) ASSERT_EQ(split[i], both[i]) << i;
    ResetEqualiser(b);
    EXPECT_EQ(b.P, 0);
    EXPECT_EQ(b.Y[4][1][2], 0.0);
}

// The drawn curve is the bank's own response: a sine at a band's centre
// comes out with the amplitude the response gives there.
TEST(EqualiserResponseTest, AgreesWithWhatTheFiltersDo) {
    for (const double rate : {44100.0, 48000.0}) {
        EQValues gains;
        gains.fill(1.0);
        gains[5] = EQGain(12.0);
        std::vector<int16_t> s = Sine(20000, 1000, rate, 4000);
        EqualiserState state;
        EqualiseBuffer(state, s.data(), 20000, true, true, gains);
        int peak = 0;
        for (int i = 10000; i < 20000; ++i) peak = std::max(peak, std::abs(static_cast<int>(s[2 * i])));
        const double want = 4000 * std::abs(EqualiserResponse(gains, 1000, rate));
        EXPECT_NEAR(peak, want, want * 0.003) << rate; // the sampled crest lies a little below
    }
}

// A loud recording at the given rate: tones low, middle and high with noise,
// bursts of a full-scale square wave that drive the sums past the limits,
// and a stretch of digital silence in which the filters die away.
std::vector<int16_t> LoudSignal(int n, double rate, uint32_t seed) {
    std::vector<int16_t> s(2 * static_cast<size_t>(n));
    uint32_t noise = seed;
    for (int i = 0; i < n; ++i) {
        const double t = i / rate;
        for (int ch = 0; ch < 2; ++ch) {
            noise = noise * 1664525u + 1013904223u;
            double v = 9000 * std::sin(2 * std::numbers::pi * 60 * t + ch) +
                       9000 * std::sin(2 * std::numbers::pi * 1000 * t) +
                       7000 * std::sin(2 * std::numbers::pi * 9000 * t + 2 * ch) +
                       (static_cast<double>(noise >> 16) - 32768) / 4;
            if (i % 50000 >= 40000 && i % 50000 < 43000) v = (i / 13 + ch) % 2 ? 32767 : -32768;
            if (i % 200000 >= 150000 && i % 200000 < 170000) v = 0;
            s[2 * static_cast<size_t>(i) + ch] = static_cast<int16_t>(std::clamp(v, -32768.0, 32767.0));
        }
    }
    return s;
}

EQValues LoudGains() {
    EQValues gains;
    const double levels[EQBands] = {12, -12, 6, 12, 0, -6, 12, 3.5, 12, -12};
    for (int b = 0; b < EQBands; ++b) gains[b] = EQGain(levels[b]);
    return gains;
}

void ExpectSameState(const EqualiserState& a, const EqualiserState& b) {
    EXPECT_EQ(a.P, b.P);
    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < 3; ++i) {
            EXPECT_EQ(a.X[ch][i], b.X[ch][i]) << ch << " " << i;
            for (int band = 0; band < EQBands; ++band) EXPECT_EQ(a.Y[band][ch][i], b.Y[band][ch][i]) << band;
        }
}

// Filters in with both: the single-buffer filters in preview-sized buffers,
// the bank in runs of the given lengths (the rest in one), on a team of
// threads, on one too small to spread over and in the code for processors
// without AVX2; returns both results.
std::pair<std::vector<int16_t>, std::vector<int16_t>> BothWays(const std::vector<int16_t>& in,
                                                               const EQValues& gains, bool storeLeft,
                                                               bool storeRight,
                                                               const std::vector<int32_t>& runs) {
    const int32_t n = static_cast<int32_t>(in.size() / 2);
    std::vector<int16_t> single = in, spread;
    EqualiserState a;
    for (int32_t at = 0; at < n; at += 4410)
        EqualiseBuffer(a, single.data() + 2 * at, std::min(4410, n - at), storeLeft, storeRight, gains);
    struct Way {
        int Members; // 1: all on the caller
        bool Wide;   // the AVX2 code where there is AVX2
    };
    for (const Way way : {Way{4, true}, Way{1, true}, Way{3, false}}) {
        std::vector<int16_t> samples = in;
        EqualiserState b;
        WorkerTeam team(way.Members);
        EqualiserBank bank(team, way.Wide);
        int32_t at = 0;
        for (const int32_t run : runs) {
            bank.Run(b, samples.data() + 2 * at, run, storeLeft, storeRight, gains);
            at += run;
        }
        bank.Run(b, samples.data() + 2 * at, n - at, storeLeft, storeRight, gains);
        ExpectSameState(a, b);
        if (spread.empty())
            spread = samples;
        else
            EXPECT_EQ(samples, spread) << way.Members << " " << way.Wide;
    }
    return {single, spread};
}

// Runs that start and end inside blocks, on their edges, and of one sample.
constexpr int32_t B = EqualiserBank::Block;
const std::vector<int32_t> UnevenRuns = {1, 2, B - 1, B, B + 1, 3 * B + 7, 1};

TEST(EqualiserBankTest, GivesWhatTheSingleBufferFiltersGive) {
    struct Case {
        double Rate;
        bool StoreLeft, StoreRight;
    };
    for (const Case c : {Case{44100, true, true}, Case{48000, true, true}, Case{44100, false, true},
                         Case{48000, true, false}}) {
        const std::vector<int16_t> in = LoudSignal(420000, c.Rate, 7);
        const auto [single, spread] = BothWays(in, LoudGains(), c.StoreLeft, c.StoreRight, UnevenRuns);
        int limited = 0;
        for (size_t i = 0; i < in.size(); ++i) {
            ASSERT_EQ(spread[i], single[i]) << c.Rate << " at " << i / 2 << " channel " << i % 2;
            const bool stored = i % 2 == 0 ? c.StoreLeft : c.StoreRight;
            if (!stored) {
                ASSERT_EQ(spread[i], in[i]) << "a channel not stored keeps its input, at " << i / 2;
            }
            limited += std::abs(spread[i]) == 22937;
        }
        EXPECT_GT(limited, 1000) << "the bursts reach the limits";
    }
}

// The gain of one band set so that the wide sum of one sample lies within a
// hair of a rounding half or of a limit: the quick sums cannot tell there,
// and both ways must give the sum in the widest type.
TEST(EqualiserBankTest, SumsTooCloseToTellAreTakenWide) {
    enum Near { Half, Top, Bottom };
    struct Case {
        double Rate;
        Near Kind;
        int At; // the sample, left channel
    };
    for (const Case c : {Case{44100, Half, 4101}, Case{48000, Half, 9000}, Case{44100, Half, 12287},
                         Case{48000, Top, 5000}, Case{44100, Bottom, 7777}}) {
        const std::vector<int16_t> in = LoudSignal(20000, c.Rate, 3);
        EQValues gains = LoudGains();
        ReferenceBank left(std::vector<double>(gains.begin(), gains.end()));
        for (int i = 0; i <= c.At; ++i) left.Next(in[2 * static_cast<size_t>(i)]);
        const double(&y)[10] = left.Bands();
        int m = 0; // the band with the largest output takes the change
        for (int b = 1; b < EQBands; ++b)
            if (std::abs(y[b]) > std::abs(y[m])) m = b;
        long double rest = 0, sum = 0;
        for (int b = 0; b < EQBands; ++b) {
            if (b != m) rest += static_cast<long double>(gains[b]) * y[b];
            sum += static_cast<long double>(gains[b]) * y[b];
        }
        const long double target = c.Kind == Top ? 32767.0L
                                   : c.Kind == Bottom
                                       ? -32767.0L
                                       : (std::floor(0.7L * std::clamp(sum, -3e4L, 3e4L)) + 0.5L) / 0.7L;
        gains[m] = static_cast<double>((target - rest) / y[m]);
        long double wide = 0;
        for (int b = 0; b < EQBands; ++b) wide += static_cast<long double>(gains[b]) * (2 * (y[b] / 2));
        ASSERT_LT(std::abs(wide - target), 1e-9L) << "the sum was brought next to the half or the limit";
        const int16_t want =
            static_cast<int16_t>(std::nearbyint(0.7L * std::clamp(wide, -32767.0L, 32767.0L)));

        const auto [single, spread] = BothWays(in, gains, true, true, {c.At, 1, 2});
        EXPECT_EQ(single[2 * static_cast<size_t>(c.At)], want) << c.Rate << " " << c.At;
        for (size_t i = 0; i < in.size(); ++i) ASSERT_EQ(spread[i], single[i]) << c.At << " at " << i / 2;
    }
}

class EqualiseTest : public DocumentTest {};

// The menu form resets the filters and passes every selected sample through
// once, in order, the state running on across chunks; with undo as one group.
TEST_F(EqualiseTest, ChunksRunTheFiltersOnceInOrder) {
    for (const bool direct : {false, true}) {
        Open(
            7000, [](int i) { return static_cast<int>(8000 * std::sin(i * 0.05)); },
            [](int i) { return static_cast<int>(6000 * std::sin(i * 0.3)); });
        wave.SelStart = 5;
        wave.SelEnd = 6500;
        EQValues gains;
        gains.fill(1.0);
        gains[2] = EQGain(-6.0);
        std::vector<double> refGains(gains.begin(), gains.end());
        ReferenceBank left(refGains), right(refGains);
        EqualiserState state;
        state.Y[0][0][0] = 1e4; // left over from a preview
        Prog.EditRight = !direct;
        EXPECT_EQ(Equalise(wave, direct, state, gains), direct ? 0 : 3 * 2);
        const std::vector<int16_t> file = ReadWavSamples(path);
        for (int32_t i = 0; i < 7000; ++i) {
            const int16_t l = static_cast<int16_t>(8000 * std::sin(i * 0.05));
            const int16_t r = static_cast<int16_t>(6000 * std::sin(i * 0.3));
            const bool inside = i >= 5 && i <= 6500;
            const int16_t wantLeft = inside ? left.Next(l) : l;
            const int16_t wantRight = inside ? right.Next(r) : r;
            ASSERT_EQ(Read(i, 0), wantLeft) << i;
            ASSERT_EQ(Read(i, 1), direct ? r : wantRight) << i;
            ASSERT_EQ(file[2 * i], direct ? wantLeft : l) << i;
        }
        EXPECT_EQ(wave.UndoList.size(), direct ? 0u : 1u);
        wave.Overlays.Clear();
        wave.UndoList.clear();
        Prog.EditRight = true;
    }
}

// More than one run of chunks with "Edit Left" off: the bank behind the menu
// command gives the single-buffer filters' values, and the left keeps its own.
TEST_F(EqualiseTest, LongSelectionGivesTheSingleBufferValues) {
    const int32_t n = 1600000;
    const std::vector<int16_t> in = LoudSignal(n, 48000, 11);
    Open(
        n, [&](int i) { return in[2 * static_cast<size_t>(i)]; },
        [&](int i) { return in[2 * static_cast<size_t>(i) + 1]; });
    wave.SelStart = 3;
    wave.SelEnd = n - 2;
    const EQValues gains = LoudGains();
    std::vector<int16_t> want = in;
    EqualiserState single, state;
    EqualiseBuffer(single, want.data() + 2 * 3, n - 4, false, true, gains);
    Prog.EditLeft = false;
    EXPECT_GT(Equalise(wave, false, state, gains), 0);
    ExpectSameState(state, single);
    std::vector<int16_t> got(2 * static_cast<size_t>(n));
    wave.ReadRange(*wave.OpenStream(), true, 0, n - 1, got.data());
    for (size_t i = 0; i < got.size(); ++i) ASSERT_EQ(got[i], want[i]) << i / 2 << " channel " << i % 2;
}

TEST_F(EqualiseTest, CancelKeepsTheChunksDone) {
    Open(
        9000, [](int i) { return i % 7 * 1000; }, Level(0));
    EQValues gains;
    gains.fill(1.0);
    EqualiserState state;
    ui.CancelAfterSteps = 3; // the display's first step and two chunks
    EXPECT_EQ(Equalise(wave, false, state, gains), 4);
    EXPECT_EQ(ui.Captions, (std::vector<std::string>{" Equalising:"}));
    ASSERT_EQ(wave.UndoList.size(), 1u);
    EXPECT_EQ(Read(6000, 0), 6000 % 7 * 1000);
}

} // namespace
} // namespace vornel::test
