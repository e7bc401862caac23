#pragma once
// Click repair by interpolation as edit overlays: the interpolation of the
// selection along a line or a Bezier curve, silence, and the removal of
// stored clicks one at a time or all at once.
#include <cstdint>
#include <functional>

#include "repair/Declick.h"
#include "repair/Glitch.h"
#include "repair/Rebuild.h"

namespace vornel {

class Stream;
class WaveFile;

// Rebuilds the selection's inner samples on the chosen channels from its end
// samples (read through all overlays) and closes one undo group. Does
// nothing without a selection of two samples; beeps and changes nothing when
// the file cannot be opened. Returns the overlays added.
int32_t Interpolate(WaveFile& wave, bool left, bool right, bool bezier);
// The same along the given curve; the AR curve rebuilds the samples strictly
// inside the selection from a model fitted to the samples around it.
int32_t Interpolate(WaveFile& wave, bool left, bool right, RepairCurve curve);

// Makes every selected sample, both ends included, read as 0 on both
// channels, as one undo group. Returns the overlays added.
int32_t Silence(WaveFile& wave);

// Repairs click number index of clicks with one overlay on its channel (end
// values read through the newest overlay only) and returns 1 when the overlay
// was added, else 0. With no file given it opens the WAV file for this call
// and raises FileOpenError when it cannot. The repair range is clipped to the
// file; a click whose range does not reach into the file is skipped.
int16_t RemoveClick(WaveFile& wave, const DeclickParams& p, const GlitchList* clicks, int32_t index,
                    Stream* file);

// Repairs every stored click with the " Removing:" progress display, reports
// the count followed by " Clicks Removed" and records one undo group for all
// of them. Beeps and changes nothing when the file cannot be opened; Cancel
// keeps the clicks repaired so far. showCountLabel(true) shows the
// click-count label with the progress display and showCountLabel(false)
// hides it with the gauge, before the report. Returns the count.
int32_t RemoveAllClicks(WaveFile& wave, const DeclickParams& p, const GlitchList& clicks,
                        const std::function<void(bool)>& showCountLabel = {});

} // namespace vornel
