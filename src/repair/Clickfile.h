#pragma once
// Click files (.clk): headerless 6-byte records, one per click in list order:
// the position as a little-endian signed 32-bit sample index, the Upward byte
// and the Channel byte.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/Stream.h"
#include "repair/Glitch.h"

namespace vornel {

constexpr int ClickRecordBytes = 6;

// The records of the clicks in list order.
std::vector<uint8_t> ClickFileBytes(const GlitchList& clicks);
// Appends the records read from the stream's position on to clicks (Add:
// a record equal to the one before it is dropped); a trailing part record is
// ignored.
void ReadClickRecords(Stream& stream, GlitchList& clicks);

// Writes the click file, replacing any file of that name only once the new
// one is complete; reports the failure and returns false when it cannot be
// created or fully written, leaving the old file as it was.
bool SaveClickFile(const std::string& path, const GlitchList& clicks);

// Reads a click file into a new list; a record equal to the one before it is
// dropped and a trailing part record is ignored. Reports the failure and
// returns none when the file cannot be opened.
std::unique_ptr<GlitchList> ReadClickFile(const std::string& path);

} // namespace vornel
