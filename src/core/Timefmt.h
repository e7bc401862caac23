#pragma once
// Time texts: a sample index as minutes, seconds and thousandths (or CD
// frames when "Use Frames in Times" is on), and such a text read back.
#include <cstdint>
#include <string>

namespace vornel {

// "mm:ss.ttt", or "mm:ss.ff" in frames; minutes take as many digits as needed.
std::string FormatTime(int32_t sample);

// Reads minutes before a colon, seconds before a point and a fraction after it
// (thousandths, or frames with UseFrames); a lone number is seconds. Other
// characters are skipped, so it never fails; an empty text is 0.
int32_t ParseTime(const std::string& text);

} // namespace vornel
