#pragma once
// Walking through the click list: showing one click, the next and previous
// click numbers, and the click number typed by the user.
#include <cstdint>
#include <optional>
#include <string>

#include "repair/Declick.h"
#include "repair/Glitch.h"

namespace vornel {

class WaveFile;

// Centres the page on the click and selects ClickDisplayWidth plus half the
// click width on each side of it, kept inside the file; forgets the found
// compatible block.
void GoToClick(WaveFile& wave, const DeclickParams& p, const Glitch& g);

// The click after current (-1 when there is none), and the click before it;
// from none (-1) they go to the first and the last click.
int32_t NextClickIndex(int32_t current, int32_t count);
int32_t PreviousClickIndex(int32_t current, int32_t count);

// The 0-based index of a typed 1-based click number, or none when the text
// is not a decimal number.
std::optional<int32_t> ParseClickNumber(const std::string& text);

} // namespace vornel
