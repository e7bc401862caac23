#pragma once
// The chunk scheme Normalise, Compress and Equalise share: the selection cut
// into chunks that start 2999 samples apart, each read with the overlays
// applied, passed through the effect and laid back as two overlays with
// undo or written straight into the file.
#include <cstdint>
#include <functional>
#include <vector>

namespace vornel {

class Progress;
class WaveFile;

// Chunks start this many samples apart.
constexpr int32_t ChunkAdvance = 2999;
// The last sample of the chunk that starts at f in a selection that ends at z.
constexpr int32_t ChunkLast(int32_t f, int32_t z) {
    return static_cast<int64_t>(f) + ChunkAdvance >= z ? z : f + ChunkAdvance - 1;
}

// Chunk k covers f .. h - 1 with f = a + 2999 k and h = min(f + 2999, z); the
// last one (h = z) covers z as well. Calls step(f, last) for each in order
// after setting the gauge and letting window messages run; stops after the
// last chunk, after one during which Cancel was pressed, or after a step
// that returned false. False unless every chunk was done.
bool ForEachChunk(int32_t a, int32_t z, Progress& progress,
                  const std::function<bool(int32_t first, int32_t last)>& step);

// Changes count stereo samples in place; only the channels "Edit Left" and
// "Edit Right" allow are stored. It is given a run of whole chunks at a time
// on a worker thread, so it reads no program-wide value.
using ChunkProcess = std::function<void(int16_t* samples, int32_t count)>;

// A process that maps every 16-bit value on its own: each value of the
// channels store allows becomes table[value + 32768].
void MapSamples(int16_t* samples, int32_t count, const std::vector<int16_t>& table, const bool store[2]);

// How the runs may go through a process: one after another in order (its
// state runs on from chunk to chunk), or several at once (each sample is
// changed on its own).
enum class Runs { InOrder, Independent };

// Passes the selection through process chunk by chunk: direct, written back
// into the file; with undo, as overlays that form one undo group. A chunk
// begun after Cancel was pressed changes nothing. Beeps and changes nothing
// when the file cannot be opened (for reading and writing when direct); a
// write that fails is reported and ends the run. Returns the overlays added.
int32_t ApplyEffect(WaveFile& wave, bool direct, Progress& progress, const ChunkProcess& process,
                    Runs runs = Runs::InOrder);

} // namespace vornel
