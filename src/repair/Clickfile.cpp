/*
 * Turns a click list into six-byte records and back: the position, lowest byte first, then
 * direction and channel. There is no header or count, so saving an empty list passes zero bytes to
 * the writer, and loading reads records until the stream runs short.
 */
#include "repair/Clickfile.h"

#include <vector>

#include "core/Files.h"
#include "core/Services.h"
#include "core/Stream.h"

namespace vornel {

std::vector<uint8_t> ClickFileBytes(const GlitchList& clicks) {
    std::vector<uint8_t> bytes;
    bytes.reserve(clicks.Items.size() * ClickRecordBytes);
    for (const Glitch& g : clicks.Items) {
        const auto p = static_cast<uint32_t>(g.Position);
        for (int b = 0; b < 4; ++b) bytes.push_back(static_cast<uint8_t>(p >> (8 * b)));
        bytes.push_back(g.Upward);
        bytes.push_back(g.Channel);
    }
    return bytes;
}

void ReadClickRecords(Stream& stream, GlitchList& clicks) {
    uint8_t r[ClickRecordBytes];
    // A short read ends the loop, so an incomplete last record is dropped without an error.
    while (stream.Read(r, ClickRecordBytes) == ClickRecordBytes) {
        // The top byte is made unsigned before its shift, as 128 or more would reach an int's sign
        // bit.
        const uint32_t p = r[0] | r[1] << 8 | r[2] << 16 | static_cast<uint32_t>(r[3]) << 24;
        clicks.Add(static_cast<int32_t>(p), r[4], r[5]);
    }
}

bool SaveClickFile(const std::string& path, const GlitchList& clicks) {
    const std::vector<uint8_t> bytes = ClickFileBytes(clicks);
    return WriteWholeFile(path, bytes.data(), bytes.size());
}

std::unique_ptr<GlitchList> ReadClickFile(const std::string& path) {
    auto file = FileStream::Open(path, OpenMode::Read);
    if (!file) {
        const std::string why = OpenFailureText(path);
        ShowMessageText(why.ends_with("regular file") ? why : "Failed to open click file " + path,
                        MsgKind::Error);
        return nullptr;
    }
    // From here the result is never null: an empty file gives an empty list.
    auto clicks = std::make_unique<GlitchList>();
    ReadClickRecords(*file, *clicks);
    return clicks;
}

} // namespace vornel
