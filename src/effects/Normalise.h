#pragma once
// Normalise: the selection's largest magnitude over both channels is found
// in a first pass, then one gain brings it to 32767 on the channels that may
// be edited, as overlays with undo or straight into the file.
#include <cstdint>
#include <vector>

namespace vornel {

class WaveFile;

// The largest magnitude (0 .. 32768) among count interleaved stereo samples.
int32_t ScanPeak(const int16_t* samples, int32_t count);

// Each 16-bit value multiplied by gain and rounded, halves to even.
std::vector<int16_t> ScaleTable(double gain);

enum class NormaliseResult {
    Done,
    Nothing,   // no selection of two samples, or the file could not be opened (a beep)
    Cancelled, // during the scan: nothing changed
    Silent,    // the selection is digital silence: nothing changed
};

// " Scanning:" then " Normalizing:" with the gauge and Cancel. With undo the
// overlays form one undo group; Cancel during the application keeps what
// was done. Direct needs the file opened for reading and writing.
NormaliseResult Normalise(WaveFile& wave, bool direct);

} // namespace vornel
