#pragma once
// The playback engine: plays a range of the open document through a ring of
// buffers that the output device hands back and that are refilled from the
// file, the edit overlays, the channel choice and a preview's processing,
// skipping deletion marks. It runs inside its command, letting pending
// window messages run while it waits, so Stop, Pause and markers act at once.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "audio/WaveDevice.h"
#include "core/Wavefl.h"
#include "repair/Declick.h"

namespace vornel {

// The ten arguments of a run.
struct PlayArgs {
    bool ApplyOverlays = true;
    bool DeclickPreview = false;
    bool CompressPreview = false;
    bool EqualisePreview = false;
    bool Repeat = false;
    bool WithContext = false;
    bool SkipSelection = false;
    bool Left = true;  // "Play Left Channel" is checked
    bool Right = true; // "Play Right Channel" is checked
    bool Mono = false; // the monoplayback setting
};

struct PreviewWork;

enum class PreviewKind { Declick, Compress, Equalise };

// The main window as the engine sees it: the play flags, the cursor, the time
// display, the user-interface state and the preview dialog of the run.
class PlaybackHost {
public:
    virtual ~PlaybackHost() = default;
    virtual void SetPlaying(bool playing) = 0;
    virtual bool Paused() const = 0;
    virtual void SetPaused(bool paused) = 0;
    virtual void SetPlayingState(bool done) {}
    virtual std::string TimeDisplay() const { return {}; }
    virtual void SetTimeDisplay(const std::string& text) {}
    virtual void StartPlaybackTimer(int32_t start, int32_t end) {}
    virtual void StopPlaybackTimer() {}
    virtual void SetPlayPosition(int32_t sample) {}
    // The deletion marks the pass skips, or nullptr when it skips none.
    virtual void SetSkippedDeletions(const std::vector<Deletion>* marks) {}
    virtual void SortMarkers() {}

    // The preview dialog: made and shown before the first pass, freed after the last.
    virtual void OpenPreview(PreviewKind kind) {}
    virtual void ClosePreview() {}
    // The live declick values of the declick preview (read for every buffer).
    virtual const DeclickParams* Declick() const { return nullptr; }
    // The labels "#clicks this pass:" and "#clicks last pass:".
    virtual void ShowClickCount(int32_t clicks) {}
    virtual void ShowLastClickCount(int32_t clicks) {}
    // The compress and equalise processing of one buffer of count stereo samples.
    virtual void CompressBuffer(int16_t* block, int32_t count) {}
    virtual void EqualiseBuffer(int16_t* block, int32_t count) {}
};

// One run of playback: its ring of buffers, its passes over the range and the end actions.
class Player {
public:
    Player(WaveFile& wave, WaveDevice& device, PlaybackHost& host, const PlayArgs& args);
    ~Player();
    Player(const Player&) = delete;
    Player& operator=(const Player&) = delete;

    // The whole run; returns when the range has played or the user stopped it.
    void Play();

    // Fills block with samples first..last as they are heard: file, overlays,
    // channels, then the preview's processing as it stands now.
    void FillPlayBuffer(Stream& stream, int16_t* block, int32_t first, int32_t last);
    int32_t BufferSamples() const { return bufferSamples_; }

private:
    struct Slot;
    bool AllocateSlots();
    bool OpenDevice();
    void RunPasses(Stream& stream);
    void PlayPass(Stream& stream);
    void SetRange();
    void PrepareBuffer(Stream& stream, int32_t n);
    void SendBuffer(int32_t n);
    bool BufferDone(int32_t n) const;
    void ReleaseBuffer(int32_t n);
    void WaitForBuffer(int32_t n);
    bool DeviceFailed();
    static void LetMessagesRun();
    void EndActions(bool stopped);
    void Teardown();
    Slot& SlotOf(int32_t n) const;
    // The preview's values for the buffer about to be filled, taken whole
    // from the host, so a control moved meanwhile changes the next buffer
    // and never half of one.
    struct Processing {
        bool Declick = false;
        DeclickParams DeclickValues;
    };
    void TakeProcessing();
    void Fill(Stream& stream, int16_t* block, int32_t first, int32_t last);
    bool Previewing() const { return args_.DeclickPreview || args_.CompressPreview || args_.EqualisePreview; }

    WaveFile& wave_;
    WaveDevice& device_;
    PlaybackHost& host_;
    const PlayArgs args_;
    const int32_t buffers_;       // recplaybuffs
    const int32_t bufferSamples_; // SampleRate div recplaybps
    std::unique_ptr<Slot[]> slots_;
    bool open_ = false;
    bool failureShown_ = false; // the device's OutFailure, shown once per run

    // The pass.
    int32_t start_ = 0, end_ = 0;
    int32_t bufferCount_ = 0, lastCount_ = 0;
    int32_t readPos_ = 0;
    std::vector<Deletion> skipped_; // the marks this pass skips, merged, in start order
    int32_t clicks_ = 0;
    Processing processing_;
    std::unique_ptr<PreviewWork> preview_; // the declick preview's storage, made for the buffer size
};

// Plays the document's selection through the chosen output device (Config.playdevno).
void Play(WaveFile& wave, PlaybackHost& host, const PlayArgs& args);

// The union of the marks, sorted by start: overlapping marks become one.
std::vector<Deletion> MergedDeletions(std::vector<Deletion> marks);
// The samples of first..last that lie inside the merged marks.
int32_t DeletedCount(const std::vector<Deletion>& merged, int32_t first, int32_t last);

} // namespace vornel
