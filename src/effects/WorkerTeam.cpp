#include "effects/WorkerTeam.h"

#include <algorithm>

namespace vornel {

WorkerTeam::WorkerTeam(int members) : members_(std::max(1, members)) {
    for (int m = 1; m < members_; ++m) threads_.emplace_back([this, m] { Serve(m); });
}

WorkerTeam::~WorkerTeam() {
    {
        std::lock_guard lock(state_);
        stopping_ = true;
    }
    start_.notify_all();
    for (std::thread& t : threads_) t.join();
}

void WorkerTeam::Run(const std::function<void(int member)>& job) {
    std::lock_guard turn(turn_);
    {
        std::lock_guard lock(state_);
        job_ = &job;
        open_ = true;
        ++round_;
    }
    start_.notify_all();
    job(0);
    std::unique_lock lock(state_);
    open_ = false;
    finished_.wait(lock, [this] { return busy_ == 0; });
    job_ = nullptr;
}

void WorkerTeam::Serve(int member) {
    uint64_t seen = 0;
    for (;;) {
        const std::function<void(int)>* job;
        {
            std::unique_lock lock(state_);
            start_.wait(lock, [&] { return stopping_ || round_ != seen; });
            if (stopping_) return;
            seen = round_;
            if (!open_) continue; // woken too late: the job is done
            job = job_;
            ++busy_;
        }
        (*job)(member);
        std::lock_guard lock(state_);
        if (--busy_ == 0) finished_.notify_one();
    }
}

// Never destroyed: the threads end with the program, so that no run can be
// cut short by the order in which statics go at exit.
WorkerTeam& WorkerTeam::Shared() {
    static WorkerTeam* team = [] {
        const int cores = static_cast<int>(std::thread::hardware_concurrency());
        return new WorkerTeam(std::clamp(cores - 2, 3, 8));
    }();
    return *team;
}

} // namespace vornel
