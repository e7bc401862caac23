/*
 * Runs a recording from the user-interface thread: Poll lets the device deliver its full buffers,
 * and each arrives in WaveInData, which counts it, has TakeInBuffer write and meter it, and queues
 * it again. The start button moves RecordState on, while most endings only set StopRequest, which
 * the next buffer turns into StopInput. StopInput is the common way out: it takes the buffers
 * back, closes the device, finishes the file and reports why the input ended. Buffer numbers count
 * from 1 and tie together the ring slot, the recorded position and the time limit.
 */
#include "audio/Recorder.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <new>
#include <thread>

#include "audio/BufferScheme.h"
#include "core/Files.h"
#include "core/Globals.h"
#include "core/Services.h"
#include "core/Settings.h"
#include "core/Timefmt.h"

namespace vornel {

// Both tables run from the quietest segment up and share an index. A peak of 8192 exceeds the
// first eight thresholds, so the meter is lit up to the caption "-12".
const int32_t MeterThresholds[MeterSegments] = {255,  511,   1023,  2047,  3070,  4095,  6142,
                                                8191, 12286, 16383, 23169, 26007, 29192, 32760};
const char* const MeterCaptions[MeterSegments] = {"-42", "-36", "-30", "-24", "-21", "-18", "-15",
                                                  "-12", "-9",  "-6",  "-3",  "-2",  "-1",  "0"};

namespace {

using Clock = std::chrono::steady_clock;

std::string Code(int result) {
    return std::to_string(result);
}

// The large counter: minutes and seconds, without the fraction.
std::string CounterText(int32_t position) {
    const std::string time = FormatTime(position);
    return time.substr(0, time.find('.'));
}

// 6 dB per doubling, 0 dB at full scale.
std::string DbText(int32_t peak) {
    char text[16];
    std::snprintf(text, sizeof text, "%.1f", 6 * std::log2(double(peak)) - 90);
    return text;
}

} // namespace

void Recorder::ShowError(const std::string& text) {
    Report(text, MsgKind::Error);
}

// One buffer of the ring and its device header.
struct Recorder::Slot {
    std::unique_ptr<int16_t[]> Block;
    WaveHeader Header;
};

// The silence limit is two seconds more than the whole ring lasts: 16 buffers at 8 a second would
// give 2000 + 2000 = 4000 ms.
Recorder::Recorder(WaveDevice& device, RecordingView& view, std::string target, std::vector<int32_t>& markers)
    : SilenceLimit(std::chrono::milliseconds(2000 + 1000LL * RingBuffers() / RingBuffersPerSecond())),
      Target(std::move(target)), device_(device), view_(view), markers_(markers) {}

Recorder::~Recorder() {
    StopInput();
}

// The dividend is 2^30 - 1 stereo samples, which at 4 bytes each stay just below 4 GB. At 44100
// samples a second the limit is 24347 s.
int32_t Recorder::MaxTimeLimit() {
    return 1073741823 / Prog.SampleRate;
}

// With 8 buffers, numbers 1 to 7 use slots 1 to 7, number 8 uses slot 0 and number 9 slot 1 again.
Recorder::Slot& Recorder::SlotOf(int32_t n) const {
    return slots_[n % buffers_];
}

bool Recorder::StartClick(std::optional<int32_t> limitSeconds) {
    // Once the input has ended the state is no longer idle, so this engine cannot be started a
    // second time.
    if (RecordState != RecordIdle && !InputRunning) return false;
    switch (RecordState) {
    case RecordIdle:
        if (!StartInput()) return false;
        RecordState = RecordMonitoring;
        return true;
    case RecordMonitoring:
        RecordStart = BuffersDone;
        TimeLimit = std::clamp(limitSeconds.value_or(MaxTimeLimit()), 0, MaxTimeLimit());
        SetBufferLimit();
        CreateFile();
        RecordState = RecordRecording;
        return writer_ != nullptr; // without a file the input ends at the next buffer
    case RecordRecording:
        // Pausing keeps the input and the meters running, so BuffersDone goes on counting; only
        // the number of buffers recorded so far is kept.
        PausedCount = BuffersDone - RecordStart;
        RecordState = RecordPaused;
        return true;
    case RecordPaused:
        // Moves the start forward by the length of the pause, so position and limit carry on
        // without a gap. Started at buffer 20 and paused at 50, PausedCount is 30; resumed at 80,
        // RecordStart becomes 50 and buffer 81 is the 31st recorded.
        RecordStart = BuffersDone - PausedCount;
        SetBufferLimit();
        RecordState = RecordRecording;
        return true;
    default:
        return false;
    }
}

void Recorder::SetBufferLimit() {
    // The number of the last buffer to record. At 10 buffers a second, a limit of 3 s and a start
    // at 20 give 50: buffers 21 to 50 are kept and 51 ends the input.
    BufferLimit = RingBuffersPerSecond() * TimeLimit + RecordStart;
}

void Recorder::CancelClick() {
    // Leaving the recording state keeps further buffers out of the file.
    RecordState = RecordCancelled;
    StopRequest = true;
    // Poll does nothing while one is already under way, so the loop below would never see the
    // input end.
    if (polling_) return; // the next buffer ends the input
    while (InputRunning) {
        Poll();
        if (!InputRunning) break;
        UI().ProcessMessages();
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
}

void Recorder::ResetClick() {
    for (int channel = 0; channel < 2; ++channel) view_.ShowClipLamp(channel, false);
    HighLeft = HighRight = 0;
}

void Recorder::DropMarker() {
    if (RecordState != RecordRecording) return;
    // Computed in 64 bits, as rate times milliseconds can exceed 32. At 44100 an offset of 200 ms
    // goes back 8820 samples; a marker that would fall before the start is set at 0.
    const int64_t back = int64_t(Prog.SampleRate) * Config.markeroffset / 1000;
    markers_.push_back(static_cast<int32_t>(std::max<int64_t>(0, Position - back)));
}

void Recorder::Poll() {
    if (polling_) return; // called again while a buffer is handled: the hand-over goes on
    polling_ = true;
    device_.DeliverInput();
    // InputRunning is tested again because a buffer just delivered may have ended the input.
    if (InputRunning && Clock::now() - lastBuffer_ > SilenceLimit) {
        DeviceSilent = true;
        StopInput();
    }
    // Cleared before the reports are shown; otherwise Report would go on holding messages back.
    polling_ = false;
    ShowReports();
}

void Recorder::Report(const std::string& text, MsgKind kind) {
    if (polling_)
        reports_.push_back({text, kind});
    else
        ShowMessageText(text, kind);
}

void Recorder::ShowReports() {
    std::vector<Pending> reports;
    // The list is emptied before the first message appears, so a Poll made while one is open
    // neither shows it twice nor changes the list being walked.
    reports.swap(reports_);
    for (const Pending& r : reports) ShowMessageText(r.Text, r.Kind);
}

bool Recorder::StartInput() {
    InputRunning = true;
    buffers_ = RingBuffers();
    BufferSamples = RingBufferSamples(Prog.SampleRate);
    // Allocation without exceptions lets a lack of memory end in a message and a return to idle.
    slots_.reset(new (std::nothrow) Slot[buffers_]);
    bool allocated = slots_ != nullptr;
    for (int32_t i = 0; allocated && i < buffers_; ++i) {
        slots_[i].Block.reset(new (std::nothrow) int16_t[2 * size_t(BufferSamples)]);
        allocated = slots_[i].Block != nullptr;
    }
    int result = WaveOk;
    if (!allocated)
        ShowError("Failed to allocate buffers");
    else if ((result = device_.InOpen(Config.recdevno, WaveFormat{Prog.SampleRate},
                                      [this](WaveHeader&) { WaveInData(); })) != WaveOk) {
        const std::string why = device_.InFailure();
        ShowError("Failed to open a suitable input device (" + (why.empty() ? OpenErrorText(result) : why) +
                  ")");
    }
    if (!allocated || result != WaveOk) {
        FreeBlocks();
        InputRunning = false;
        return false;
    }
    inputOpen_ = true;
    DataBytes = 0;
    ClearMeters();
    ResetClick();
    StopRequest = TimeLimitStop = DiskFull = DeviceSilent = InputEnded = false;
    // The whole ring is queued before the device starts, in the order 1 to buffers_ that
    // WaveInData counts on.
    for (int32_t n = 1; n <= buffers_; ++n) {
        PrepareInBuffer(n);
        AddInBuffer(n);
    }
    BuffersDone = 0;
    lastBuffer_ = Clock::now();
    if ((result = device_.InStart()) != WaveOk) {
        // No buffer will ever come back: the device is given up at once.
        ShowError("Failed to start recording, code=" + Code(result));
        // The reset takes the queued buffers back from the device; only then are their headers
        // unprepared, the device closed and the memory freed.
        device_.InReset();
        for (int32_t slot = 0; slot < buffers_; ++slot) device_.InUnprepareHeader(slots_[slot].Header);
        device_.InClose();
        inputOpen_ = false;
        FreeBlocks();
        InputRunning = false;
        return false;
    }
    return true;
}

void Recorder::PrepareInBuffer(int32_t n) {
    Slot& slot = SlotOf(n);
    // Reset anew for each round, since the header still carries the result of the last one. A
    // stereo 16-bit sample takes 4 bytes.
    slot.Header.Reset(slot.Block.get(), static_cast<uint32_t>(BufferSamples) * 4);
    if (!inputOpen_) return;
    const int result = device_.InPrepareHeader(slot.Header);
    if (result != WaveOk)
        ShowError("Failed to prepare wave data buffer #" + std::to_string(n) + ", code=" + Code(result));
}

void Recorder::AddInBuffer(int32_t n) {
    if (!inputOpen_) return;
    const int result = device_.InAddBuffer(SlotOf(n).Header);
    if (result != WaveOk)
        ShowError("Failed to add data buffer #" + std::to_string(n) +
                  " to input device, code=" + Code(result));
}

// Buffers come back in the order they were added, so the n-th is in slot n.
void Recorder::WaveInData() {
    // Buffers handed back while StopInput resets the device end here, so they are neither counted
    // nor queued again.
    if (!InputRunning) return;
    lastBuffer_ = Clock::now();
    const int32_t n = ++BuffersDone;
    // The buffer past the limit is not written; it only triggers the stop.
    if (RecordState == RecordRecording && n > BufferLimit) StopRequest = TimeLimitStop = true;
    if (StopRequest) {
        StopInput();
        return;
    }
    const WaveHeader& header = SlotOf(n).Header;
    TakeInBuffer(n);
    if (header.BytesRecorded < header.BufferLength) { // the input is over: this was its last buffer
        InputEnded = true;
        StopInput();
        return;
    }
    // Also done when TakeInBuffer has just found the disk full: the next buffer then ends the
    // input.
    PrepareInBuffer(n);
    AddInBuffer(n);
}

void Recorder::TakeInBuffer(int32_t n) {
    Slot& slot = SlotOf(n);
    if (!StopRequest) {
        // The position at the end of this buffer: the first one recorded, RecordStart + 1, gives
        // BufferSamples.
        const int64_t position = int64_t(n - RecordStart) * BufferSamples;
        Position = static_cast<int32_t>(std::min<int64_t>(position, INT32_MAX));
        // Rounds down to whole stereo samples, so left and right cannot change places in the file:
        // 4099 bytes become 4096.
        const uint32_t bytes = std::min(slot.Header.BytesRecorded, slot.Header.BufferLength) & ~3u;
        if (RecordState == RecordRecording && writer_) {
            writer_->Write(slot.Block.get(), bytes);
            DataBytes += bytes;
            // The writer works on its own thread, so a failure seen here may stem from an earlier
            // buffer.
            if (writer_->Failed()) StopRequest = DiskFull = true;
            if (!view_.CounterOff()) {
                std::string text = CounterText(Position);
                // Buffers come more often than the text changes, so the view is called just for a
                // new text.
                if (text != counter_) view_.ShowCounter(counter_ = std::move(text));
            }
        }
        UpdateMeters(slot.Block.get(), static_cast<int32_t>(bytes / 4), Position);
    }
    if (!inputOpen_) return;
    const int result = device_.InUnprepareHeader(slot.Header);
    if (result != WaveOk)
        ShowError("Failed to unprepare buffer #" + std::to_string(n) + ", code=" + Code(result));
}

// A run of full-scale samples that reaches four lights the channel's lamp and
// marks its fourth sample in the file.
void Recorder::UpdateMeters(const int16_t* samples, int32_t count, int32_t position) {
    // With the meters off the samples are not looked at, so clipping sets no markers either.
    if (view_.MetersOff()) {
        ClearMeters();
        return;
    }
    int32_t run[2] = {0, 0}, peak[2] = {0, 0};
    bool clipped[2] = {false, false};
    for (int32_t i = 0; i < count; ++i) {
        for (int c = 0; c < 2; ++c) {
            // Widened first, because 32768, the size of the lowest sample, does not fit in 16
            // bits.
            const int32_t m = std::abs(int32_t(samples[2 * i + c]));
            run[c] = m >= 32767 ? run[c] + 1 : 0;
            clipped[c] = clipped[c] || run[c] > 3;
            peak[c] = std::max(peak[c], m);
        }
        // Testing for exactly 4 gives a run one marker however long it lasts. position is the end
        // of the buffer, so for 4096 samples ending at 12288, i = 10 marks 8192 + 10 = 8202.
        if (RecordState == RecordRecording && (run[0] == 4 || run[1] == 4))
            markers_.push_back(position - BufferSamples + i);
    }
    int32_t* high[2] = {&HighLeft, &HighRight};
    for (int c = 0; c < 2; ++c) {
        if (clipped[c]) view_.ShowClipLamp(c, true);
        view_.ShowMeter(c,
                        static_cast<int>(std::count_if(std::begin(MeterThresholds), std::end(MeterThresholds),
                                                       [&](int32_t t) { return peak[c] > t; })));
        if (peak[c] > *high[c]) {
            *high[c] = peak[c];
            view_.ShowPeak(c, DbText(peak[c]));
        }
    }
}

void Recorder::ClearMeters() {
    for (int channel = 0; channel < 2; ++channel) view_.ShowMeter(channel, 0);
}

void Recorder::StopInput() {
    if (!InputRunning) return;
    // Cleared first, so that nothing called from here on can enter StopInput again.
    InputRunning = false;
    StopRequest = true; // the buffers taken back now are only released
    int result = device_.InStop();
    if (result != WaveOk) ShowError("Failed to stop recording, code=" + Code(result));
    if (device_.InReset() != WaveOk) ShowError("Failed to reset the input device");
    // Headers are unprepared while the device is still open. StopRequest is set, so nothing is
    // written or metered, and the order of the slots does not matter.
    for (int32_t slot = 0; slot < buffers_; ++slot) TakeInBuffer(slot);
    const bool closed = device_.InClose() == WaveOk;
    if (!closed) {
        ShowError("Failed to close input device");
        slots_.release(); // the device may still hold the buffers: they are never freed under it
    }
    inputOpen_ = !closed;
    // Comes after the reset, when no more sound can arrive, and before EndMessage, because
    // finishing may still set DiskFull.
    FinishFile();
    FreeBlocks();
    view_.InputStopped();
    ClearMeters();
    EndMessage();
}

void Recorder::FreeBlocks() {
    slots_.reset();
}

// The writer keeps PoolSeconds of sound, and at least twice the ring, while
// the disk is slow, and brings the header up to date every PatchSeconds. The recording goes straight into its
// file rather than through a temporary one, so that whatever happens what was recorded stays.
void Recorder::CreateFile() {
    // At 10 buffers a second, 30 seconds need 300 blocks; a ring of 200 would raise that to 400.
    const size_t pool = std::max<size_t>(2 * size_t(buffers_), size_t(PoolSeconds) * RingBuffersPerSecond());
    std::unique_ptr<FileStream> file = FileStream::Open(Target, OpenMode::Create);
    // Saved at once, since the file checks below may change errno.
    const int error = errno;
    if (!file)
        ShowError(IsRegularFile(Target) || !std::filesystem::exists(Target) ? CreateFailureText(Target, error)
                                                                            : OpenFailureText(Target));
    else if (!(writer_ = RecordWriter::Create(std::move(file), uint32_t(BufferSamples) * 4, pool,
                                              uint64_t(PatchSeconds) * Prog.SampleRate * 4)))
        ShowError("Failed to write to " + Target);
    // The input is already running, so it is ended through the next buffer.
    if (!writer_) StopRequest = true;
}

// Everything handed over is written (or, after a short write, what the disk
// took), then the header is patched to hold it.
void Recorder::FinishFile() {
    if (!writer_) return;
    const bool patched = writer_->Finish();
    // Finish writes what was still queued, so the disk may fill up only now; a short write alone
    // does not make its result false.
    DiskFull = DiskFull || writer_->Failed();
    // Replaces the count of bytes handed over, which can be higher than what reached the file.
    DataBytes = writer_->Written();
    writer_.reset();
    if (!patched) ShowError("Failed to write to " + Target);
}

void Recorder::EndMessage() {
    char text[64];
    // The time limit comes first when several reasons hold, and a stop by hand shows no message. A
    // limit of 125 s reads "2:05".
    if (TimeLimitStop) {
        std::snprintf(text, sizeof text, "Recording stopped automatically after %d:%.2d", TimeLimit / 60,
                      TimeLimit % 60);
        Report(text, MsgKind::Information);
    } else if (DiskFull) {
        Report("Recording stopped: disk full", MsgKind::Warning);
    } else if (DeviceSilent) {
        ShowError("Recording stopped: no input from the sound card");
    }
}

} // namespace vornel
