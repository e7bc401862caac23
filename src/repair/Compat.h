#pragma once
// Patching damage from elsewhere in the recording: the search for a block
// whose two end samples match the selection's, copies of a block or of one
// channel as edit overlays, and the Bezier smoothing of a copy's two joins.
#include <cstdint>
#include <string>

namespace vornel {

class WaveFile;

// The compatible-block search settings the main window keeps (the time limit
// is the program-wide CompatSearchRange); they start from these values.
struct CompatParams {
    int16_t CompatRelSize = 50;  // tolerance in percent for the end-sample comparison
    bool CompatForwards = false; // search later in the file, else earlier
};

// The first candidate and the bounds of a search from the current selection:
// a repeated search continues from the block found last.
struct CompatSearch {
    int64_t First = 0, Lo = 0, Hi = -1;
};
CompatSearch CompatSearchBounds(const WaveFile& wave, const CompatParams& p, int32_t range);

// Steps away from the selection one sample at a time and stops at the first
// block of the selection's length whose end samples lie within CompatRelSize
// percent of the selection's (a channel whose Edit item is off always
// matches). A find sets CompatStart, CompatEnd, CompatOffset and the display
// caches; nothing found (or Cancel) warns "No compatible block found" and
// keeps an earlier result. Beeps without a selection of two samples or when
// the file cannot be opened. True when a block was found.
bool FindNextCompatibleBlock(WaveFile& wave, const CompatParams& p);

// The status text shown while candidate c is tested.
std::string SearchingText(int32_t selStart, int64_t c);

// Copies samples start..end to dest.. on the chosen channels as one undo
// group: each sample becomes a two-sample line of constant value, so the
// sample after the block takes the last source value. The source is read in
// full first (samples outside the file read as silence), so a source that
// overlaps its destination is copied faithfully. With `smooth` the two joins
// are smoothed into the same group. Returns the overlays the copy added.
int32_t CopyEarlierBlock(WaveFile& wave, int32_t start, int32_t end, int32_t dest, bool left, bool right,
                         bool smooth);

// Copies one channel onto the other over start..end, in the same way; the
// smoothing touches only the channel copied to.
int32_t CopyOtherChannel(WaveFile& wave, int32_t start, int32_t end, bool fromLeft, bool smooth);

// Bezier-rebuilds the samples p - 4 .. p + 4 around p = first and p = last on
// the chosen channels. With `merge` each smoothing that records an undo group
// is folded into the group before it, the copy just made, so one Undo takes
// back the copy and both joins. Does nothing unless first < last; the
// selection is left as it was.
void SmoothCopyEdges(WaveFile& wave, int32_t first, int32_t last, bool left, bool right, bool merge);

} // namespace vornel
