#pragma once
// A back-end that stands in for a sound card with WAV files: output device 0
// appends every sample it is given to one WAV file (created at the first
// open, appended to by later ones; every write checked, and the file synced
// at each close), input device 0 reads a WAV file as if it were recorded:
// the buffer the file ends in comes back part-filled, those after it empty;
// it opens only at the file's own rate.
// Both keep real time unless asked to run as
// fast as possible, so tests and the batch tool drive the real engines.
#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>

#include "audio/WaveDevice.h"
#include "core/Stream.h"

namespace vornel {

class FileDevice : public WaveDevice {
public:
    // An empty path leaves that side without a device.
    FileDevice(std::string outPath, std::string inPath, bool fast);
    ~FileDevice() override;

    int OutNumDevs() override { return outPath_.empty() ? 0 : 1; }
    int InNumDevs() override { return inPath_.empty() ? 0 : 1; }
    DeviceCaps OutDevCaps(int device) override;
    DeviceCaps InDevCaps(int device) override;

    int OutOpen(int device, const WaveFormat& format) override;
    int OutPause() override;
    int OutRestart() override;
    int OutReset() override;
    int OutClose() override;

    int InOpen(int device, const WaveFormat& format, InputNotify notify) override;
    int InStart() override;
    int InStop() override;
    int InReset() override;
    int InClose() override;
    int DeliverInput() override;
    std::string InFailure() const override { return inFailure_; }

    // Samples written to the output file so far.
    uint64_t SamplesWritten() const;
    std::string OutFile() const override { return outPath_; }
    // A write that failed stops the writing; the buffers still come back done.
    std::string OutFailure() const override;

protected:
    int QueueOut(WaveHeader& header) override;
    int QueueIn(WaveHeader& header) override;

private:
    void PlayLoop();
    void Append(const WaveHeader& h);
    void RecordLoop();
    bool PatchHeader();
    int Switch(bool open, bool& flag, bool value);
    std::chrono::nanoseconds Duration(uint32_t bytes) const;

    const std::string outPath_, inPath_;
    const bool fast_;
    WaveFormat format_;
    mutable std::mutex mutex_;
    std::condition_variable wake_;

    // Output side.
    std::unique_ptr<FileStream> outFile_;
    uint64_t outBytes_ = 0;
    std::string failure_;
    std::deque<WaveHeader*> playing_;
    bool paused_ = false, quitOut_ = false;
    uint64_t resets_ = 0;
    std::thread player_;

    // Input side.
    InputNotify notify_;
    std::string inFailure_; // written only by InOpen, on the user-interface thread
    std::unique_ptr<FileStream> inFile_;
    uint64_t inPos_ = 0, inEnd_ = 0;
    std::deque<WaveHeader*> added_, filled_;
    bool recording_ = false, quitIn_ = false;
    std::thread recorder_;
};

} // namespace vornel
