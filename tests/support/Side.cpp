#include "support/Side.h"

#include <cmath>

namespace vornel::test {

SideSignal MakeSide(int32_t rate) {
    const double tracks[] = {8, 6, 7, 5, 9};  // seconds
    const double pauses[] = {2.5, 2, 3, 1.8}; // between them
    SideSignal side;
    uint32_t seed = 12345;
    const auto noise = [&seed](int amplitude) { // surface noise about 62 dB below full scale
        seed = seed * 1664525u + 1013904223u;
        return static_cast<int>(seed >> 16) % (2 * amplitude + 1) - amplitude;
    };
    const auto groove = [&](double seconds, bool clicks) {
        const int n = static_cast<int>(seconds * rate);
        for (int i = 0; i < n; ++i) {
            int l = noise(45), r = noise(45);
            // Clicks of half a millisecond at the thirds of the pause, longer on the left than on the right.
            if (clicks && (i % (n / 3)) < rate / 2000 && i > n / 6) {
                l = 18000;
                r = i % (n / 3) < 5 ? -15000 : r;
            }
            side.samples.push_back(static_cast<int16_t>(l));
            side.samples.push_back(static_cast<int16_t>(r));
        }
    };
    const auto music = [&](double seconds, int track) {
        const int n = static_cast<int>(seconds * rate);
        for (int i = 0; i < n; ++i) {
            const double t = double(i) / rate;
            // A quiet second in the middle of track 3 is no pause: shorter than 1.5 s.
            const double gain = track == 2 && t > 3 && t < 4 ? 0.001 : 1;
            const double v = gain * (5000 * std::sin(2 * M_PI * 220 * (track + 1) * t) +
                                     3000 * std::sin(2 * M_PI * 331 * t));
            side.samples.push_back(static_cast<int16_t>(std::lround(v) + noise(45)));
            side.samples.push_back(static_cast<int16_t>(std::lround(0.8 * v) + noise(45)));
        }
    };
    groove(1.2, false);
    for (int t = 0; t < 5; ++t) {
        if (t > 0) {
            groove(pauses[t - 1], true);
            side.trackStarts.push_back(static_cast<int32_t>(side.samples.size() / 2));
        }
        music(tracks[t], t);
    }
    groove(2, true);
    return side;
}

} // namespace vornel::test
