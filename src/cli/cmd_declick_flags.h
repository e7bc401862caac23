#pragma once
// What the declicking commands of vornel-cli share: the detection flags, the
// parameters they give, opening FILE with the --from/--to range selected and
// searching that range.
#include <memory>
#include <string>
#include <vector>

#include "cli/Options.h"
#include "core/Wavefl.h"
#include "repair/Declick.h"
#include "repair/Glitch.h"

namespace vornel::cli {

// --from, --to, --preset, --window-size ... --no-left, --no-right.
std::vector<Flag> DetectionFlags(std::vector<Flag> more = {});
// The help lines of those flags, and of those after --to.
extern const char* const DetectionFlagsHelp;
extern const char* const DetectionValuesHelp;

// The start-up parameters, then the preset's seven values as stored, then
// each flag given. An unknown preset or shape is a UsageError.
DeclickParams ReadDetectionParams(const Options& options);

// Opens the file named by the only positional argument and selects the
// range; false (reported) when it is not a WAV file the editor opens.
bool OpenSelected(const Options& options, WaveFile& wave);

// Find All Clicks over the selected range (a one-sample range finds none);
// none, reported, when the file cannot be opened for reading and writing.
std::unique_ptr<GlitchList> FindSelectedClicks(WaveFile& wave, const DeclickParams& p);

} // namespace vornel::cli
