// The worker team: the caller always takes part as member 0, the others
// join while it is at it, each with a number of its own, and Run returns
// only when every call that began has ended; runs follow one another.
#include "effects/WorkerTeam.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <set>
#include <thread>

namespace vornel::test {
namespace {

TEST(WorkerTeamTest, RunReturnsWhenEveryCallThatBeganHasEnded) {
    for (const int members : {1, 2, 5}) {
        WorkerTeam team(members);
        for (int round = 0; round < 50; ++round) {
            std::atomic<int> inside{0}, calls{0};
            std::mutex m;
            std::set<int> seen;
            bool callerIsZero = false;
            const std::thread::id caller = std::this_thread::get_id();
            team.Run([&](int member) {
                ++inside, ++calls;
                {
                    std::lock_guard lock(m);
                    EXPECT_TRUE(seen.insert(member).second) << member;
                    if (member == 0) callerIsZero = std::this_thread::get_id() == caller;
                }
                // Member 0 waits a little, so that the others come in.
                std::this_thread::sleep_for(std::chrono::microseconds(member == 0 ? 500 : 50));
                --inside;
            });
            EXPECT_EQ(inside.load(), 0) << members << " " << round;
            EXPECT_TRUE(callerIsZero);
            EXPECT_GE(calls.load(), 1);
            EXPECT_LE(calls.load(), members);
            for (const int member : seen) EXPECT_LT(member, members);
        }
    }
}

} // namespace
} // namespace vornel::test
