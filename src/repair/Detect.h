#pragma once
// Click detection over one buffer of at most 3000 stereo samples; the buffer
// may come from the file (Find All Clicks, Find and Remove All Clicks) or be
// a playback buffer of the declick preview.
#include <cstdint>

#include "repair/Declick.h"
#include "repair/Glitch.h"

namespace vornel {

struct RebuildWork;

// The size of the buffer every scan of the document reads into.
constexpr int32_t ScanBufferSamples = 3000;

// Scans buffer (interleaved left, right), which holds samples first..last
// (last - first < 3000), window by window with the parameters p. Each click
// is added to store when it is given, and rebuilt inside buffer when repair
// is set. Returns the clicks found, less those store refused as repeats.
// Positions are tested while Prog.CancelFlag is set, unless cancellable is
// off (a search thread, which must not read the flag the window thread
// writes). The AR repairs use rebuild's storage when it is given. The caller
// has checked ScanParamsUsable(p).
int32_t ScanBuffer(const DeclickParams& p, int16_t* buffer, int32_t first, int32_t last, GlitchList* store,
                   bool repair, bool cancellable = true, RebuildWork* rebuild = nullptr);

} // namespace vornel
