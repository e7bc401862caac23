// Feeds arbitrary bytes to the WAV header reader: it must never crash, hang
// or read outside the bytes, and an accepted header must describe a document
// whose samples lie inside 32-bit reach.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "core/Globals.h"
#include "core/Services.h"
#include "core/Wavefl.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace vornel;
    Prog = ProgramState{};
    MemoryStream stream(data, size);
    WaveFile w;
    const bool matchRate = size > 0 && (data[size - 1] & 1);
    if (w.ParseHeader(stream, matchRate)) {
        if (w.NumSamples < 1 || w.LastSample != w.NumSamples - 1 || w.DataOffset < 44 || w.PageLength < 1)
            std::abort();
        int16_t block[2 * 16];
        w.ReadRange(stream, true, w.LastSample - 7, w.LastSample + 8, block);
        int16_t l, r;
        w.ReadSample(&stream, w.LastSample, AllOverlays, l, r);
    }
    return 0;
}
