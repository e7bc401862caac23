// The model detector and the AR repair of what it finds: clicks of the kinds
// worn records carry, planted in a noisy two-tone signal, are found with
// extents that cover them, clean music gives nothing, onsets the model cannot
// bridge are no clicks, and the search of a document finds, lists and repairs
// them across its segments.
#include "repair/ModelDetect.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <random>
#include <string>

#include "DeclickFixture.h"
#include "repair/FindClicks.h"
#include "repair/Repair.h"
#include "repair/Setclick.h"

namespace vornel::test {
namespace {

// Two tones and a little surface noise, the same for a given seed and channel.
std::vector<int> Music(int n, unsigned seed) {
    std::mt19937 random(seed);
    std::normal_distribution<double> noise(0.0, 20.0);
    std::vector<int> x(n);
    for (int i = 0; i < n; ++i)
        x[i] = static_cast<int>(
            std::lround(4000 * std::sin(2 * std::numbers::pi * 220.0 * i / 44100) +
                        2500 * std::sin(2 * std::numbers::pi * 1318.5 * i / 44100 + seed) + noise(random)));
    return x;
}

// A click of one kind: the values added to samples At .. At + size - 1.
struct Damage {
    const char* Kind;
    int At;
    std::vector<double> Added;
    bool Both;
    int Last() const { return At + static_cast<int>(Added.size()) - 1; }
    // The last sample the damage reaches a tenth of its peak at (a step's
    // tail fades into the music).
    int Marked() const {
        double peak = 0;
        for (double v : Added) peak = std::max(peak, std::abs(v));
        int last = At;
        for (size_t k = 0; k < Added.size(); ++k)
            if (std::abs(Added[k]) >= peak / 10) last = At + static_cast<int>(k);
        return last;
    }
};

std::vector<double> Shaped(int n, const std::function<double(int)>& f) {
    std::vector<double> v(n);
    for (int k = 0; k < n; ++k) v[k] = f(k);
    return v;
}

const std::vector<Damage>& Damages() {
    static const std::vector<Damage> damages = {
        {"impulse", 3000, {6000}, false},
        {"spike", 9000, {-5000, -4500, -4000, -3500}, true},
        {"step", 15000, Shaped(25, [](int k) { return 5000 * std::exp(-4.0 * k / 25); }), false},
        {"bump", 21000, Shaped(11, [](int k) { return 4000 * std::sin(std::numbers::pi * (k + 0.5) / 11); }),
         true},
        {"burst", 27000,
         Shaped(60, [](int k) { return k % 3 == 0   ? 5000.0
                                       : k % 3 == 1 ? -4000.0
                                                    : 2500.0; }), false},
    };
    return damages;
}

// Samples first .. last of the damaged music as an interleaved buffer.
std::vector<int16_t> DamagedBuffer(int n) {
    const std::vector<int> left = Music(n, 1), right = Music(n, 2);
    std::vector<int16_t> b(2 * n);
    for (int i = 0; i < n; ++i) {
        double l = left[i], r = right[i];
        for (const Damage& d : Damages())
            if (i >= d.At && i <= d.Last()) {
                l += d.Added[i - d.At];
                if (d.Both) r += d.Added[i - d.At];
            }
        b[2 * i] = static_cast<int16_t>(std::clamp(l, -32768.0, 32767.0));
        b[2 * i + 1] = static_cast<int16_t>(std::clamp(r, -32768.0, 32767.0));
    }
    return b;
}

// The factory preset "Model (Records)".
DeclickParams RecordsPreset() {
    DeclickParams p;
    ApplyClickPreset(*GetClickPreset(FactoryClickPresets(), "Model (Records)"), p);
    return p;
}

DeclickParams ModelParams() {
    DeclickParams p;
    p.Shape = csModel;
    p.ClickWidth = 20;
    p.RelAmplitude = 800;
    return p;
}

TEST(ModelDetect, EveryKindOfClickIsFoundWithAnExtentThatCoversIt) {
    const int n = 33000;
    const std::vector<int16_t> b = DamagedBuffer(n);
    std::vector<Glitch> found;
    FindModelClicks(ModelParams(), b.data(), 0, n - 1, 0, n - 1, found);
    for (const Damage& d : Damages())
        for (int ch = 0; ch < (d.Both ? 2 : 1); ++ch) {
            const auto hit = std::find_if(found.begin(), found.end(), [&](const Glitch& g) {
                return g.Channel == ch && g.First <= d.At && g.Last >= d.Marked();
            });
            ASSERT_NE(hit, found.end()) << d.Kind << " on channel " << ch;
            EXPECT_LE(hit->Last - hit->First, d.Last() - d.At + 50) << d.Kind; // not much more than the click
            EXPECT_EQ(hit->Position, hit->First + (hit->Last - hit->First) / 2);
        }
    // Nothing else, in order of position and left before right.
    EXPECT_EQ(found.size(), 7u);
    EXPECT_TRUE(std::is_sorted(found.begin(), found.end(), [](const Glitch& a, const Glitch& b) {
        return a.Position < b.Position || (a.Position == b.Position && a.Channel < b.Channel);
    }));
    // A click on both channels is one extent on both.
    const auto spike =
        std::find_if(found.begin(), found.end(), [](const Glitch& g) { return g.Position > 8900; });
    ASSERT_NE(spike + 1, found.end());
    EXPECT_EQ(spike->First, (spike + 1)->First);
    EXPECT_EQ(spike->Last, (spike + 1)->Last);
}

// Dense music: more partials than the detector's models follow closely, and
// a little surface noise.
std::vector<int> Chord(int n, unsigned seed) {
    std::mt19937 random(seed);
    std::uniform_real_distribution<double> pitch(150, 6000), phase(0, 2 * std::numbers::pi);
    std::normal_distribution<double> noise(0.0, 20.0);
    std::vector<std::pair<double, double>> tones(24);
    for (auto& [f, ph] : tones) f = pitch(random), ph = phase(random);
    std::vector<int> x(n);
    for (int i = 0; i < n; ++i) {
        double v = noise(random);
        for (const auto& [f, ph] : tones) v += 800 * std::sin(2 * std::numbers::pi * f * i / 44100 + ph);
        x[i] = static_cast<int>(std::lround(v));
    }
    return x;
}

// A step's tail fades into the music long after the detector's threshold
// lets go of it; its repair must take the tail in all the same, or the
// rebuilt samples are pulled towards the tail left beside them.
TEST(ModelDetect, AStepIsRepairedWithItsFadingTail) {
    struct Step {
        int At, Length;
        double Height;
    };
    const Step steps[] = {{4000, 12, 6000}, {10000, 20, -5000}, {16000, 30, 4000}, {22000, 40, -6000}};
    const int n = 28000;
    const std::vector<int> music[2] = {Chord(n, 5), Chord(n, 6)};
    std::vector<int16_t> b(2 * n);
    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < n; ++i) {
            double v = music[ch][i];
            for (const Step& s : steps)
                if (i >= s.At && i < s.At + s.Length)
                    v += (ch == 0 ? 1.0 : 0.7) * s.Height * std::exp(-4.0 * (i - s.At) / s.Length);
            b[2 * i + ch] = static_cast<int16_t>(std::lround(v));
        }
    DeclickParams p = ModelParams();
    p.UseAR = true;
    std::vector<int16_t> repaired = b;
    ModelScanBuffer(p, repaired.data(), 0, n - 1, 0, n - 1, nullptr, true);
    for (const Step& s : steps)
        for (int ch = 0; ch < 2; ++ch) {
            double damage = 0, left = 0;
            for (int i = s.At - 30; i < s.At + s.Length + 30; ++i) {
                damage += std::pow(b[2 * i + ch] - music[ch][i], 2);
                left += std::pow(repaired[2 * i + ch] - music[ch][i], 2);
            }
            EXPECT_LT(left, damage / 50) << "step at " << s.At << " on channel " << ch;
        }
}

// The margin added around a click's damage is rebuilt only where it holds
// damage too: every sample of music rebuilt with a long burst comes back less
// exact than it was.
TEST(ModelDetect, ALongBurstIsRepairedWithoutTheMusicBesideIt) {
    const int n = 26000, bursts[] = {4000, 10000, 22000}, length = 70;
    const std::vector<int> music[2] = {Chord(n, 7), Chord(n, 8)};
    std::mt19937 random(9);
    std::uniform_real_distribution<double> crackle(-1, 1);
    std::vector<int16_t> b(2 * n);
    for (int i = 0; i < n; ++i)
        for (int ch = 0; ch < 2; ++ch) b[2 * i + ch] = static_cast<int16_t>(music[ch][i]);
    for (const int at : bursts)
        for (int k = 0; k < length; ++k) {
            const double v = 6000 * crackle(random);
            for (int ch = 0; ch < 2; ++ch) b[2 * (at + k) + ch] = static_cast<int16_t>(music[ch][at + k] + v);
        }
    DeclickParams p = ModelParams();
    p.UseAR = true;
    std::vector<int16_t> repaired = b;
    ModelScanBuffer(p, repaired.data(), 0, n - 1, 0, n - 1, nullptr, true);
    int beside = 0, margin = 0; // samples changed beside the bursts, and the margins added
    for (const int at : bursts)
        for (int ch = 0; ch < 2; ++ch) {
            double damage = 0, left = 0;
            for (int i = at - 40; i < at + length + 40; ++i) {
                beside += (i < at || i >= at + length) && repaired[2 * i + ch] != b[2 * i + ch];
                damage += std::pow(b[2 * i + ch] - music[ch][i], 2);
                left += std::pow(repaired[2 * i + ch] - music[ch][i], 2);
            }
            EXPECT_LT(left, damage / 100) << "burst at " << at << " on channel " << ch;
            margin += 2 * std::max(1, p.RepairWidth / 2);
        }
    EXPECT_LT(beside, margin / 2);
}

TEST(ModelDetect, CleanMusicAndUnfollowedChannelsGiveNothing) {
    const int n = 44100;
    const std::vector<int> left = Music(n, 3), right = Music(n, 4);
    std::vector<int16_t> b(2 * n);
    for (int i = 0; i < n; ++i)
        b[2 * i] = static_cast<int16_t>(left[i]), b[2 * i + 1] = static_cast<int16_t>(right[i]);
    std::vector<Glitch> found;
    FindModelClicks(ModelParams(), b.data(), 0, n - 1, 0, n - 1, found);
    EXPECT_TRUE(found.empty());
    const std::vector<int16_t> damaged = DamagedBuffer(33000);
    DeclickParams p = ModelParams();
    p.ProcessLeft = false;
    FindModelClicks(p, damaged.data(), 0, 32999, 0, 32999, found);
    EXPECT_EQ(found.size(), 2u); // the spike and the bump on the right
    for (const Glitch& g : found) EXPECT_EQ(g.Channel, 1);
}

TEST(ModelDetect, DamageTooWeakToBeFoundOnOneChannelIsTakenWithTheClickOnTheOther) {
    // Each click on the left comes with the same damage a tenth as strong
    // on the right, where most of it stays under the threshold.
    const int n = 33000;
    const std::vector<int> left = Music(n, 1), right = Music(n, 2);
    std::vector<int16_t> b(2 * n);
    for (int i = 0; i < n; ++i) {
        double l = left[i], r = right[i];
        for (const Damage& d : Damages())
            if (i >= d.At && i <= d.Last()) l += d.Added[i - d.At], r += d.Added[i - d.At] / 10;
        b[2 * i] = static_cast<int16_t>(l), b[2 * i + 1] = static_cast<int16_t>(r);
    }
    DeclickParams p = ModelParams(), rightOnly = p;
    rightOnly.ProcessLeft = false;
    std::vector<Glitch> found, alone;
    FindModelClicks(p, b.data(), 0, n - 1, 0, n - 1, found);
    FindModelClicks(rightOnly, b.data(), 0, n - 1, 0, n - 1, alone);
    const auto on = [](const std::vector<Glitch>& list, int ch, const Damage& d) {
        return std::find_if(list.begin(), list.end(), [&](const Glitch& g) {
            return g.Channel == ch && g.First <= d.At && g.Last >= d.Marked();
        });
    };
    std::vector<int16_t> repaired = b;
    p.UseAR = true;
    ModelScanBuffer(p, repaired.data(), 0, n - 1, 0, n - 1, nullptr, true);
    int taken = 0;
    for (const Damage& d : Damages()) {
        const auto l = on(found, 0, d), r = on(found, 1, d);
        ASSERT_NE(l, found.end()) << d.Kind;
        if (on(alone, 1, d) != alone.end() || r == found.end()) continue;
        ++taken; // found on the right only beside the left's click, over its extent
        EXPECT_EQ(r->First, l->First) << d.Kind;
        EXPECT_EQ(r->Last, l->Last) << d.Kind;
        double before = 0, after = 0;
        for (int i = d.At; i <= d.Last(); ++i) {
            before += std::pow(b[2 * i + 1] - right[i], 2);
            after += std::pow(repaired[2 * i + 1] - right[i], 2);
        }
        EXPECT_LT(after, before / 4) << d.Kind;
    }
    EXPECT_GE(taken, 2);
}

// Quiet music (a soft tone and hiss) struck by onsets on both channels that
// start at once and die away over `Decay` samples: drum-like noise bursts, or
// plucked notes (a tone of three harmonics rising from nothing at full
// strength), with impulses of the given heights added to the left channel.
struct Onset {
    int At, Decay;
    bool Note = false;
};
std::vector<int16_t> StruckMusic(int n, const std::vector<Onset>& onsets,
                                 const std::vector<std::pair<int, int>>& clicks) {
    std::mt19937 random(7);
    std::normal_distribution<double> noise(0.0, 1.0);
    const double pi = std::numbers::pi;
    std::vector<double> x[2] = {std::vector<double>(n), std::vector<double>(n)};
    for (int i = 0; i < n; ++i)
        for (int c = 0; c < 2; ++c)
            x[c][i] = 300 * std::sin(2 * pi * 196.0 * i / 44100 + c) + 20 * noise(random);
    for (const Onset& o : onsets)
        for (int i = o.At; i < std::min(n, o.At + 8 * o.Decay); ++i) {
            const double t = i - o.At, fade = std::exp(-t / o.Decay), w = 2 * pi * 440 * t / 44100;
            const double v = o.Note ? 6000 * (std::sin(w) + 0.5 * std::sin(2 * w) + 0.25 * std::sin(3 * w))
                                    : 2000 * noise(random);
            x[0][i] += fade * v;
            x[1][i] += fade * (o.Note ? 0.8 * v : 0.8 * v + 400 * noise(random));
        }
    for (const auto& [at, height] : clicks) x[0][at] += height;
    std::vector<int16_t> b(2 * n);
    for (int i = 0; i < 2 * n; ++i)
        b[i] = static_cast<int16_t>(std::clamp(std::lround(x[i % 2][i / 2]), -32768L, 32767L));
    return b;
}

TEST(ModelDetect, OnsetsAreNotClicksButClicksRightAfterThemAre) {
    // Bursts dying away over 20, 50 and 100 ms and notes plucked from nothing:
    // most start with prediction errors far beyond the threshold, but the model
    // cannot bridge them.
    const int n = 5 * 44100;
    const std::vector<Onset> onsets = {{20000, 880},         {60000, 2200},        {110000, 4400},
                                       {130000, 8800, true}, {170000, 4400, true}, {200000, 2200, true}};
    std::vector<Glitch> found;
    const std::vector<int16_t> struck = StruckMusic(n, onsets, {});
    FindModelClicks(ModelParams(), struck.data(), 0, n - 1, 0, n - 1, found);
    EXPECT_TRUE(found.empty()) << found.size() << " found, the first at " << found.front().Position;
    // Clicks after the onsets (one decay time after a burst, where it still
    // sounds at a third of its strength; right at the start of a note, where
    // the music changes), and one in the quiet between them, still are found.
    const std::vector<std::pair<int, int>> clicks = {
        {20000 + 880, 15000},    {60000 + 2200, -15000}, {110000 + 4400, 15000}, {130000 + 150, 15000},
        {130000 + 3000, -15000}, {150000, -3000},        {170000 + 500, 15000},  {200000 + 600, 12000}};
    const std::vector<int16_t> damaged = StruckMusic(n, onsets, clicks);
    found.clear();
    FindModelClicks(ModelParams(), damaged.data(), 0, n - 1, 0, n - 1, found);
    ASSERT_EQ(found.size(), clicks.size());
    for (size_t k = 0; k < clicks.size(); ++k) {
        EXPECT_EQ(found[k].Channel, 0);
        EXPECT_LE(found[k].First, clicks[k].first);
        EXPECT_GE(found[k].Last, clicks[k].first);
    }
}

// Music that starts abruptly (drum hits, notes struck out of silence) is no
// click; clicks right after such an onset or in loud music still are.
struct OnsetCase {
    const char* Name;
    std::function<double(int, std::mt19937&)> Sample; // the left channel's music at i
    std::vector<std::pair<int, std::vector<double>>> Clicks;
};

// A decaying noise burst of the given peak and time constant at each start.
double Bursts(int i, std::mt19937& random, std::initializer_list<int> starts, double peak, double decay) {
    std::normal_distribution<double> noise(0.0, 1.0);
    double v = 0;
    for (int t : starts)
        if (i >= t) v += peak * std::exp(-(i - t) / decay) * noise(random);
    return v;
}

// Notes struck out of silence, each ringing on under the next: a tone that
// starts at its peak (a cosine) and the hammer's noise dying away under it.
double StruckNotes(int i, std::mt19937& random) {
    double v = 0;
    const std::pair<int, double> notes[] = {{5000, 440.0}, {19000, 659.3}, {33000, 523.3}};
    for (const auto& [t, f] : notes)
        if (i >= t)
            v += 7000 * std::exp(-(i - t) / 9000.0) * std::cos(2 * std::numbers::pi * f * (i - t) / 44100);
    return v + Bursts(i, random, {5000, 19000, 33000}, 1500, 300);
}

double Tones(int i, double scale) {
    return scale * (4000 * std::sin(2 * std::numbers::pi * 220.0 * i / 44100) +
                    2500 * std::sin(2 * std::numbers::pi * 1318.5 * i / 44100));
}

TEST(ModelDetect, OnsetsAreNoClicksButClicksJustAfterThemAndInLoudMusicAre) {
    const std::vector<double> spike = {7000, 6500, 6000};
    const std::vector<double> bump =
        Shaped(8, [](int k) { return 7000 * std::sin(std::numbers::pi * (k + 0.5) / 8); });
    const std::vector<double> step = Shaped(25, [](int k) { return 9000 * std::exp(-4.0 * k / 25); });
    const auto drums = [](int i, std::mt19937& random) {
        return Tones(i, 0.25) + std::normal_distribution<double>(0.0, 10.0)(random) +
               Bursts(i, random, {8000, 20000, 32000}, 5000, 300);
    };
    // Snare hits over a bass note: the stick's first sample stands out like
    // a tick of the given size, and the rattle after it rings on over 70 ms.
    const auto snareHits = [](double rattle, double tick) {
        return [rattle, tick](int i, std::mt19937& random) {
            const std::initializer_list<int> hits = {5000, 13000, 21000, 29000, 37000};
            double v = 1500 * std::sin(2 * std::numbers::pi * 110.0 * i / 44100) +
                       std::normal_distribution<double>(0.0, 20.0)(random) +
                       Bursts(i, random, hits, rattle, 3000);
            for (const int t : hits)
                if (i == t) v -= tick;
            return v;
        };
    };
    const auto snare = snareHits(60, 660);
    // Softer snare hits: the rattle lifts the error level two and a half
    // times and changes the music the model of the bass knew; the stick's
    // tick is not strong enough to be a click whatever the music does.
    const auto softSnare = snareHits(50, 550);
    const auto loud = [](int i, std::mt19937& random) {
        return Tones(i, 2.5) + std::normal_distribution<double>(0.0, 300.0)(random);
    };
    // A chord swelling past full scale, its crests cut off there, and hiss.
    const auto chord = [](int i) {
        double v = 0;
        for (const double f : {196.0, 246.9, 293.7})
            for (int h = 1; h <= 6; ++h)
                v += 3000.0 / h * std::sin(2 * std::numbers::pi * f * h * i / 44100 + h * f);
        return v;
    };
    const auto hiss = [](int, std::mt19937& random) {
        return std::normal_distribution<double>(0.0, 300.0)(random);
    };
    const auto clipped = [&](int i, std::mt19937& random) {
        return 2 * (1 + 0.5 * std::sin(2 * std::numbers::pi * 0.5 * i / 44100)) * chord(i) +
               std::normal_distribution<double>(0.0, 30.0)(random);
    };
    // Bursts of crackle in hiss, their largest sample under 13 times the
    // hiss's spread: the block's model takes some of them in, and their single
    // errors stay under the threshold of 12 spreads (but for one of the three).
    const std::vector<double> crackle = {3790,  -2420, 1040,  -3450, 2880,  -1380, 3560,  -3330,
                                         -1720, 3220,  -3790, 690,   -2760, 3450,  -1040, 2070};
    // Music that swells: each 192 samples five times as loud as before.
    const auto swell = [](int i, std::mt19937& random) {
        const double gain = std::min(1.0, 0.05 * std::exp((i - 5000) * std::log(5.0) / 192));
        return gain * (Tones(i, 1) + std::normal_distribution<double>(0.0, 200.0)(random));
    };
    // Fast swells of the bass, up and down by turns: the wave climbs 25000
    // in 26 samples and dies away over 70 ms. Its kinks stand out at a few
    // samples of a long stretch that rebuilding takes little from.
    const auto swells = [](int i, std::mt19937& random) {
        double v = Tones(i, 0.5) + std::normal_distribution<double>(0.0, 30.0)(random);
        for (const int t : {6000, 14000, 22000, 30000, 38000})
            if (i >= t)
                v += ((t / 8000) % 2 ? -25000 : 25000) * std::min((i - t) / 26.0, 1.0) *
                     std::exp(-(i - t) / 3000.0);
        return v;
    };
    // A synthesiser's wave that jumps by 6000 at each note and runs on from
    // there (up and down by turns), where a step-shaped click of that height
    // fades back to the music within 25 samples.
    const auto jumps = [](int i, std::mt19937& random) {
        double v = 1500 * std::sin(2 * std::numbers::pi * 110.0 * i / 44100) +
                   std::normal_distribution<double>(0.0, 20.0)(random);
        for (const int t : {6000, 14000, 22000, 30000, 38000})
            if (i >= t) v += (t / 8000) % 2 ? -6000 : 6000;
        return v;
    };
    const std::vector<double> fading = Shaped(25, [](int k) { return 6000 * std::exp(-4.0 * k / 25); });
    const std::vector<OnsetCase> cases = {
        {"drum hits in quiet music", drums, {}},
        {"notes struck out of silence", StruckNotes, {}},
        {"snare hits over a bass note", snare, {}},
        {"clicks just after snare hits", snare, {{5400, spike}, {21400, step}}},
        {"soft snare hits", softSnare, {}},
        {"clicks just after soft snare hits", softSnare, {{5400, spike}, {21400, step}}},
        {"clicks just after drum hits", drums, {{9000, spike}, {21500, bump}}},
        {"clicks just after struck notes", StruckNotes, {{5900, spike}, {19800, bump}}},
        {"clicks in loud music", loud, {{6000, spike}, {18000, step}, {30000, {9000}}}},
        {"a click where the music swells", swell, {{5000, {6000}}}},
        {"hiss", hiss, {}},
        {"crackle whose single errors stay inside the hiss",
         hiss,
         {{9000, crackle}, {21000, crackle}, {33000, crackle}}},
        {"a chord clipped at full scale", clipped, {}},
        {"fast swells of the bass", swells, {}},
        {"clicks on fast swells of the bass", swells, {{6100, spike}, {26000, {9000}}}},
        {"a synthesiser's wave that jumps and runs on", jumps, {}},
        {"step-shaped clicks of the same height between its jumps",
         jumps,
         {{10000, fading}, {18000, fading}}},
        {"clicks driven to full scale in a clipped chord",
         clipped,
         {{20013, {12000, 11000, 10000}}, {22476, {30000}}, {31575, step}}},
    };
    DeclickParams p = RecordsPreset();
    const int n = 44100;
    for (const OnsetCase& c : cases) {
        std::mt19937 random(7);
        std::vector<int16_t> b(2 * n, 0);
        for (int i = 0; i < n; ++i) {
            double v = c.Sample(i, random);
            for (const auto& [at, added] : c.Clicks)
                if (i >= at && i < at + static_cast<int>(added.size())) v += added[i - at];
            b[2 * i] = static_cast<int16_t>(std::clamp(v, -32768.0, 32767.0));
        }
        std::vector<Glitch> found;
        FindModelClicks(p, b.data(), 0, n - 1, 0, n - 1, found);
        EXPECT_EQ(found.size(), c.Clicks.size()) << c.Name;
        // Each click is one of them, from its start to its peak at least.
        for (const auto& [at, added] : c.Clicks) {
            const auto peak = std::max_element(added.begin(), added.end(),
                                               [](double a, double b) { return std::abs(a) < std::abs(b); });
            const int covered = at + static_cast<int>(peak - added.begin());
            EXPECT_TRUE(std::any_of(
                found.begin(), found.end(),
                [&](const Glitch& g) { return g.Channel == 0 && g.First <= at && g.Last >= covered; }))
                << c.Name << " at " << at;
        }
    }
}

TEST(ModelDetect, CrestsCutOffAtFullScaleAreNoClicksButDamageOverThemIs) {
    // A chord played too hot, swelling to 11 dB past full scale: its crests
    // are cut off there, and after a lossy codec ripple about full scale (the
    // samples beyond it clipped again). The right channel carries it at a
    // share of the left's height: at half, its crests stay clear of full scale.
    const auto chord = [](int i) {
        double v = 0;
        for (const double f : {196.0, 246.9, 293.7, 392.0})
            for (int h = 1; h <= 6; ++h)
                v += 3000.0 / h * std::sin(2 * std::numbers::pi * f * h * i / 44100 + h * f);
        return 2.5 * (1 + 0.5 * std::sin(2 * std::numbers::pi * 0.7 * i / 44100)) * v;
    };
    const auto rail = [](double v, double ripple, int i) {
        const double beyond = ripple * std::sin(2 * std::numbers::pi * 15000.0 * i / 44100);
        return v > 32767 ? 32767 + beyond : v < -32768 ? -32768 + beyond : v;
    };
    struct Case {
        const char* Name;
        double Ripple, Right;
        std::vector<std::pair<int, std::vector<double>>> Clicks;
        bool LeftOnly = false; // the clicks strike the left channel alone
    };
    const std::vector<double> spike = {-9000, -8500, -8000};
    const std::vector<double> bump =
        Shaped(9, [](int k) { return -12000 * std::sin(std::numbers::pi * (k + 0.5) / 9); });
    const std::vector<double> step = Shaped(25, [](int k) { return 14000 * std::exp(-4.0 * k / 25); });
    // A pop thrown out to full scale from inside it, where the left channel
    // climbs to a cut crest: driven there on the left in a leap that is none
    // of the music's own, clear of it on the right; or on the left alone,
    // where only that leap tells it from the crest.
    const std::vector<double> pop =
        Shaped(11, [](int k) { return 20000 * std::sin(std::numbers::pi * (k + 0.5) / 11); });
    const auto climbing = [&](int from) {
        int i = from;
        while (chord(i) < 20000 || chord(i + 1) < chord(i)) ++i;
        return i - 3;
    };
    const std::vector<Case> cases = {
        {"clipped crests", 0, 1, {}},
        {"clipped crests rippling about full scale", 300, 1, {}},
        {"clipped crests on one channel", 0, 0.5, {}},
        {"clicks on clipped crests", 0, 1, {{9000, spike}, {21000, bump}, {33000, step}}},
        {"clicks on rippling clipped crests", 300, 1, {{9000, spike}, {21000, bump}, {33000, step}}},
        {"pops driven to full scale on one channel",
         0,
         0.5,
         {{climbing(6000), pop}, {climbing(18000), pop}, {climbing(30000), pop}}},
        {"pops driven to rippling full scale on one channel",
         300,
         0.5,
         {{climbing(6000), pop}, {climbing(18000), pop}, {climbing(30000), pop}}},
        {"pops driven to full scale on the left channel alone",
         0,
         1,
         {{climbing(6000), pop}, {climbing(18000), pop}, {climbing(30000), pop}},
         true},
    };
    DeclickParams p = RecordsPreset();
    const int n = 44100;
    for (const Case& c : cases) {
        std::mt19937 random(3);
        std::normal_distribution<double> hiss(0.0, 30.0);
        std::vector<int16_t> b(2 * n);
        int cut = 0;
        for (int i = 0; i < n; ++i) {
            const double h = hiss(random);
            double v[2] = {rail(chord(i) + h, c.Ripple, i), rail(c.Right * chord(i) + h, c.Ripple, i)};
            for (const auto& [at, added] : c.Clicks)
                if (i >= at && i < at + static_cast<int>(added.size()))
                    for (int ch = 0; ch < (c.LeftOnly ? 1 : 2); ++ch) v[ch] += added[i - at];
            for (int ch = 0; ch < 2; ++ch)
                b[2 * i + ch] = static_cast<int16_t>(std::clamp(std::round(v[ch]), -32768.0, 32767.0));
            cut += b[2 * i] == 32767 || b[2 * i] == -32768;
        }
        ASSERT_GT(cut, n / 50) << c.Name;
        std::vector<Glitch> found;
        FindModelClicks(p, b.data(), 0, n - 1, 0, n - 1, found);
        const size_t struck = c.LeftOnly ? 1 : 2;
        EXPECT_EQ(found.size(), struck * c.Clicks.size()) << c.Name;
        for (const auto& [at, added] : c.Clicks)
            EXPECT_EQ(std::count_if(found.begin(), found.end(),
                                    [&](const Glitch& g) {
                                        return g.First <= at &&
                                               g.Last >= at + static_cast<int>(added.size()) / 2;
                                    }),
                      struck)
                << c.Name << " at " << at;
    }
}

// A bright note that enters at sample note, rising to its height over rise
// samples.
double EnteringNote(int i, int note, double height, double rise) {
    if (i < note) return 0;
    const double w = 2 * std::numbers::pi * 2637.0 * (i - note) / 44100;
    return height * std::min(1.0, (i - note) / rise) *
           (std::sin(w) + 0.5 * std::sin(2 * w) + 0.25 * std::sin(3 * w));
}

// A burst of scratch noise right where a note enters over a bass and hiss:
// the music changes across it, so only the strength of the whole burst tells
// it from the note's own start, which is no click. The same burst, weaker, on
// the other channel, where the same note enters, is a click with it.
TEST(ModelDetect, ALongBurstWhereTheMusicChangesIsAClickAndTheChangeIsNot) {
    const int n = 44100, note = 20000, length = 80;
    std::mt19937 random(7);
    std::uniform_real_distribution<double> unit(-1, 1);
    std::normal_distribution<double> hiss(0.0, 300.0);
    std::vector<double> x[2] = {std::vector<double>(n), std::vector<double>(n)};
    for (int i = 0; i < n; ++i) {
        const double entering = EnteringNote(i, note, 3000, 400);
        for (std::vector<double>& c : x) c[i] = Tones(i, 0.5) + hiss(random) + entering;
    }
    DeclickParams p = RecordsPreset();
    // The burst's height on each channel: none, on the left alone, on both.
    const double cases[][2] = {{0, 0}, {12000, 0}, {12000, 8000}};
    for (const auto& heights : cases) {
        std::vector<int16_t> b(2 * n, 0);
        for (int i = 0; i < n; ++i) {
            const int k = i - (note - length);
            const double shape =
                k >= 0 && k < length
                    ? unit(random) * std::sqrt(std::sin(std::numbers::pi * (k + 0.5) / length))
                    : 0;
            for (int c = 0; c < 2; ++c)
                b[2 * i + c] =
                    static_cast<int16_t>(std::clamp(x[c][i] + heights[c] * shape, -32768.0, 32767.0));
        }
        std::vector<Glitch> found;
        FindModelClicks(p, b.data(), 0, n - 1, 0, n - 1, found);
        const size_t expected = (heights[0] > 0) + (heights[1] > 0);
        ASSERT_EQ(found.size(), expected) << heights[0] << " and " << heights[1];
        for (const Glitch& g : found) {
            EXPECT_LE(g.First, note - length);
            EXPECT_GE(g.Last, note - 1);
        }
    }
}

// A short click on both channels just before a note enters on the right
// alone: the left channel's music goes on, and its share of the click, too
// weak to be sure, is kept as damage; the right channel's share fails the
// tests of a change of the music, yet the pair is one click on both, whose
// music changed on one of them. The note alone is no click.
TEST(ModelDetect, AClickOnBothChannelsWhereTheMusicChangesOnOneIsAClickOnBoth) {
    const int n = 44100, note = 20000, at = note - 40, length = 4;
    std::mt19937 random(5);
    std::normal_distribution<double> hiss(0.0, 300.0);
    std::vector<double> x[2] = {std::vector<double>(n), std::vector<double>(n)};
    for (int i = 0; i < n; ++i) {
        x[0][i] = Tones(i, 0.5) + hiss(random);
        x[1][i] = Tones(i, 0.5) + hiss(random) + EnteringNote(i, note, 8000, 40);
    }
    DeclickParams p = RecordsPreset();
    for (const double height : {0.0, 4500.0, 6000.0}) {
        std::vector<int16_t> b(2 * n, 0);
        for (int i = 0; i < n; ++i)
            for (int c = 0; c < 2; ++c) {
                const int k = i - at;
                const double added = k >= 0 && k < length ? (k % 2 ? -height : height) : 0;
                b[2 * i + c] = static_cast<int16_t>(std::clamp(x[c][i] + added, -32768.0, 32767.0));
            }
        std::vector<Glitch> found;
        FindModelClicks(p, b.data(), 0, n - 1, 0, n - 1, found);
        ASSERT_EQ(found.size(), height > 0 ? 2u : 0u) << height;
        for (const Glitch& g : found) {
            EXPECT_LE(g.First, at) << height;
            EXPECT_GE(g.Last, at + length - 1) << height;
        }
    }
}

// A click on both channels 100 samples before a snare struck on the right
// alone: the right channel's share is far stronger than the music could
// make it, but the snare's errors around it hide it and an onset follows.
// Where the left channel's share is kept, the pair is one click on both;
// the right channel's share alone, or the snare alone, is no click.
TEST(ModelDetect, AStrongClickHiddenByASoundStruckOnOneChannelIsAClickWithItsPartner) {
    const int n = 44100, snare = 20000, at = snare - 100, length = 4;
    std::mt19937 random(5);
    std::normal_distribution<double> hiss(0.0, 300.0), rattle(0.0, 1.0);
    std::vector<double> x[2] = {std::vector<double>(n), std::vector<double>(n)};
    for (int i = 0; i < n; ++i) {
        const double struck = i >= snare ? 3000 * std::exp(-(i - snare) / 2000.0) * rattle(random) : 0;
        x[0][i] = Tones(i, 0.5) + hiss(random);
        x[1][i] = Tones(i, 0.5) + hiss(random) + struck;
    }
    DeclickParams p = RecordsPreset();
    // The click's height on the left and on the right, and the clicks found.
    const struct {
        double Left, Right;
        size_t Found;
    } cases[] = {{0, 0, 0}, {0, 10000, 0}, {4500, 0, 1}, {4500, 10000, 2}, {6000, 10000, 2}};
    for (const auto& c : cases) {
        std::vector<int16_t> b(2 * n, 0);
        for (int i = 0; i < n; ++i)
            for (int ch = 0; ch < 2; ++ch) {
                const int k = i - at;
                const double height = ch == 0 ? c.Left : c.Right;
                const double added = k >= 0 && k < length ? (k % 2 ? -height : height) : 0;
                b[2 * i + ch] = static_cast<int16_t>(std::clamp(x[ch][i] + added, -32768.0, 32767.0));
            }
        std::vector<Glitch> found;
        FindModelClicks(p, b.data(), 0, n - 1, 0, n - 1, found);
        ASSERT_EQ(found.size(), c.Found) << c.Left << " and " << c.Right;
        for (const Glitch& g : found) {
            EXPECT_LE(g.First, at) << c.Left << " and " << c.Right;
            EXPECT_GE(g.Last, at + length - 1) << c.Left << " and " << c.Right;
        }
    }
}

// A rounded pop many times the music's height, in dense music (two tones and
// loud hiss): so loud a pop draws its block's model towards itself, which
// then predicts it nearly as well as the music; judged by the block's model
// fitted without it, it is found on both channels, over its extent. So it is
// where it drives louder music into full scale (its middle cut off there),
// also beside a crest of the music cut off there, while the music played so
// loud that its own crests are cut off, or such a crest alone, gives nothing.
TEST(ModelDetect, ALoudPopThatTheBlocksModelLearntIsFoundAsASpan) {
    const int n = 44100, at = 20000;
    DeclickParams p = RecordsPreset();
    // A rounded rise of the given width and height from sample start on, at i.
    const auto rounded = [](int i, int start, int width, double height) {
        return i >= start && i < start + width
                   ? height * std::sin(std::numbers::pi * (i - start + 0.5) / width)
                   : 0.0;
    };
    const struct {
        int Width;
        double Height, Loudness;         // the music's, in times the quietest
        int CrestAt = 0, CrestWidth = 0; // a swell of the music from at + CrestAt
        double Crest = 0;
    } pops[] = {{8, 0, 1},
                {8, 16000, 1},
                {10, 16000, 1},
                {10, 18000, 1},
                {8, -34000, 1.5},
                {10, -36000, 1.5},
                {12, -33000, 1.2},
                {10, -36000, 1.8},
                {8, 0, 6},
                {8, 0, 10},
                {8, -34000, 1.5, 120, 24, -34000},
                {8, -34000, 1.5, 140, 24, 34000},
                {8, 0, 1.5, 120, 24, -34000},
                {8, 0, 1.5, 140, 24, 34000}};
    for (const auto& pop : pops) {
        std::mt19937 random(5);
        std::normal_distribution<double> hiss(0.0, 1000.0);
        std::vector<int16_t> b(2 * n, 0);
        int railed = 0;
        for (int i = 0; i < n; ++i)
            for (int c = 0; c < 2; ++c) {
                const double music = pop.Loudness * (Tones(i, 0.5) + hiss(random)) +
                                     rounded(i, at + pop.CrestAt, pop.CrestWidth, pop.Crest);
                const double v = std::clamp(music + rounded(i, at, pop.Width, pop.Height), -32768.0, 32767.0);
                railed += v == -32768 || v == 32767;
                b[2 * i + c] = static_cast<int16_t>(v);
            }
        const std::string name = std::to_string(pop.Width) + " samples of " + std::to_string(pop.Height) +
                                 " in music " + std::to_string(pop.Loudness) + " times as loud, a crest of " +
                                 std::to_string(pop.Crest) + " beside it";
        EXPECT_EQ(railed > 0, pop.Loudness > 1) << name;
        std::vector<Glitch> found;
        FindModelClicks(p, b.data(), 0, n - 1, 0, n - 1, found);
        ASSERT_EQ(found.size(), pop.Height != 0 ? 2u : 0u) << name;
        for (const Glitch& g : found) {
            EXPECT_LE(g.First, at) << name;
            EXPECT_GE(g.Last, at + pop.Width - 1) << name;
        }
    }
}

// Stereo music: two tones and a noise shared by the channels, the right
// channel carrying them at `gain` (negative: out of phase), each channel with
// its own hiss of the given size besides, and clicks added to each channel.
struct StereoClick {
    int At, Channel;
    std::vector<double> Added;
};
std::vector<int16_t> StereoMusic(int n, double gain, double hiss, const std::vector<StereoClick>& clicks) {
    std::mt19937 random(11);
    std::normal_distribution<double> noise(0.0, 1.0);
    std::vector<double> x[2] = {std::vector<double>(n), std::vector<double>(n)};
    for (int i = 0; i < n; ++i) {
        const double shared = Tones(i, 1) + 20 * noise(random);
        x[0][i] = shared + hiss * noise(random);
        x[1][i] = gain * shared + hiss * noise(random);
    }
    for (const StereoClick& c : clicks)
        for (size_t k = 0; k < c.Added.size(); ++k) x[c.Channel][c.At + k] += c.Added[k];
    std::vector<int16_t> b(2 * n);
    for (int i = 0; i < 2 * n; ++i)
        b[i] = static_cast<int16_t>(std::clamp(std::lround(x[i % 2][i / 2]), -32768L, 32767L));
    return b;
}

// Clicks far too small for either channel's model alone are found where the
// two channels' music is much the same and the damage is not (on one channel,
// or of other heights on the two); music shared in any proportion, or on one
// channel alone, gives nothing, and what one channel finds alone is found as
// before, but for a sound both channels carry that is music on one of them.
TEST(ModelDetect, TheTwoChannelsTogetherFindDamageTheMusicOfTheOtherDoesNotExplain) {
    const std::vector<double> spike = {200, 185, 170, 155};
    const auto scaled = [&](double by) {
        std::vector<double> v = spike;
        for (double& x : v) x *= by;
        return v;
    };
    // A drum both channels carry: on the right the rattle of its skin, a
    // noise burst dying away over 7 ms, on the left only the ring of its rim,
    // a 5 kHz tick dying away within a few samples, which the left channel's
    // model alone takes for a click; and a genuine click at the rattle.
    std::mt19937 random(5);
    std::normal_distribution<double> noise(0.0, 1.0);
    const std::vector<double> rattle =
        Shaped(6000, [&](int k) { return 600 * std::exp(-k / 300.0) * noise(random); });
    const std::vector<double> rim = Shaped(60, [](int k) {
        return 1000 * std::exp(-k / 8.0) * std::sin(2 * std::numbers::pi * 5000.0 * k / 44100);
    });
    struct Case {
        const char* Name;
        double Gain, Hiss;
        std::vector<StereoClick> Clicks;
        std::vector<int> Found; // the channels each click is found on, as a bit set
        std::vector<int> Alone; // those of each when each channel is searched alone
    };
    const std::vector<Case> cases = {
        {"much the same music, clean", 0.9, 3, {}, {}, {}},
        {"panned music, clean", 0.3, 0, {}, {}, {}},
        {"out of phase music, clean", -0.8, 3, {}, {}, {}},
        {"music on one channel, clean", 0, 0, {}, {}, {}},
        {"small clicks on one channel of much the same music",
         0.9,
         3,
         {{6000, 0, spike}, {20000, 1, scaled(0.9)}, {34000, 0, scaled(-1)}},
         {1, 2, 1},
         {0, 0, 0}},
        {"small clicks on both channels, of other heights",
         0.9,
         3,
         {{8000, 0, spike}, {8000, 1, scaled(-0.8)}, {30000, 0, scaled(-1.2)}, {30000, 1, scaled(0.9)}},
         {3, 3},
         {0, 0}},
        {"a drum both channels carry, and its rim's tick alone",
         0.9,
         3,
         {{10000, 0, rim}, {10000, 1, rattle}, {20000, 0, {6000}}, {20000, 1, rattle}, {30000, 0, rim}},
         {0, 1, 1},
         {1, 1, 1}},
        {"large clicks where the music is on one channel",
         0,
         0,
         {{6000, 0, scaled(4)}, {20000, 0, scaled(-5)}},
         {1, 1},
         {1, 1}},
    };
    DeclickParams p = RecordsPreset();
    const int n = 44100;
    for (const Case& c : cases) {
        const std::vector<int16_t> b = StereoMusic(n, c.Gain, c.Hiss, c.Clicks);
        // The channels found at each click's place, searching both or one at a time.
        const auto channelsAt = [&](const std::vector<Glitch>& found) {
            std::vector<int> at;
            for (const StereoClick& click : c.Clicks) {
                if (!at.empty() && &click != &c.Clicks.front() && (&click - 1)->At + 2 >= click.At) continue;
                int bits = 0;
                for (const Glitch& g : found)
                    if (g.First <= click.At && g.Last >= click.At) bits |= 1 << g.Channel;
                at.push_back(bits);
            }
            return at;
        };
        std::vector<Glitch> found, alone;
        FindModelClicks(p, b.data(), 0, n - 1, 0, n - 1, found);
        for (const bool left : {true, false}) {
            DeclickParams one = p;
            (left ? one.ProcessRight : one.ProcessLeft) = false;
            FindModelClicks(one, b.data(), 0, n - 1, 0, n - 1, alone);
        }
        EXPECT_EQ(channelsAt(found), c.Found) << c.Name;
        EXPECT_EQ(channelsAt(alone), c.Alone) << c.Name;
        // Nothing away from the clicks.
        EXPECT_EQ(std::count_if(found.begin(), found.end(),
                                [&](const Glitch& g) {
                                    return std::none_of(c.Clicks.begin(), c.Clicks.end(),
                                                        [&](const StereoClick& k) {
                                                            return g.First <= k.At && g.Last >= k.At;
                                                        });
                                }),
                  0)
            << c.Name;
    }
}

// A long scratch in loud, dense music (a resonance driven by noise over two
// tones, as a string section or a distorted guitar): the block model learns
// so much of the burst that it explains it as music, while the music's model
// without it finds it plain damage. Found on both channels, nothing else.
TEST(ModelDetect, ALongScratchInDenseLoudMusicIsFoundOnBothChannels) {
    const int n = 44100, at = 22000, length = 96;
    DeclickParams p = RecordsPreset();
    struct Case {
        unsigned Seed;
        double Height; // of the scratch on the left channel; the right has 0.7 of it
    };
    for (const Case& c :
         {Case{3, 0}, Case{4, 0}, Case{3, 8000}, Case{3, 12000}, Case{4, 8000}, Case{4, 12000}}) {
        std::mt19937 random(c.Seed);
        std::normal_distribution<double> noise(0.0, 1.0);
        const double radius = 0.99, w = 2 * std::numbers::pi * 700 / 44100;
        double y1[2] = {0, 0}, y2[2] = {0, 0}; // each channel's resonance
        std::vector<int16_t> b(2 * n);
        for (int i = 0; i < n; ++i) {
            for (int ch = 0; ch < 2; ++ch) {
                const double y = 2 * radius * std::cos(w) * y1[ch] - radius * radius * y2[ch] + noise(random);
                y2[ch] = y1[ch], y1[ch] = y;
            }
            const double scratch = noise(random), k = i - at;
            for (int ch = 0; ch < 2; ++ch) {
                double v = 3000 * std::sqrt(1 - radius * radius) * y1[ch] + Tones(i, 0.5);
                if (k >= 0 && k < length)
                    v += (ch == 0 ? 1 : 0.7) * c.Height * std::sin(std::numbers::pi * (k + 0.5) / length) *
                         scratch;
                b[2 * i + ch] = static_cast<int16_t>(std::clamp(v, -32768.0, 32767.0));
            }
        }
        std::vector<Glitch> found;
        FindModelClicks(p, b.data(), 0, n - 1, 0, n - 1, found);
        int channels = 0;
        for (const Glitch& g : found) {
            EXPECT_TRUE(g.First <= at + length - 1 && g.Last >= at)
                << c.Seed << " " << c.Height << " " << g.First;
            channels |= 1 << g.Channel;
        }
        EXPECT_EQ(channels, c.Height > 0 ? 3 : 0) << c.Seed << " " << c.Height;
    }
}

// Distorted rock: a chord of three voices (twelve harmonics each, a fifth
// and an octave apart) driven into a tanh saturation, each channel's a
// little detuned, over noise drums struck every eighth of a second and a
// little hiss; with a rounded pop of the given width and height from at, the
// right channel's 0.8 of the left's.
std::vector<int16_t> DistortedRock(int n, int at, int width, double height) {
    std::mt19937 random(1);
    std::normal_distribution<double> noise(0.0, 1.0);
    std::vector<int16_t> b(2 * n);
    for (int i = 0; i < n; ++i) {
        const double drum = 7000 * std::exp(-(i % 5512) / 700.0) * noise(random);
        for (int ch = 0; ch < 2; ++ch) {
            double chord = 0;
            for (const double f : {82.4, 123.5, 164.8})
                for (int h = 1; h <= 12; ++h)
                    chord +=
                        std::sin(2 * std::numbers::pi * h * f * (1 + 0.003 * ch) * i / 44100 + 0.3 * ch) / h;
            double v = 11000 * std::tanh(0.8 * chord) + drum + 200 * noise(random);
            if (const int k = i - at; k >= 0 && k < width)
                v += (ch == 0 ? 1 : 0.8) * height * std::sin(std::numbers::pi * (k + 0.5) / width);
            b[2 * i + ch] = static_cast<int16_t>(std::clamp(v, -32768.0, 32767.0));
        }
    }
    return b;
}

// A pop twice the height of dense, distorted music, plainly heard: its fall
// in error stands out of the falls of the music's spans around it less than
// a quiet passage's click would, but it towers over the music, and so is
// found on both channels, over its extent; the music alone gives nothing.
TEST(ModelDetect, APopToweringOverDenseDistortedMusicIsFound) {
    const int n = 44100, at = 30000;
    DeclickParams p = RecordsPreset();
    const struct {
        int Width;
        double Height;
    } pops[] = {{11, 0}, {11, 20000}, {15, 25000}};
    for (const auto& pop : pops) {
        const std::vector<int16_t> b = DistortedRock(n, at, pop.Width, pop.Height);
        std::vector<Glitch> found;
        FindModelClicks(p, b.data(), 0, n - 1, 0, n - 1, found);
        ASSERT_EQ(found.size(), pop.Height != 0 ? 2u : 0u) << pop.Width << " samples of " << pop.Height;
        for (const Glitch& g : found) {
            EXPECT_LE(g.First, at) << pop.Width << " samples of " << pop.Height;
            EXPECT_GE(g.Last, at + pop.Width - 1) << pop.Width << " samples of " << pop.Height;
        }
    }
}

// A loud pop over tones and hiss, weaker on the right channel: so much of
// its block's error lies in it that the block's model, fitted to it, is
// whitened, and the errors of the music around it rise until the pop no
// longer stands out of them. Judged by the model fitted without it, it is
// found on both channels, and nothing else is.
TEST(ModelDetect, ALoudPopThatSkewsItsBlocksModelIsFoundOnBothChannels) {
    const int n = 44100, at = 22000;
    DeclickParams p = RecordsPreset();
    struct Case {
        unsigned Seed;
        int Length;
        double Height; // on the left channel; the right has 0.7 of it
    };
    for (const Case& c : {Case{4, 3, 8000}, Case{4, 6, 16000}, Case{4, 10, 16000}, Case{5, 10, 16000}}) {
        std::mt19937 random(c.Seed);
        std::normal_distribution<double> hiss(0.0, 200.0);
        std::vector<int16_t> b(2 * n);
        for (int i = 0; i < n; ++i)
            for (int ch = 0; ch < 2; ++ch) {
                double v = Tones(i + 300 * ch, 0.8) + hiss(random);
                if (const int k = i - at; k >= 0 && k < c.Length)
                    v += (ch == 0 ? 1 : 0.7) * c.Height * std::sin(std::numbers::pi * (k + 0.5) / c.Length);
                b[2 * i + ch] = static_cast<int16_t>(std::clamp(v, -32768.0, 32767.0));
            }
        std::vector<Glitch> found;
        FindModelClicks(p, b.data(), 0, n - 1, 0, n - 1, found);
        int channels = 0;
        for (const Glitch& g : found) {
            EXPECT_TRUE(g.First <= at && g.Last >= at + c.Length - 1) << c.Seed << " " << c.Length;
            channels |= 1 << g.Channel;
        }
        EXPECT_EQ(channels, 3) << c.Seed << " " << c.Length;
    }
}

// The worst error of a channel against the undamaged music around each click.
double WorstError(const std::function<int(int)>& read, const std::vector<int>& music) {
    double worst = 0;
    for (const Damage& d : Damages())
        for (int i = d.At - 20; i <= d.Last() + 20; ++i)
            worst = std::max(worst, std::abs(double(read(i) - music[i])));
    return worst;
}

class ModelSearchTest : public DeclickTest {
protected:
    void OpenDamaged(int n) {
        buffer = DamagedBuffer(n);
        Open(
            n, [&](int i) { return buffer[2 * i]; }, [&](int i) { return buffer[2 * i + 1]; });
        params = ModelParams();
    }
    std::vector<int16_t> buffer;
    std::unique_ptr<GlitchList> clicks;
};

TEST_F(ModelSearchTest, FindAllClicksListsThemAndRemoveAllClicksRebuildsThemByTheCurveChosen) {
    OpenDamaged(33000);
    EXPECT_EQ(FindClicks(wave, params, clicks, true, false), 7);
    ASSERT_EQ(clicks->Count(), 7);
    for (const Glitch& g : clicks->Items) EXPECT_TRUE(g.HasExtent());
    const std::vector<int> left = Music(33000, 1);
    const auto readLeft = [&](int i) { return Read(i, 0); };
    // The AR curve comes close to the music; the straight line does not.
    for (const bool ar : {true, false}) {
        params.UseAR = ar;
        params.UseBezier = false;
        EXPECT_EQ(RemoveAllClicks(wave, params, *clicks), 7);
        EXPECT_EQ(WorstError(readLeft, left) < 400, ar);
        wave.Undo();
    }
}

TEST_F(ModelSearchTest, ClicksAtSegmentEdgesAreFoundOnceAndRepairedInPlace) {
    // Segments report 65536 samples each: plant the damage across the first edge.
    const int n = 3 * 65536;
    buffer = DamagedBuffer(n);
    const std::vector<int> left = Music(n, 1);
    for (int i = 65530; i < 65540; ++i)
        buffer[2 * i] = static_cast<int16_t>(left[i] + (i % 2 ? 5000 : -5000));
    Open(
        n, [&](int i) { return buffer[2 * i]; }, [&](int i) { return buffer[2 * i + 1]; });
    params = ModelParams();
    EXPECT_EQ(FindClicks(wave, params, clicks, true, false), 8);
    EXPECT_EQ(std::count_if(clicks->Items.begin(), clicks->Items.end(),
                            [](const Glitch& g) { return g.First <= 65530 && g.Last >= 65539; }),
              1);
    params.UseAR = true;
    EXPECT_EQ(FindClicks(wave, params, clicks, true, true), 8);
    EXPECT_TRUE(clicks->Empty());
    WaveFile reopened;
    ASSERT_TRUE(reopened.Open(path, false, 0));
    const auto readBack = [&](int i) {
        int16_t l, r;
        reopened.ReadSample(nullptr, i, FileOnly, l, r);
        return static_cast<int>(l);
    };
    EXPECT_LT(WorstError(readBack, left), 400);
    for (int i = 65520; i < 65550; ++i) EXPECT_LT(std::abs(readBack(i) - left[i]), 400) << i;
}

} // namespace
} // namespace vornel::test
