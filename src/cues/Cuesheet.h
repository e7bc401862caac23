#pragma once
// CDRWin cue sheets: times as mm:ss:ff, the text of a sheet for a WAV file
// and its cues, writing it as a new sheet or appending it as a further file
// section, the last track number of a sheet, and reading a sheet's cue
// points into the document.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/Wavefl.h"

namespace vornel {

// A sample position as a sheet time: minutes, seconds and the CD frame that holds it.
std::string SheetTime(int32_t p);
// A sheet time mm:ss:ff as a sample position; none when the text is no such time.
std::optional<int32_t> ParseSheetTime(const std::string& text);

// A track as a sheet lists it: its number and the position of its first index.
struct SheetTrack {
    int Number = 1;
    int32_t Start = 0;
};

// The lines of a sheet (or of an appended section, numbered on from
// firstTrack) for the WAV file at wavPath, each ended by CR LF.
struct SheetText {
    std::string Text;
    std::vector<SheetTrack> Tracks;
};
SheetText CueSheetText(const std::string& wavPath, const std::vector<Cue>& cues, int firstTrack, bool append);

// Writes the sheet for the WAV file at wavPath with its cues; appending adds
// a file section numbered on from the sheet's last track. The WAV file is
// named by its full path. Reports a failure, leaves the sheet as it was and
// returns none.
std::optional<std::vector<SheetTrack>> WriteCueSheet(const std::string& sheet, const std::string& wavPath,
                                                     const std::vector<Cue>& cues, bool append);

// The number of the sheet's last TRACK statement; 1 when it has none. A
// TRACK without a number counts as the one before it plus 1.
int FindLastTrackNumber(const std::string& path);

// Reads the sheet's cue points into the document: a FILE statement empties
// the cue list, after asking once when it names another WAV file, and its
// section's first TRACK and INDEX are the start of that file. Cues beyond the
// end of the file are dropped. False when the sheet cannot be opened
// (reported) or the user stopped at the question.
bool ReadCueSheetFile(const std::string& path, WaveFile& wave);

} // namespace vornel
