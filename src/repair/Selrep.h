#pragma once
// Smoothing, fades and replacing from another file: the three-point moving
// average and the linear fades of the selection as edit overlays, and the
// raw copy of samples from a second WAV file straight into the open one.
#include <cstdint>

namespace vornel {

class WaveFile;

// Replaces every selected sample but the last by the mean (truncated toward
// zero) of itself and its two neighbours, with the " Smoothing:" progress
// display, as one undo group. Chunks advance by 2999 samples, so the first
// sample of each later chunk sees its left neighbour as just smoothed.
// Beeps and changes nothing when the file cannot be opened. Returns the
// overlays added.
int32_t Smooth(WaveFile& wave);

// Scales the selection, both ends included, by a straight gain line from 0
// at SelStart to 1 at SelEnd (Fade In) or from 1 to 0 (Fade Out), with the
// " Fading:" progress display, as one undo group. Returns the overlays added.
int32_t Fade(WaveFile& wave, bool fadeIn);

// Copies up to count raw samples from source, starting at its sample number
// startAt (counted from 1), over the open file's samples from SelStart, in
// pieces with the " Replacing:" progress display; Cancel keeps the pieces
// written. Fewer are copied where either file ends, none when startAt is
// below 1. Beeps when a file cannot be opened and reports a failed write.
// Returns the samples copied.
int64_t ReplaceSamples(WaveFile& wave, const WaveFile& source, int64_t startAt, int64_t count);

} // namespace vornel
