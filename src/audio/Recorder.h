#pragma once
// The recording engine: a ring of input buffers that the device fills and
// hands back one by one on the user-interface thread, each handed to the
// file's writer (while recording), metered and queued again. It monitors,
// records, pauses and resumes, ends by hand, by a time limit, on a full disk,
// at the end of the input or when the device falls silent, and always leaves
// the file with a header that holds every buffer written. Markers are set by
// hand and where the signal clips. Messages that arise while a buffer is
// handled are shown once the hand-over is done, so no message box ever runs
// inside it.
#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "audio/RecordWriter.h"
#include "audio/WaveDevice.h"
#include "core/Services.h"

namespace vornel {

// `RecordState`.
enum RecordStates : int {
    RecordIdle = 0,
    RecordMonitoring = 1,
    RecordRecording = 2,
    RecordPaused = 3,
    RecordCancelled = 4
};

constexpr int MeterSegments = 14;
// A meter segment is lit when the buffer's peak is above its threshold (-42 dB ... 0 dB).
extern const int32_t MeterThresholds[MeterSegments];
extern const char* const MeterCaptions[MeterSegments];

// What the recording dialog shows of the engine, and its two switches.
class RecordingView {
public:
    virtual ~RecordingView() = default;
    virtual bool MetersOff() const { return false; }  // "Meters Off" is ticked
    virtual bool CounterOff() const { return false; } // "Counter Off" is ticked
    // The lowest `lit` segments of a channel's meter are shown, the others hidden.
    virtual void ShowMeter(int channel, int lit) {}
    virtual void ShowClipLamp(int channel, bool lit) {}
    virtual void ShowPeak(int channel, const std::string& text) {} // `peakllab`, `peakrlab`
    virtual void ShowCounter(const std::string& text) {}           // `largetimer`
    // The device is closed and the file finished: start and Stop disabled, Cancel reads "Close".
    virtual void InputStopped() {}
};

class Recorder {
public:
    // markers: the recorded markers, appended to as they are set.
    Recorder(WaveDevice& device, RecordingView& view, std::string target, std::vector<int32_t>& markers);
    ~Recorder();
    Recorder(const Recorder&) = delete;
    Recorder& operator=(const Recorder&) = delete;

    // The start button: monitoring (false when the device could not be
    // started: the engine is back at idle and nothing runs), then recording
    // with a time limit in seconds (none: "max (4GB)"; false when the file
    // could not be made), pause, resume.
    bool StartClick(std::optional<int32_t> limitSeconds = std::nullopt);
    void StopClick() { StopRequest = true; } // takes effect at the next buffer
    // Cancel or Close: ends the input (finishing the file) and returns once
    // it has stopped; called while a buffer is handled, it only asks for the end.
    void CancelClick();
    void ResetClick(); // "PEAK": both lamps off, both highest levels 0
    void DropMarker(); // Space while recording: markeroffset ms before the recorded position
    // Hands every buffer the device has returned to WaveInData; ends the
    // input when the device has been silent for longer than SilenceLimit.
    // Call it often from the user-interface thread.
    void Poll();

    // The engine's steps, by the names the dialog's unit gives them.
    bool StartInput();
    void StopInput();
    void WaveInData(); // the device handed back its oldest buffer
    void PrepareInBuffer(int32_t n);
    void AddInBuffer(int32_t n);
    void TakeInBuffer(int32_t n);
    void UpdateMeters(const int16_t* samples, int32_t count, int32_t position);
    void ClearMeters();

    // The time limit "max (4GB)" gives: the longest recording a WAV file holds.
    static int32_t MaxTimeLimit();

    int RecordState = RecordIdle;
    int32_t BufferSamples = 0;
    static constexpr int PoolSeconds = 30;  // the sound the writer keeps while the disk is slow
    static constexpr int PatchSeconds = 10; // how often the header is brought up to date while recording
    int32_t BuffersDone = 0;
    int32_t RecordStart = 0;
    int32_t PausedCount = 0;
    uint64_t DataBytes = 0; // handed to the writer; once stopped, the bytes on disk
    int32_t Position = 0;   // recorded samples after the last buffer taken
    int32_t TimeLimit = 0;  // seconds
    int32_t BufferLimit = 0;
    int32_t HighLeft = 0, HighRight = 0;
    bool InputRunning = false, StopRequest = false, TimeLimitStop = false, DiskFull = false;
    bool DeviceSilent = false; // the device handed back no buffer for SilenceLimit
    bool InputEnded = false;   // the device handed back a part-filled buffer: its input is over
    std::chrono::steady_clock::duration SilenceLimit;
    const std::string Target;

private:
    struct Slot;
    Slot& SlotOf(int32_t n) const;
    void FreeBlocks();
    void CreateFile();
    void FinishFile();
    void EndMessage();
    void Report(const std::string& text, MsgKind kind);
    void ShowError(const std::string& text);
    void ShowReports();
    void SetBufferLimit();

    WaveDevice& device_;
    RecordingView& view_;
    std::vector<int32_t>& markers_;
    int32_t buffers_ = 0;
    std::unique_ptr<Slot[]> slots_;
    bool inputOpen_ = false;
    std::unique_ptr<RecordWriter> writer_;
    struct Pending {
        std::string Text;
        MsgKind Kind;
    };
    std::vector<Pending> reports_; // held while a buffer is handled
    std::string counter_;
    bool polling_ = false;
    std::chrono::steady_clock::time_point lastBuffer_;
};

} // namespace vornel
