#pragma once
// The selection carried through in runs of whole chunks on worker threads.
// Each run is read from the file by a worker, gets the overlays on the
// calling thread (the only one that touches the overlay list), goes through
// the work on a worker and is taken by the calling thread in order, while
// the runs after it are on their way.
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "core/SampleOverlays.h"

namespace vornel {

class FileStream;
class WaveFile;

// Samples First .. Last of the selection (interleaved) and what the work made of them.
struct ChunkRun {
    int32_t First = 0, Last = -1;
    std::vector<int16_t> Samples;
    std::vector<SampleOverlayPair> Made; // with undo: the overlays of each chunk, in order
    int32_t Peak = 0;                    // the scan: the largest magnitude
};

// What is done to each run on the workers: Process first, then Finish, which
// may run for several runs at once. When InOrder (an effect whose state runs
// on from chunk to chunk) one thread of its own takes every run through
// Process, in order.
struct RunWork {
    std::function<void(ChunkRun&)> Process;
    bool InOrder = false;
    std::function<void(ChunkRun&)> Finish;
};

class ChunkRuns {
public:
    // Carries a .. z, cut into chunks as ForEachChunk cuts it, through work.
    // Beeps when the file cannot be opened; Opened() then says so and no run comes.
    ChunkRuns(const WaveFile& wave, int32_t a, int32_t z, RunWork work);
    // Waits for the runs the workers hold and drops every run not taken.
    ~ChunkRuns();
    ChunkRuns(const ChunkRuns&) = delete;
    ChunkRuns& operator=(const ChunkRuns&) = delete;

    bool Opened() const { return !workers_.empty(); }
    // The run holding sample f (a .. z), once worked; f never goes back. The
    // runs before it are dropped.
    ChunkRun& Reach(int32_t f);

private:
    // A run read from the file goes straight on to the work unless an
    // overlay touches it; then it waits here for the overlays (Read).
    enum class State { Free, Reading, Read, Ready, Working, Worked };
    struct Slot {
        ChunkRun Run;
        State At = State::Free;
    };
    enum class Job { Read, Work, Finish };
    struct Task {
        Job Do;
        int64_t Run;
    };

    Slot& SlotOf(int64_t run) { return slots_[static_cast<size_t>(run) % slots_.size()]; }
    void QueueRead(int64_t run);
    void Serve(std::unique_lock<std::mutex>& lock);
    void Overlaid(int64_t run);
    void Worker(FileStream& stream);
    void Do(const Task& task, FileStream& stream, std::unique_lock<std::mutex>& lock);
    void Sequence();

    const WaveFile& wave_;
    const int32_t a_, z_;
    const RunWork work_;
    int64_t runs_ = 0;          // in the selection
    std::vector<bool> touched_; // by run: an overlay lies over some of it
    int64_t current_ = 0;       // the run the calling thread takes next or holds
    int64_t queued_ = 0;        // runs whose read was queued
    std::vector<Slot> slots_;
    std::vector<std::unique_ptr<FileStream>> streams_;
    std::mutex mutex_;
    std::condition_variable tasksChanged_, runsChanged_, readyChanged_;
    std::deque<Task> tasks_;
    bool stopping_ = false;
    std::vector<std::thread> workers_;
    std::thread sequencer_; // InOrder: the thread that processes
};

} // namespace vornel
