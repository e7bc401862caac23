#pragma once
// A few threads kept for work that is split over cores in many short steps
// (the equaliser's filter bank): started on first use and kept for the life
// of the program, so that no run pays for starting threads. Run hands one job
// to every member at once and returns when all have done it.
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace vornel {

class WorkerTeam {
public:
    // The team of members threads (the caller of Run counting as one).
    explicit WorkerTeam(int members);
    WorkerTeam(const WorkerTeam&) = delete;
    WorkerTeam& operator=(const WorkerTeam&) = delete;
    ~WorkerTeam();

    int Members() const { return members_; }

    // Calls job(0) on this thread and job(m) on each of the team's threads
    // (m from 1 to Members() - 1) that wakes while job(0) is running; returns
    // when job(0) and every such call have returned. A thread that wakes
    // later leaves the job alone, so a job must not count on any member but 0,
    // and a member late to start on a busy machine holds up nothing. Runs
    // from several threads take turns.
    void Run(const std::function<void(int member)>& job);

    // The program's team: three members, up to eight where there are cores
    // to spare beside the thread that asked and the user interface.
    static WorkerTeam& Shared();

private:
    void Serve(int member);

    const int members_;
    std::mutex turn_;  // held through a whole Run
    std::mutex state_; // guards the fields below
    std::condition_variable start_, finished_;
    const std::function<void(int)>* job_ = nullptr;
    uint64_t round_ = 0;
    bool open_ = false; // members may still join the round
    int busy_ = 0;      // members on the job
    bool stopping_ = false;
    std::vector<std::thread> threads_;
};

} // namespace vornel
