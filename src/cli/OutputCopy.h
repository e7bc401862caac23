#pragma once
// The copy a command works on when it writes its result to a new file OUT:
// FILE copied under a temporary name beside OUT (OUT.vornel-XXXXXX.part),
// which becomes OUT only once it is complete and on the disk. FILE is only
// read, and a failed or interrupted run leaves OUT as it was.
#include <memory>
#include <string>

#include "core/Files.h"
#include "core/Wavefl.h"

namespace vornel::cli {

// Copies the open file beside out and points wave at the copy; none (with
// the reason shown) when out is the file itself, the disk lacks the room or
// the copy cannot be made.
std::unique_ptr<TempFile> CopyBesideOutput(WaveFile& wave, const std::string& out);

// Saves wave's edits into the copy and puts it in OUT's place; the run's exit
// code. A Ctrl+C before then leaves OUT as it was, and one after it no
// longer counts, so that exit 130 always means nothing was written.
int SaveIntoOutput(WaveFile& wave, TempFile& copy);

} // namespace vornel::cli
