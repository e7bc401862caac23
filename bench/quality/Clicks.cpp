/*
 * Damages clean audio at places it records, so that a repair can be judged against them. Planting
 * changes the samples in place and returns the clicks in order of position; the text form keeps
 * that order, which the scoring's binary searches rely on. The random choices come from one seeded
 * generator, so adding, dropping or reordering a draw changes the file a seed gives.
 */
#include "Clicks.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <numbers>
#include <stdexcept>

#include "Random.h"

namespace vornel::quality {

namespace {

// Indexed by ClickKind when writing and turned back into it by position when reading, so the order
// must follow the enum. A name may hold no space, since ReadTruth splits its fields there.
constexpr const char* kindNames[ClickKinds] = {"impulse", "spike", "step", "bump", "scratch"};
// Must be no less than the longest length Length can draw, or the room check in PlantClicks no
// longer holds.
constexpr int longestClick = 100;
constexpr int64_t clearance = 400; // samples kept free at each end of a click's stretch

int Length(ClickKind kind, Random& random) {
    switch (kind) {
    case ClickKind::Impulse:
        return 1;
    case ClickKind::Spike:
        return random.Int(2, 5);
    case ClickKind::Step:
        return random.Int(10, 40);
    case ClickKind::Bump:
        return random.Int(5, 15);
    case ClickKind::Scratch:
        return random.Int(30, 100);
    }
    return 1;
}

// The click's value at sample i of n, at most 1 in size.
double Shape(ClickKind kind, int i, int n, Random& random) {
    const double pi = std::numbers::pi;
    switch (kind) {
    case ClickKind::Impulse:
        return 1;
    case ClickKind::Spike:
        return random.Between(0.6, 1.0);
    case ClickKind::Step:
        // Jumps to 1 at the first sample, then decays to roughly exp(-4), about 0.02, at the end.
        return std::exp(-4.0 * i / n);
    case ClickKind::Bump:
        // The half-sample offset makes the arch symmetric: n = 5 gives 0.31, 0.81, 1, 0.81, 0.31.
        // It also keeps the sine above 0, which the square root for a scratch needs.
        return std::sin(pi * (i + 0.5) / n);
    case ClickKind::Scratch:
        return random.Between(-1, 1) * std::sqrt(std::sin(pi * (i + 0.5) / n));
    }
    return 0;
}

double Rms(const std::vector<int16_t>& samples) {
    double sum = 0;
    for (int16_t s : samples) sum += static_cast<double>(s) * s;
    return samples.empty() ? 0 : std::sqrt(sum / static_cast<double>(samples.size()));
}

} // namespace

const char* KindName(ClickKind kind) {
    return kindNames[static_cast<int>(kind)];
}

std::vector<PlantedClick> PlantClicks(Audio& audio, uint64_t seed, double perMinute) {
    Random random(seed);
    const int64_t count = std::llround(audio.Minutes() * perMinute);
    if (count == 0) return {};
    const int64_t stretch = audio.Frames() / count;
    // Guarantees that the random offset below is never negative and that neighbouring clicks stay
    // more than 800 samples apart. Three clicks in 2699 frames give a stretch of 899, under the
    // 900 needed, and throw.
    if (stretch < longestClick + 2 * clearance) throw std::runtime_error("too many clicks for the file");
    // Measured before the first click is added, so that planted clicks do not raise the height of
    // later ones. The floor of 300 keeps clicks from vanishing in a silent channel.
    const double rms[2] = {std::max(Rms(audio.Ch[0]), 300.0), std::max(Rms(audio.Ch[1]), 300.0)};
    std::vector<PlantedClick> clicks;
    for (int64_t k = 0; k < count; ++k) {
        PlantedClick click;
        click.Kind = static_cast<ClickKind>(k % ClickKinds);
        const int n = Length(click.Kind, random);
        click.First =
            k * stretch + clearance + static_cast<int64_t>(random.Unit() * (stretch - 2 * clearance - n));
        click.Last = click.First + n - 1;
        const bool both = (k / ClickKinds) % 2 == 0; // every other click of each kind
        // Drawn for clicks on both channels too, where it picks the channel that keeps the full
        // height.
        const int only = random.Int(0, 1);
        const double sign = random.Unit() < 0.5 ? -1 : 1;
        const double peak = random.Between(2, 8);
        for (int c = 0; c < 2; ++c) {
            click.On[c] = both || c == only;
            if (!click.On[c]) continue;
            const double height = sign * peak * rms[c] * (both && c != only ? random.Between(0.6, 1.0) : 1.0);
            for (int i = 0; i < n; ++i) {
                int16_t& s = audio.Ch[c][click.First + i];
                const double value = s + height * Shape(click.Kind, i, n, random);
                s = static_cast<int16_t>(std::clamp(std::lround(value), -32768L, 32767L));
            }
        }
        clicks.push_back(click);
    }
    return clicks;
}

void WriteTruth(const std::string& path, const std::vector<PlantedClick>& clicks) {
    std::ofstream out(path);
    for (const PlantedClick& c : clicks)
        out << c.First << ' ' << c.Last << ' ' << (c.On[0] ? "L" : "") << (c.On[1] ? "R" : "") << ' '
            << KindName(c.Kind) << '\n';
    if (!out) throw std::runtime_error("failed to write " + path);
}

std::vector<PlantedClick> ReadTruth(const std::string& path) {
    std::ifstream in(path);
    if (!in) throw std::runtime_error("cannot read " + path);
    std::vector<PlantedClick> clicks;
    PlantedClick c;
    std::string channels, kind;
    // A planted click is on at least one channel, so the third field is never empty and the fields
    // stay aligned.
    while (in >> c.First >> c.Last >> channels >> kind) {
        c.On[0] = channels.find('L') != std::string::npos;
        c.On[1] = channels.find('R') != std::string::npos;
        const auto at = std::find(std::begin(kindNames), std::end(kindNames), kind);
        if (at == std::end(kindNames)) throw std::runtime_error(path + ": no click kind '" + kind + "'");
        c.Kind = static_cast<ClickKind>(at - std::begin(kindNames));
        clicks.push_back(c);
    }
    return clicks;
}

} // namespace vornel::quality
