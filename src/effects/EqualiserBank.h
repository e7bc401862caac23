#pragma once
// The equaliser's filter bank for long runs, spread over a worker team. The
// run is cut into blocks. Each channel's recursion alone, with no sums, goes
// through the blocks in order on a member of its own, noting where the filters
// stand at the start of each; the other members take the blocks as they are
// passed and run the filters over each again from there, now with the sums.
// Every value is the one EqualiseBuffer gives, computed by the same operations
// in the same order; the threads only change who computes it when.
#include <cstdint>
#include <vector>

#include "effects/Equaliser.h"

namespace vornel {

class WorkerTeam;

class EqualiserBank {
public:
    // With wide, the code for processors with AVX2 where this one has it;
    // without, the code any x86-64 runs, which gives the same values.
    explicit EqualiserBank(WorkerTeam& team, bool wide = true);
    ~EqualiserBank();

    // As EqualiseBuffer: filters count stereo samples in place, continuing
    // from the state; a channel not stored keeps its input.
    void Run(EqualiserState& state, int16_t* samples, int32_t count, bool storeLeft, bool storeRight,
             const EQValues& gains);

    static constexpr int32_t Block = 2048; // samples of a channel handed out at a time
    struct History;                        // where one channel's filters stand

private:
    WorkerTeam& team_;
    bool wide_;
    std::vector<History> starts_; // where each block starts, channel by channel
};

} // namespace vornel
