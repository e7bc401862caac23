#pragma once
// The program-wide settings of VORNEL.DAT held in memory, with their defaults.
// Every layer reads them by key name; the settings store reads and writes them.
#include <array>
#include <cstdint>
#include <string>

namespace vornel {

// Colours are 24-bit RGB packed as 0x00BBGGRR.
enum ColourIndex {
    ColMainBack,
    ColRedrawBack,
    ColAxes,
    ColNormal,
    ColRedraw,
    ColClick,
    ColCue,
    ColMarker,
    ColCompat,
    ColOverlay,
    ColDeletion,
    ColInsertion,
    ColStartSel,
    ColEndSel,
    ColourCount
};

// Every setting by its key, with its default.
struct Settings {
    // [Options], in the order they are written.
    std::string wavdir;
    std::string tmpdir;
    int redrawcursor = 0;
    int pagedisplay = 0;
    bool openselect = false;
    bool clearmarkers = false;
    bool monoplayback = false;
    bool playendreset = false;
    bool playendrelease = true;
    bool playendwait = true;
    bool playstopreset = true;
    bool playstoprelease = true;
    bool playstopwait = true;
    bool showbuttonbar = true;
    bool vscaleadjusters = true;
    bool timescroller = false;
    int32_t detailscale = 0;
    double pageoverlap = 1.0;
    int fragment = 16;
    int zoomcenter = 0;
    int initialdisplay = 0;
    int beforeplay = 5;
    int afterplay = 5;
    int32_t markeroffset = 300;
    int32_t recordrate = 0;
    int32_t recdevno = 0;
    int32_t playdevno = 0;
    int32_t recplaybuffs = 4;
    int32_t recplaybps = 10;
    int32_t safetymargin = 200;
    // The sound back-end: "portaudio" (the sound cards), "null" (none) or
    // "file:OUT.wav[;in=IN.wav][;fast]" (a WAV file stands in for the card).
    std::string audio = "portaudio";
    bool showpeaks = true; // View | Show Peaks: the lanes show each column's lowest and highest value

    // [Colours]
    std::array<uint32_t, ColourCount> colours = DefaultColours();

    static constexpr std::array<uint32_t, ColourCount> DefaultColours() {
        return {16777215, 65535, 0, 0, 255, 32768, 128, 65280, 65280, 16711680, 255, 16711935, 16711680, 255};
    }
};

// The one set of settings of this process.
extern Settings Config;

} // namespace vornel
