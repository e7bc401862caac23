#include "effects/Compressor.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "core/Globals.h"
#include "core/Rounding.h"
#include "core/Services.h"
#include "core/Wavefl.h"
#include "effects/Chunks.h"
#include "effects/Decimal.h"

namespace vornel {

CompressCurve::CompressCurve(double factor, double threshold)
    : factor_(factor), t_(static_cast<int16_t>(std::nearbyint(std::pow(2.0, (90.0 - threshold) / 6.0)))),
      g_(32767.0 / (t_ + (32767.0 - t_) / factor)) {}

// -32768 has the magnitude 32768 and so comes out as -32767.
int16_t CompressCurve::operator()(int16_t v) const {
    double x = std::abs(static_cast<double>(v));
    if (x > t_) x = t_ + (x - t_) / factor_;
    x *= g_;
    if (x > 32767.0) x = 32767.0;
    return static_cast<int16_t>(RoundHalfEven(v >= 0 ? x : -x));
}

void ThresholdArrow(CompressSettings& settings, bool up) {
    settings.CompressThreshold = std::clamp(
        settings.CompressThreshold + (up ? -ThresholdStep : ThresholdStep), MinThreshold, MaxThreshold);
}

void FactorArrow(CompressSettings& settings, bool up) {
    settings.CompressFactor =
        std::clamp(settings.CompressFactor + (up ? FactorStep : -FactorStep), MinFactor, MaxFactor);
}

std::string ThresholdText(double threshold) {
    return "-" + OneDecimal(threshold) + "dB";
}

std::string FactorText(double factor) {
    return OneDecimal(factor) + ":1";
}

void CompressBuffer(int16_t* values, int32_t count, double factor, double threshold) {
    const CompressCurve curve(factor, threshold);
    for (int32_t i = 0; i < count; ++i) values[i] = curve(values[i]);
}

int32_t Compress(WaveFile& wave, bool direct, double factor, double threshold) {
    if (wave.SelStart < 0 || wave.SelStart >= wave.SelEnd) return 0;
    // The settings hold for the whole run, so the curve is worked out once for
    // every 16-bit value and each sample is looked up.
    const CompressCurve curve(factor, threshold);
    std::vector<int16_t> mapped(65536);
    for (int32_t v = -32768; v <= 32767; ++v) mapped[v + 32768] = curve(static_cast<int16_t>(v));
    Progress progress(" Compressing:");
    const bool store[2] = {Prog.EditLeft, Prog.EditRight}; // read here, as the chunks run on other threads
    return ApplyEffect(
        wave, direct, progress,
        [&](int16_t* samples, int32_t count) { MapSamples(samples, count, mapped, store); },
        Runs::Independent);
}

} // namespace vornel
