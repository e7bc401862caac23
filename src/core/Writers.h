#pragma once
// The WAV writers: the 44-byte header, the free-space check, the names the
// save dialogs propose, the byte copy of a whole file, the section written
// from the document with its overlays applied, and the cut of the bytes that
// follow the last whole sample.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/Files.h"
#include "core/Stream.h"

namespace vornel {

class WaveFile;

// The most bytes of samples a WAV file can hold: its RIFF length (data + 36)
// is a 32-bit field.
constexpr uint64_t MaxWavDataBytes = (0xFFFFFFFFull - 36) / 4 * 4;
// True when dataBytes of samples fit a WAV file; otherwise reports "Cannot
// write PATH: N samples are more than a WAV file holds" and returns false.
bool WavDataFits(uint64_t dataBytes, const std::string& path);

// The header of a 16-bit stereo PCM file at the current SampleRate holding
// dataBytes of samples, written at the stream's position. False, with nothing
// written, when dataBytes is over MaxWavDataBytes; false when the stream took
// fewer than all 44 bytes.
bool WriteWavHeader(Stream& stream, uint64_t dataBytes);
// Writes n zero bytes at the stream's position in blocks; false on a short write.
bool WriteZeros(Stream& stream, uint64_t n);

// True when the file system holding path (a file or a name still to be made)
// has room for bytes more; false when it cannot be asked. A bare name is
// looked for in the current folder.
bool HasFreeSpace(const std::string& path, uint64_t bytes);
// The mount point of the file system holding path, which messages name as its disk.
std::string DriveOf(const std::string& path);
// HasFreeSpace, reporting "Not enough free space on disk ..." when there is no
// room and "Folder F does not exist" when the folder is missing.
bool EnsureFreeSpace(const std::string& path, uint64_t bytes);

// The path with "1", "2", ... put before its extension: the first such name
// that does not exist (side1.wav gives side11.wav, then side12.wav).
std::string NextFreeName(const std::string& path);
// Copies the whole of in to out from their starts with the progress caption
// given. False when cancelled, or after the error writeFailure or "Failed to
// read file " + inName.
bool CopyStream(Stream& in, const std::string& inName, Stream& out, const std::string& writeFailure,
                const std::string& caption);

// Copies source byte for byte to destination (replacing it when complete and
// on the disk) with the progress caption given. A copy that fails or is
// cancelled leaves the destination as it was.
bool CopyWholeFile(const std::string& source, const std::string& destination, const std::string& caption);

// Writes a new WAV file holding the document's samples first..last as they
// read with every overlay applied, followed by padding zero samples. A write
// that fails or is cancelled leaves any file of that name as it was.
bool WriteSection(const WaveFile& wave, const std::string& path, int32_t first, int32_t padding,
                  int32_t last);

// The bytes a WAV file holds after its last whole sample, by its RIFF length.
struct SpuriousBytes {
    uint32_t Expected = 0;      // the RIFF length of the file ending after its last whole sample
    uint32_t Count = 0;         // stored RIFF length minus Expected
    std::vector<uint8_t> First; // the first of them, at most 255
};
// Nothing when the stored RIFF length is no longer than Expected; raises
// FileOpenError when the file cannot be read.
std::optional<SpuriousBytes> FindSpuriousBytes(const WaveFile& wave);
// Cuts the file after its last whole sample and stores the RIFF length to
// match; a data length with bytes beyond the last whole sample is stored as
// the whole samples it holds. False when the file cannot be changed.
bool RemoveSpuriousBytes(WaveFile& wave, const SpuriousBytes& extra);

} // namespace vornel
