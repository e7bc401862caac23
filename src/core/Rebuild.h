#pragma once
// Execute Deletions/Insertions: the document's samples written into a new
// file without the sections marked for deletion and with silence at the
// insertion marks, which then replaces the destination. The old file is
// never at risk: the new one is complete and on the disk before it takes the
// old one's place with one rename (or, from another file system, through a
// copy beside the old file that is renamed in turn).
#include <cstdint>
#include <string>
#include <vector>

namespace vornel {

class WaveFile;
struct Cue;

// F + "VN" + six digits for the first number from 0 on whose file does not
// exist; empty when all million names are taken.
std::string TempFileName(const std::string& folder);

// The folder of the temporary file: tmpdir when it is set, else the folder
// of the document's file.
std::string TempFolder(const WaveFile& wave, const std::string& tmpdir);

// The data bytes of the rebuilt file.
uint64_t RebuiltDataBytes(const WaveFile& wave);

// Moved marks: the markers outside deletion marks at their new places.
std::vector<int32_t> MovedMarkers(const WaveFile& wave, const std::vector<int32_t>& markers);
// The cues outside deletion marks at their new places, each rounded up to a
// whole CD frame (588 samples at 44100 Hz, 640 at 48000 Hz).
std::vector<Cue> MovedCues(const WaveFile& wave);

// Writes the rebuilt file under a temporary name in folder, with the
// progress " Writing temp file:", and puts it in place of destination.
// Reports why and returns false when it could not, or when nothing would be
// left of the samples; the destination is then as it was and no temporary
// file is left. A cancel returns false quietly.
bool RebuildFile(const WaveFile& wave, const std::string& destination, const std::string& folder);

} // namespace vornel
