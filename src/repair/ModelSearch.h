#pragma once
// The model detector's search of a selection: long segments with margins,
// read in turn and searched (and repaired) on every core at once.
#include <cstdint>
#include <functional>

#include "repair/Declick.h"
#include "repair/Glitch.h"

namespace vornel {

class Stream;
class WaveFile;

// Searches wave's selection [SelStart, SelEnd] through file as FindClicks
// does with the Model shape: the clicks are appended to clicks in order of
// position, or, with repairInPlace, rebuilt and the changed samples written
// back. shown(count) is called before every batch of segments with the
// clicks so far. Returns the count, or -1 after a failed write (reported).
int32_t SearchWithModel(WaveFile& wave, const DeclickParams& p, Stream& file, GlitchList& clicks,
                        bool includeUpdates, bool repairInPlace, const std::function<void(int32_t)>& shown);

} // namespace vornel
