/*
 * Turns a marker list into four-byte records and back. Both directions build the bytes with
 * shifts, so the file has the same layout whatever the byte order of the machine.
 */
#include "cues/Markerfile.h"

#include <algorithm>

#include "core/Files.h"
#include "core/Services.h"
#include "core/Stream.h"

namespace vornel {

bool SaveMarkerFile(const std::string& path, const std::vector<int32_t>& markers) {
    std::vector<uint8_t> bytes;
    bytes.reserve(markers.size() * MarkerRecordBytes);
    // The cast to unsigned keeps the bit pattern of a negative marker: -2 is written as FE FF FF
    // FF and reads back as -2.
    for (int32_t m : markers)
        for (int b = 0; b < MarkerRecordBytes; ++b)
            bytes.push_back(static_cast<uint8_t>(static_cast<uint32_t>(m) >> (8 * b)));
    return WriteWholeFile(path, bytes.data(), bytes.size());
}

std::optional<std::vector<int32_t>> ReadMarkerFile(const std::string& path) {
    auto file = FileStream::Open(path, OpenMode::Read);
    if (!file) {
        ShowMessageText("Failed to open file " + path, MsgKind::Error);
        return std::nullopt;
    }
    std::vector<int32_t> markers;
    uint8_t r[MarkerRecordBytes];
    // A short read ends the loop, so r is decoded only when all four bytes are fresh.
    while (file->Read(r, MarkerRecordBytes) == MarkerRecordBytes)
        markers.push_back(
            static_cast<int32_t>(r[0] | r[1] << 8 | r[2] << 16 | static_cast<uint32_t>(r[3]) << 24));
    return markers;
}

void ClearMarkers(std::vector<int32_t>& markers, int32_t first, int32_t last) {
    std::erase_if(markers, [&](int32_t m) { return first <= m && m <= last; });
}

} // namespace vornel
