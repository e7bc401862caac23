/*
 * Formats with std::to_chars, which writes no terminating null, so end marks where the text stops.
 */
#include "effects/Decimal.h"

#include <charconv>

namespace vornel {

std::string OneDecimal(double value) {
    char text[32];
    const auto [end, ec] = std::to_chars(text, text + sizeof text, value, std::chars_format::fixed, 1);
    return std::string(text, ec == std::errc() ? end : text);
}

} // namespace vornel
