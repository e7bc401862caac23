#pragma once
// Generated music-like stereo signals: notes of a few voices with harmonics,
// smooth attacks, decays and releases (no note starts or stops with a step),
// panned apart, over a little hiss.
#include <cstdint>

#include "Audio.h"

namespace vornel::quality {

Audio MakeMusic(double seconds, uint64_t seed, int rate = 44100);

} // namespace vornel::quality
