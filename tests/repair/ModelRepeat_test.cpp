// Sounds the music repeats are no clicks: a loop whose bars each strike the
// same sharp synth tick gives nothing, while damage in it, even laid over a
// tick, is found; so is a tick the search has nothing to compare with, and
// damage that recurs once a turn over music that does not.
#include "repair/ModelRepeat.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <random>

#include "DeclickFixture.h"
#include "repair/FindClicks.h"
#include "repair/ModelDetect.h"
#include "repair/Setclick.h"

namespace vornel::test {
namespace {

DeclickParams RecordsPreset() {
    DeclickParams p;
    ApplyClickPreset(*GetClickPreset(FactoryClickPresets(), "Model (Records)"), p);
    return p;
}

// A resonant pad of filtered noise, the same for a given seed.
std::vector<double> Pad(int n, unsigned seed) {
    std::mt19937 random(seed);
    std::normal_distribution<double> noise(0.0, 300.0);
    std::vector<double> x(n, 0.0);
    for (int i = 2; i < n; ++i) x[i] = 1.6 * x[i - 1] - 0.8 * x[i - 2] + noise(random);
    return x;
}

// The three-sample tick of a synthesiser, or of a worn record.
constexpr double Tick[] = {5000, -4000, 2500};
constexpr int TickAt = 5000; // in each bar

struct Added {
    int At;
    std::vector<double> Values;
};

// A loop of bars of `bar` samples on both channels: each bar the same pad
// (one per channel) and the tick, with hiss of its own (another layer of the
// music that does not repeat), and the damage added.
std::vector<int16_t> Loop(int n, int bar, const std::vector<Added>& damage) {
    const std::vector<double> pads[2] = {Pad(bar, 1), Pad(bar, 2)};
    std::mt19937 random(3);
    std::normal_distribution<double> hiss(0.0, 20.0);
    std::vector<int16_t> b(2 * static_cast<size_t>(n));
    for (int i = 0; i < n; ++i)
        for (int ch = 0; ch < 2; ++ch) {
            const int inBar = i % bar;
            double v = pads[ch][inBar] + hiss(random);
            if (inBar >= TickAt && inBar < TickAt + 3) v += Tick[inBar - TickAt];
            for (const Added& d : damage)
                if (i >= d.At && i < d.At + static_cast<int>(d.Values.size())) v += d.Values[i - d.At];
            b[2 * static_cast<size_t>(i) + ch] = static_cast<int16_t>(std::clamp(v, -32768.0, 32767.0));
        }
    return b;
}

// The positions of the clicks found, a click on both channels once.
std::vector<int> Places(const std::vector<Glitch>& found) {
    std::vector<int> at;
    for (const Glitch& g : found)
        if (at.empty() || g.Position != at.back()) at.push_back(g.Position);
    return at;
}

// Whether each place lies in one of the stretches, and each stretch holds one.
bool Covers(const std::vector<int>& places, const std::vector<std::pair<int, int>>& stretches) {
    if (places.size() != stretches.size()) return false;
    return std::all_of(stretches.begin(), stretches.end(), [&](const std::pair<int, int>& s) {
        return std::any_of(places.begin(), places.end(),
                           [&](int at) { return at >= s.first && at <= s.second; });
    });
}

TEST(ModelRepeat, SoundsTheMusicPlaysAgainAreNoClicksButDamageIsEvenOverThem) {
    constexpr int bar = 30000;
    const Added impulse{2 * bar + 12000, {6000}};
    const Added overTick{3 * bar + TickAt + 1, {6000}};
    struct Case {
        const char* Name;
        int Samples;
        std::vector<Added> Damage;
        std::vector<std::pair<int, int>> Found; // where the clicks found lie
    };
    const Case cases[] = {
        {"a loop of ticks", 5 * bar, {}, {}},
        {"damage in the loop", 5 * bar, {impulse}, {{impulse.At - 10, impulse.At + 10}}},
        {"damage over a tick", 5 * bar, {overTick}, {{overTick.At - 10, overTick.At + 10}}},
        // Too short to hold the bar again: nothing to compare with keeps the tick.
        {"a single bar", bar, {}, {{TickAt - 10, TickAt + 10}}},
    };
    for (const Case& c : cases) {
        const std::vector<int16_t> b = Loop(c.Samples, bar, c.Damage);
        std::vector<Glitch> found;
        FindModelClicks(RecordsPreset(), b.data(), 0, c.Samples - 1, 0, c.Samples - 1, found);
        EXPECT_TRUE(Covers(Places(found), c.Found)) << c.Name << ": " << found.size() << " found";
    }
}

TEST(ModelRepeat, APhraseOfEightBarsPlayedAgainIsMusicAndDamageInItIsFound) {
    // Sixteen seconds of music played again sample for sample, as music built
    // of loops plays its phrases of eight bars at 120 bpm: the tick of the
    // first phrase lies as far from its copy as the second's does.
    constexpr int phrase = 705600, n = 2 * phrase;
    const Added impulse{phrase + 300000, {6000}};
    const std::vector<int16_t> b = Loop(n, phrase, {impulse});
    std::vector<Glitch> found;
    FindModelClicks(RecordsPreset(), b.data(), 0, n - 1, 0, n - 1, found);
    EXPECT_TRUE(Covers(Places(found), {{impulse.At - 10, impulse.At + 10}})) << found.size() << " found";
}

TEST(ModelRepeat, LikeClicksOnASteadyToneAreFoundButATickStruckEveryBarIsMusic) {
    // A quiet low tone, much the same a period on, and like sounds on it
    // whole numbers of its periods apart (to the nearest sample): each looks
    // like the others played again, but the tone is as like itself beside
    // them. Damage falls anywhere; the music strikes its tick bar after bar.
    struct Case {
        const char* Name;
        double Period;             // of the tone, in samples
        std::vector<int> Periods;  // from the first sound to each other one
        std::vector<double> Sound; // added at each
        bool Found;                // each sound, or none
    };
    const std::vector<double> impulse = {15000}, tick = {5000, -4000, 2500};
    const std::vector<int> bars = {200, 400, 600, 800, 1000, 1200, 1400, 1600, 1800, 2000}; // of 2 s
    const Case cases[] = {
        {"two like clicks", 441, {1500}, impulse, true},
        {"two like clicks on a tone of no whole period", 801.8, {825}, impulse, true},
        {"three like clicks", 441, {700, 1500}, impulse, true},
        {"a tick every bar", 441, bars, tick, false},
    };
    constexpr int n = 2 * 705600, start = 200000;
    for (const Case& c : cases) {
        std::vector<int> at = {start};
        for (const int periods : c.Periods)
            at.push_back(start + static_cast<int>(std::lround(c.Period * periods)));
        std::vector<double> x(n);
        for (int i = 0; i < n; ++i) x[i] = 300 * std::sin(2 * std::numbers::pi * i / c.Period);
        for (const int first : at)
            for (size_t k = 0; k < c.Sound.size(); ++k) x[first + k] += c.Sound[k];
        std::vector<int16_t> b(2 * static_cast<size_t>(n));
        for (int i = 0; i < 2 * n; ++i) b[i] = static_cast<int16_t>(std::lround(x[i / 2]));
        std::vector<std::pair<int, int>> stretches;
        if (c.Found)
            for (const int first : at) stretches.push_back({first - 10, first + 10});
        std::vector<Glitch> found;
        FindModelClicks(RecordsPreset(), b.data(), 0, n - 1, 0, n - 1, found);
        EXPECT_TRUE(Covers(Places(found), stretches)) << c.Name << ": " << found.size() << " found";
    }
}

TEST(ModelRepeat, DamageThatRecursOnceATurnOverMusicThatDoesNotIsFound) {
    // A record turning at 33 1/3 rpm: the same tick every 1.8 s, over the
    // pad of one long bar that never comes back.
    constexpr int turn = 79380, n = 4 * turn;
    std::vector<Added> damage;
    std::vector<std::pair<int, int>> stretches;
    for (int at = 20000; at < n; at += turn) {
        damage.push_back({at, {Tick[0] + 9000, Tick[1] + 9000, Tick[2] + 9000}});
        stretches.push_back({at - 10, at + 10});
    }
    const std::vector<int16_t> b = Loop(n, n, damage);
    std::vector<Glitch> found;
    FindModelClicks(RecordsPreset(), b.data(), 0, n - 1, 0, n - 1, found);
    std::vector<int> places = Places(found);
    std::erase_if(places, [](int at) { return std::abs(at - TickAt) <= 10; }); // the bar's own tick
    EXPECT_TRUE(Covers(places, stretches)) << found.size() << " found";
}

TEST(ModelRepeat, AlikeClicksInSilenceAreFound) {
    // Nothing but the clicks: silence holds no music to compare them by.
    constexpr int n = 60000;
    std::vector<int16_t> b(2 * n, 0);
    for (const int at : {10000, 30000, 50000}) b[2 * at] = 6000;
    std::vector<Glitch> found;
    FindModelClicks(RecordsPreset(), b.data(), 0, n - 1, 0, n - 1, found);
    EXPECT_TRUE(Covers(Places(found), {{9990, 10010}, {29990, 30010}, {49990, 50010}}))
        << found.size() << " found";
}

class ModelRepeatSearchTest : public DeclickTest {};

TEST_F(ModelRepeatSearchTest, TheSearchComparesEachClickWithTheMusicBeyondItsSegment) {
    // Bars longer than the search's segments with their margins.
    constexpr int bar = 100000, n = 4 * bar;
    const Added impulse{2 * bar + 40000, {6000}};
    const std::vector<int16_t> b = Loop(n, bar, {impulse});
    Open(
        n, [&](int i) { return b[2 * i]; }, [&](int i) { return b[2 * i + 1]; });
    std::unique_ptr<GlitchList> clicks;
    FindClicks(wave, RecordsPreset(), clicks, true, false);
    std::vector<int> places;
    for (const Glitch& g : clicks->Items) places.push_back(g.Position);
    std::sort(places.begin(), places.end());
    places.erase(std::unique(places.begin(), places.end()), places.end());
    EXPECT_TRUE(Covers(places, {{impulse.At - 10, impulse.At + 10}})) << places.size() << " found";
}

} // namespace
} // namespace vornel::test
