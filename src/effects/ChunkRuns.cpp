#include "effects/ChunkRuns.h"

#include <sched.h>

#include <algorithm>

#include "core/Wavefl.h"
#include "effects/Chunks.h"

namespace vornel {

namespace {

constexpr int64_t RunChunks = 32;                        // chunks read and worked together
constexpr int64_t RunSamples = RunChunks * ChunkAdvance; // from one run's start to the next
constexpr int MaxWorkers = 8;                            // the memory is saturated before more help

// The processors this program may run on (a container or taskset may allow fewer than the machine has).
int Processors() {
    cpu_set_t set;
    if (sched_getaffinity(0, sizeof set, &set) == 0) return std::max(CPU_COUNT(&set), 1);
    return static_cast<int>(std::max(std::thread::hardware_concurrency(), 1u));
}

} // namespace

ChunkRuns::ChunkRuns(const WaveFile& wave, int32_t a, int32_t z, RunWork work)
    : wave_(wave), a_(a), z_(z), work_(std::move(work)) {
    const int64_t chunks =
        std::max<int64_t>((static_cast<int64_t>(z) - a + ChunkAdvance - 1) / ChunkAdvance, 1);
    runs_ = (chunks + RunChunks - 1) / RunChunks;
    const int workers = static_cast<int>(std::min<int64_t>(std::min(Processors(), MaxWorkers), runs_));
    for (int i = 0; i < workers; ++i) {
        streams_.push_back(wave.OpenOrBeep());
        if (!streams_.back()) return;
    }
    // Enough runs on their way that every worker has one to read and one to work.
    slots_.resize(static_cast<size_t>(std::min<int64_t>(runs_, 2 * workers + 2)));
    for (int64_t r = 0; r < static_cast<int64_t>(slots_.size()); ++r) QueueRead(r);
    for (auto& stream : streams_) workers_.emplace_back([this, s = stream.get()] { Worker(*s); });
    if (work_.InOrder) sequencer_ = std::thread([this] { Sequence(); });
}

ChunkRuns::~ChunkRuns() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
        tasks_.clear();
    }
    tasksChanged_.notify_all();
    overlaidChanged_.notify_all();
    for (std::thread& t : workers_) t.join();
    if (sequencer_.joinable()) sequencer_.join();
}

void ChunkRuns::QueueRead(int64_t run) {
    Slot& slot = SlotOf(run);
    const int64_t first = a_ + run * RunSamples, end = first + RunSamples;
    slot.Run.First = static_cast<int32_t>(first);
    slot.Run.Last = end >= z_ ? z_ : static_cast<int32_t>(end - 1);
    slot.Run.Made.clear();
    slot.At = State::Reading;
    tasks_.push_back({true, run});
    ++queued_;
}

ChunkRun& ChunkRuns::Reach(int32_t f) {
    const int64_t run = (static_cast<int64_t>(f) - a_) / RunSamples;
    std::unique_lock lock(mutex_);
    for (;;) {
        Serve(lock);
        if (current_ == run) return SlotOf(run).Run;
        SlotOf(current_).At = State::Free;
        SlotOf(current_).Run.Made.clear();
        const int64_t next = current_ + static_cast<int64_t>(slots_.size());
        ++current_;
        if (next < runs_) {
            QueueRead(next);
            tasksChanged_.notify_one();
        }
    }
}

// Lays the overlays over the runs read, in order, and hands them to the work
// until the current run is worked.
void ChunkRuns::Serve(std::unique_lock<std::mutex>& lock) {
    for (;;) {
        while (overlaid_ < queued_ && SlotOf(overlaid_).At == State::Read) {
            ChunkRun& run = SlotOf(overlaid_).Run;
            lock.unlock();
            wave_.Overlays.Apply(run.First, run.Last, run.Samples.data());
            lock.lock();
            SlotOf(overlaid_).At = State::Working;
            if (work_.InOrder) {
                ++overlaid_;
                overlaidChanged_.notify_one();
            } else {
                tasks_.push_back({false, overlaid_++});
                tasksChanged_.notify_one();
            }
        }
        if (SlotOf(current_).At == State::Worked) return;
        runsChanged_.wait(lock);
    }
}

void ChunkRuns::Worker(FileStream& stream) {
    std::unique_lock lock(mutex_);
    for (;;) {
        tasksChanged_.wait(lock, [this] { return stopping_ || !tasks_.empty(); });
        if (stopping_) return;
        const Task task = tasks_.front();
        tasks_.pop_front();
        Do(task, stream, lock);
        runsChanged_.notify_one();
    }
}

// Runs one task with the lock released.
void ChunkRuns::Do(const Task& task, FileStream& stream, std::unique_lock<std::mutex>& lock) {
    Slot& slot = SlotOf(task.Run);
    ChunkRun& run = slot.Run;
    lock.unlock();
    if (task.Read) {
        run.Samples.resize(2 * static_cast<size_t>(run.Last - run.First + 1));
        wave_.ReadRange(stream, false, run.First, run.Last, run.Samples.data());
    } else {
        if (!work_.InOrder && work_.Process) work_.Process(run);
        if (work_.Finish) work_.Finish(run);
    }
    lock.lock();
    slot.At = task.Read ? State::Read : State::Worked;
}

// The runs through Process one after another, each as soon as it has the overlays.
void ChunkRuns::Sequence() {
    std::unique_lock lock(mutex_);
    for (int64_t r = 0; r < runs_; ++r) {
        overlaidChanged_.wait(lock, [&] { return stopping_ || overlaid_ > r; });
        if (stopping_) return;
        ChunkRun& run = SlotOf(r).Run;
        lock.unlock();
        if (work_.Process) work_.Process(run);
        lock.lock();
        tasks_.push_back({false, r});
        tasksChanged_.notify_one();
    }
}

} // namespace vornel
