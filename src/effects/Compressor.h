#pragma once
// The static compressor: every value whose magnitude lies above the
// threshold is pulled towards it by the factor, and a make-up gain brings
// full scale back to full scale. There is no attack or release: each 16-bit
// value is mapped on its own.
#include <cstdint>
#include <string>

namespace vornel {

class WaveFile;

// The compressor's settings, as the "Compression Preview" dialog moves them.
struct CompressSettings {
    double CompressThreshold = 9.0; // dB below full scale, 3.0 .. 12.0 in steps of 0.5
    double CompressFactor = 2.5;    // ratio, 1.0 .. 6.0 in steps of 0.1
    bool CompressBypass = false;    // the preview plays unprocessed
};

// The dialog's limits and steps.
constexpr double MinThreshold = 3.0, MaxThreshold = 12.0, ThresholdStep = 0.5;
constexpr double MinFactor = 1.0, MaxFactor = 6.0, FactorStep = 0.1;

// The arrows of the "Compression Preview" dialog: up raises the threshold
// (0.5 dB nearer full scale) or the factor (by 0.1), down the other way,
// each held within its limits.
void ThresholdArrow(CompressSettings& settings, bool up);
void FactorArrow(CompressSettings& settings, bool up);
// "-9.0dB" and "2.5:1", as the dialog shows them.
std::string ThresholdText(double threshold);
std::string FactorText(double factor);

// The curve of one pair of settings: T, the threshold as a 16-bit magnitude
// (6 dB per doubling from 2^15: 11585 for 9.0 dB), and G, the make-up gain.
class CompressCurve {
public:
    CompressCurve(double factor, double threshold);
    int16_t T() const { return t_; }
    double G() const { return g_; }
    int16_t operator()(int16_t v) const;

private:
    double factor_;
    int16_t t_;
    double g_;
};

// Applies the curve in place to count 16-bit values (both channels alike).
void CompressBuffer(int16_t* values, int32_t count, double factor, double threshold);

// "Compress (With Undo)" or, direct, straight into the file: the selection
// in the chunks Normalise uses, with " Compressing:", the gauge and Cancel,
// on the channels "Edit Left" and "Edit Right" allow. Nothing without a
// selection of two samples. Returns the overlays added.
int32_t Compress(WaveFile& wave, bool direct, double factor, double threshold);

} // namespace vornel
