#pragma once
// Program-wide values that are single variables: the current sample rate and
// the steps derived from it, the shared Cancel flag, the refresh hold of a
// running macro and its dialog-cancelled flag, the time-format switch and the per-channel edit switches.
#include <cstdint>

namespace vornel {

struct ProgramState {
    int32_t SampleRate = 44100;
    int32_t SamplesPerTick = 4410;    // playback cursor step, SampleRate div 10
    int32_t CompatSearchRange = 4410; // "Time Limit for Search", SampleRate div 10
    bool CancelFlag = false;          // true while a long operation may go on
    bool RefreshHeld = false;         // a macro runs: refresh requests are only noted
    bool RefreshPending = false;
    bool DialogCancelled = false;     // a dialog's Cancel was pressed: a running macro stops
    bool UseFrames = false;           // "Use Frames in Times"
    bool EditLeft = true;             // "Edit Left": the left channel may receive overlays
    bool EditRight = true;            // "Edit Right"
    int32_t DisplayWidth = 800;       // drawing columns of the waveform display
    int32_t ScrollScale = 1;          // samples per unit of the file segment bar
    bool RedrawMode = false;          // Redraw Wave Mode is on
    bool SaveEnabled = false;         // "Save" enabled: the mark of unsaved edits

    // Adopts the rate of a file opened in ordinary mode.
    void AdoptRate(int32_t rate) {
        SampleRate = rate;
        SamplesPerTick = rate / 10;
        CompatSearchRange = rate / 10;
    }
};

extern ProgramState Prog;

} // namespace vornel
