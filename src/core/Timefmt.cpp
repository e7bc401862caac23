#include "core/Timefmt.h"

#include <algorithm>
#include <cstdio>
#include <limits>

#include "core/Globals.h"

namespace vornel {

std::string FormatTime(int32_t sample) {
    const int32_t rate = Prog.SampleRate;
    const int32_t seconds = sample / rate;
    const int32_t fraction = (sample % rate) * (Prog.UseFrames ? 75 : 1000) / rate;
    char text[40];
    std::snprintf(text, sizeof text, Prog.UseFrames ? "%02d:%02d.%02d" : "%02d:%02d.%03d", seconds / 60,
                  seconds % 60, fraction);
    return text;
}

int32_t ParseTime(const std::string& text) {
    int64_t number = 0; // the number being read
    int digits = 0;     // its digit count
    int64_t millis = 0; // minutes and seconds read so far, in milliseconds
    bool point = false;
    constexpr int64_t cap = int64_t{1} << 40; // far beyond any file; keeps the sums exact
    for (char c : text) {
        if (c >= '0' && c <= '9') {
            if (point && digits >= 3) continue;
            if (number < cap) number = number * 10 + (c - '0');
            ++digits;
        } else if (c == ':') {
            millis = number * 60000;
            number = 0;
            digits = 0;
        } else if (c == '.') {
            millis += number * 1000;
            number = 0;
            digits = 0;
            point = true;
        }
    }
    // Thirds of a millisecond keep both frames (40 thirds) and milliseconds exact.
    int64_t thirds;
    if (number <= 0)
        thirds = 3 * millis;
    else if (!point)
        thirds = 3 * (millis + 1000 * number);
    else if (Prog.UseFrames)
        thirds = 3 * millis + 40 * number;
    else
        thirds = 3 * (millis + number * (digits == 1 ? 100 : digits == 2 ? 10 : 1));
    const int64_t samples = Prog.SampleRate == 48000 ? 48 * thirds / 3 : (44 * thirds + thirds / 10) / 3;
    return static_cast<int32_t>(std::min<int64_t>(samples, std::numeric_limits<int32_t>::max()));
}

} // namespace vornel
