#pragma once
// The search of the document's selection for clicks: quarter-second segments,
// each read in overlapping chunks of the scan buffer's size and scanned.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "repair/Declick.h"
#include "repair/Glitch.h"

namespace vornel {

class WaveFile;

// Scans the selection [SelStart, SelEnd] of wave with the parameters p,
// reading through the overlays when includeUpdates is set. Without
// repairInPlace it replaces clicks by a new list of what it finds and returns
// its length; with repairInPlace it rebuilds every click and writes the
// samples it changed straight back into the file (never past the samples the
// file holds), leaves clicks as a new empty list and returns the number
// repaired, or -1 after "Failed to write to " + path when a write failed or
// "Failed to open file PATH for reading and writing" when it cannot be written.
// countText receives the "#Clicks Found: " text before every segment and at
// the end. Without a selection of two samples, with unusable parameters, or
// when the file cannot be opened for a search (a beep) it returns 0; clicks
// stays as it was then and when the file cannot be written.
//
// Without repairInPlace the segments are searched on `threads` threads (0:
// one per core) and their clicks listed in segment order, so the list is the
// one a single thread makes; Cancel is seen between segments. Repairing in
// place always runs on one thread, since each segment reads what the last
// one wrote.
int32_t FindClicks(WaveFile& wave, const DeclickParams& p, std::unique_ptr<GlitchList>& clicks,
                   bool includeUpdates, bool repairInPlace,
                   const std::function<void(const std::string&)>& countText = {}, int threads = 0);

} // namespace vornel
