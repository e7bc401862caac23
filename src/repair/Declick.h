#pragma once
// The declick parameters that steer click detection and repair, with their
// start-up values, and the check that a scan can run with them.
#include <cstdint>
#include <string>

namespace vornel {

enum ClickShape : int16_t { csInstantRise = 0, csSpike = 1, csStep = 2, csHill = 3, csBlip = 4, csModel = 5 };

// The working parameters of the declicker; they live as long as the program.
struct DeclickParams {
    int16_t WindowSize = 50;        // samples per detection window
    int16_t ClickWidth = 6;         // longest click; for Blip a percentage of the mean turning-point gap
    int16_t RepairWidth = 12;       // samples rebuilt around a click, half on each side
    int16_t RelAmplitude = 600;     // percent of the mean step a disturbance must reach
    int16_t RelOffset = 50;         // percent of the mean level a disturbance must reach
    int16_t ClickDisplayWidth = 30; // samples selected on each side when going to a click
    int16_t Shape = csSpike;
    bool UseBezier = true;
    bool UseAR = false;         // repairs use AR interpolation (before UseBezier)
    bool IncludeUpdates = true; // Find All Clicks reads through the edit overlays
    bool DeclickOn = true;      // the declick preview repairs what it plays
    bool DiffOnly = false;      // the declick preview plays only what the repair takes out
    bool ProcessLeft = true;
    bool ProcessRight = true;
};

// The values the Set Click Values dialog's scroll bars offer; the batch
// tool's flags and presets read from the settings file keep to them too.
struct ValueRange {
    const char* Caption;
    int16_t Min, Max;
};
constexpr ValueRange WindowSizeRange{"Search Window Size", 10, 250};
constexpr ValueRange ClickWidthRange{"Max/Rel Click Width", 1, 40};
constexpr ValueRange RepairWidthRange{"Click Repair Width", 4, 120};
constexpr ValueRange DisplayWidthRange{"Click Display Width", 1, 100};
constexpr ValueRange RelAmplitudeRange{"Relative Amplitude", 50, 2500};
constexpr ValueRange RelOffsetRange{"Relative Offset", 0, 1000};

// Empty when every value is in its range and the shape one of the six;
// otherwise what is wrong with the first value that is not, e.g.
// "Max/Rel Click Width 3000 is outside 1 to 40".
std::string OutOfRange(const DeclickParams& p);

// True when a scan can run with these parameters. The windows only advance
// when the window is longer than the click width plus three, every value
// must be in its range (beyond them the scan's sums overflow or its chunks
// stop advancing) and the shape one of the six; otherwise the user is told
// (error) and false is returned before anything is read.
bool ScanParamsUsable(const DeclickParams& p);
// The same test without telling anyone.
bool ScanParamsFit(const DeclickParams& p);

} // namespace vornel
