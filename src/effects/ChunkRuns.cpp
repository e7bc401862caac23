#include "effects/ChunkRuns.h"

#include <sched.h>

#include <algorithm>

#include "core/Wavefl.h"
#include "effects/Chunks.h"

namespace vornel {

namespace {

constexpr int64_t RunChunks = 256;                        // chunks read and worked together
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
    // The overlays laid down while the runs go by never reach into a later
    // run, so the ones there now say which runs need them.
    std::vector<int32_t> starts(static_cast<size_t>(runs_) + 1);
    for (const auto& o : wave.Overlays.Items())
        if (o->First <= z && o->Last >= a && o->First <= o->Last) {
            ++starts[static_cast<size_t>((std::max(o->First, a) - static_cast<int64_t>(a)) / RunSamples)];
            --starts[static_cast<size_t>((std::min(o->Last, z) - static_cast<int64_t>(a)) / RunSamples) + 1];
        }
    touched_.resize(static_cast<size_t>(runs_));
    for (int32_t r = 0, over = 0; r < runs_; ++r) touched_[r] = (over += starts[r]) > 0;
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
    readyChanged_.notify_all();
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
    tasks_.push_back({Job::Read, run});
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

// Lays the overlays over the runs read that need them and sends them on,
// until the current run is worked.
void ChunkRuns::Serve(std::unique_lock<std::mutex>& lock) {
    for (;;) {
        for (int64_t r = current_; r < queued_; ++r)
            if (SlotOf(r).At == State::Read) {
                ChunkRun& run = SlotOf(r).Run;
                lock.unlock();
                wave_.Overlays.Apply(run.First, run.Last, run.Samples.data());
                lock.lock();
                Overlaid(r);
            }
        if (SlotOf(current_).At == State::Worked) return;
        runsChanged_.wait(lock);
    }
}

// A run with its overlays goes to the work: to the thread that processes
// in order, or to any worker.
void ChunkRuns::Overlaid(int64_t run) {
    if (work_.InOrder) {
        SlotOf(run).At = State::Ready;
        readyChanged_.notify_one();
        return;
    }
    SlotOf(run).At = State::Working;
    tasks_.push_back({Job::Work, run});
    tasksChanged_.notify_one();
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

// Runs one task with the lock released. A run no overlay touches is worked
// by the worker that read it, unless it must wait for its turn.
void ChunkRuns::Do(const Task& task, FileStream& stream, std::unique_lock<std::mutex>& lock) {
    Slot& slot = SlotOf(task.Run);
    ChunkRun& run = slot.Run;
    const bool touched = touched_[static_cast<size_t>(task.Run)];
    lock.unlock();
    bool worked = task.Do != Job::Read;
    if (task.Do == Job::Read) {
        run.Samples.resize(2 * static_cast<size_t>(run.Last - run.First + 1));
        wave_.ReadRange(stream, false, run.First, run.Last, run.Samples.data());
        worked = !touched && !work_.InOrder;
    }
    if (worked) {
        if (task.Do != Job::Finish && work_.Process) work_.Process(run);
        if (work_.Finish) work_.Finish(run);
    }
    lock.lock();
    if (worked)
        slot.At = State::Worked;
    else if (touched)
        slot.At = State::Read;
    else
        Overlaid(task.Run);
}

// Takes the runs through Process one after another, each as soon as it is ready.
void ChunkRuns::Sequence() {
    std::unique_lock lock(mutex_);
    for (int64_t r = 0; r < runs_; ++r) {
        // The slot's earlier run went by before this one, so Ready there is this run.
        readyChanged_.wait(lock, [&] { return stopping_ || SlotOf(r).At == State::Ready; });
        if (stopping_) return;
        SlotOf(r).At = State::Working;
        ChunkRun& run = SlotOf(r).Run;
        lock.unlock();
        if (work_.Process) work_.Process(run);
        lock.lock();
        tasks_.push_back({Job::Finish, r});
        tasksChanged_.notify_one();
    }
}

} // namespace vornel
