/*
 * Selects the samples around a click, steps through click indexes with -1 for none, and parses
 * typed click numbers.
 */
#include "repair/Goclick.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>

#include "core/Wavefl.h"

namespace vornel {

void GoToClick(WaveFile& wave, const DeclickParams& p, const Glitch& g) {
    // 64 bits keep pos - w and pos + w from overflowing before the clamps.
    const int64_t pos = g.Position;
    const int64_t w = p.ClickDisplayWidth + p.ClickWidth / 2;
    wave.PageStart = static_cast<int32_t>(std::max<int64_t>(pos - wave.PageLength / 2, 0));
    wave.SelStart = static_cast<int32_t>(std::clamp<int64_t>(pos - w, 0, wave.LastSample));
    wave.SelEnd = static_cast<int32_t>(std::clamp<int64_t>(pos + w, 0, wave.LastSample));
    wave.ClearCompatBlock();
}

int32_t NextClickIndex(int32_t current, int32_t count) {
    const int32_t next = current + 1;
    return next >= count ? -1 : next;
}

int32_t PreviousClickIndex(int32_t current, int32_t count) {
    // With none current and 5 clicks, 5 - 1 gives index 4; an empty list gives -1.
    const int32_t prev = (current == -1 ? count : current) - 1;
    return prev < 0 ? -1 : prev;
}

std::optional<int32_t> ParseClickNumber(const std::string& text) {
    const char* begin = text.c_str();
    while (*begin == ' ') ++begin;
    char* end = nullptr;
    errno = 0;
    const long long n = std::strtoll(begin, &end, 10);
    while (end && *end == ' ') ++end;
    // INT32_MIN is refused because n - 1 would not fit; text without digits leaves end at begin.
    if (end == begin || *end != '\0' || errno == ERANGE || n <= INT32_MIN || n > INT32_MAX)
        return std::nullopt;
    return static_cast<int32_t>(n - 1);
}

} // namespace vornel
