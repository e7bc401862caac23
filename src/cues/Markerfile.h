#pragma once
// Marker files (.mkr): headerless little-endian signed 32-bit sample indices,
// one per marker in list order; and the marker-list edits the Markers menu makes.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace vornel {

constexpr int MarkerRecordBytes = 4;

// Writes the marker file, replacing any file of that name only once the new
// one is complete (WriteWholeFile); reports the failure and returns false,
// leaving the old file as it was.
bool SaveMarkerFile(const std::string& path, const std::vector<int32_t>& markers);
// The markers of a file in its order; a trailing group of fewer than four
// bytes is ignored. Reports the failure and returns none when it cannot be opened.
std::optional<std::vector<int32_t>> ReadMarkerFile(const std::string& path);

// Removes every marker at first..last (inclusive).
void ClearMarkers(std::vector<int32_t>& markers, int32_t first, int32_t last);

} // namespace vornel
