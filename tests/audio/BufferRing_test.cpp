// The hand-over between the user-interface thread and a sound card's
// callback: buffers played and filled in order, done exactly when finished,
// silence while paused or starved, and buffers taken back after a stop.
#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <numeric>
#include <thread>
#include <vector>

#include "audio/BufferRing.h"

using namespace vornel;

namespace {

// A header over samples of its own, prepared and queued as the device leaves it.
struct Buffer {
    explicit Buffer(size_t values, int16_t first = 0) : Data(values) {
        std::iota(Data.begin(), Data.end(), first);
        Header.Reset(Data.data(), static_cast<uint32_t>(2 * values));
        Header.Flags.store(HeaderPrepared | HeaderInQueue);
    }
    std::vector<int16_t> Data;
    WaveHeader Header;
};

std::vector<int16_t> Render(PlayRing& ring, size_t values) {
    std::vector<int16_t> out(values, -1);
    ring.Render(reinterpret_cast<uint8_t*>(out.data()), 2 * values);
    return out;
}

} // namespace

TEST(PlayRing, PlaysInOrderAndMarksEachBufferDoneWhenPlayed) {
    PlayRing ring;
    Buffer a(6, 1), b(10, 100), c(4, 200);
    for (Buffer* x : {&a, &b, &c}) ASSERT_TRUE(ring.Queue(x->Header));
    std::vector<int16_t> heard;
    std::vector<std::vector<bool>> done;
    for (int chunk = 0; chunk < 5; ++chunk) { // 5 chunks of 6 values: 20 played, then silence
        std::vector<int16_t> part = Render(ring, 6);
        heard.insert(heard.end(), part.begin(), part.end());
        done.push_back({a.Header.Done(), b.Header.Done(), c.Header.Done()});
    }
    std::vector<int16_t> expected;
    for (Buffer* x : {&a, &b, &c}) expected.insert(expected.end(), x->Data.begin(), x->Data.end());
    expected.resize(30, 0);
    EXPECT_EQ(heard, expected);
    const std::vector<std::vector<bool>> when = {{true, false, false},
                                                 {true, false, false},
                                                 {true, true, false},
                                                 {true, true, true},
                                                 {true, true, true}};
    EXPECT_EQ(done, when);
    EXPECT_FALSE(a.Header.Flags.load() & HeaderInQueue);
    EXPECT_TRUE(ring.Empty());
}

TEST(PlayRing, PausedRingPlaysSilenceAndHoldsItsPlace) {
    PlayRing ring;
    Buffer a(8, 1);
    ring.Queue(a.Header);
    EXPECT_EQ(Render(ring, 3), (std::vector<int16_t>{1, 2, 3}));
    ring.SetPaused(true);
    EXPECT_EQ(Render(ring, 3), (std::vector<int16_t>{0, 0, 0}));
    ring.SetPaused(false);
    EXPECT_EQ(Render(ring, 6), (std::vector<int16_t>{4, 5, 6, 7, 8, 0}));
    EXPECT_TRUE(a.Header.Done());
}

TEST(PlayRing, TakeBackReturnsTheRestUnplayed) {
    PlayRing ring;
    Buffer a(8), b(8);
    ring.Queue(a.Header);
    ring.Queue(b.Header);
    Render(ring, 2);
    ring.TakeBack();
    EXPECT_TRUE(a.Header.Done() && b.Header.Done());
    EXPECT_TRUE(ring.Empty());
    EXPECT_EQ(Render(ring, 2), (std::vector<int16_t>{0, 0}));
}

// The engine's way of working against a callback thread: a ring of four
// headers refilled as they come back; what is heard has no gap or repeat.
TEST(PlayRing, AReusedRingOfHeadersPlaysWithoutGapOrRepeat) {
    constexpr int Buffers = 4, Values = 882, Total = 400;
    PlayRing ring;
    std::vector<std::unique_ptr<Buffer>> slots;
    for (int i = 0; i < Buffers; ++i) slots.push_back(std::make_unique<Buffer>(Values));
    std::atomic<bool> finished{false};
    std::vector<int16_t> heard;
    std::thread callback([&] {
        std::vector<int16_t> chunk(256);
        while (!finished.load()) {
            ring.Render(reinterpret_cast<uint8_t*>(chunk.data()), 2 * chunk.size());
            for (int16_t v : chunk)
                if (v != 0) heard.push_back(v); // silence is an underrun, not data
        }
    });
    int16_t next = 0;
    for (int n = 0; n < Total; ++n) {
        Buffer& slot = *slots[n % Buffers];
        if (n >= Buffers)
            while (!slot.Header.Done()) std::this_thread::yield();
        for (int16_t& v : slot.Data) v = next = static_cast<int16_t>(next % 30000 + 1);
        slot.Header.Flags.store(HeaderPrepared | HeaderInQueue);
        ASSERT_TRUE(ring.Queue(slot.Header));
    }
    for (auto& s : slots)
        while (!s->Header.Done()) std::this_thread::yield();
    finished = true;
    callback.join();
    ASSERT_EQ(heard.size(), size_t(Total) * Values);
    for (size_t i = 0; i < heard.size(); ++i) ASSERT_EQ(heard[i], static_cast<int16_t>(i % 30000 + 1)) << i;
}

TEST(RecordRing, FillsInOrderAndHandsBackOneByOne) {
    RecordRing ring;
    Buffer a(4), b(4), c(4);
    for (Buffer* x : {&a, &b, &c}) ring.Add(x->Header);
    std::vector<int16_t> in = {1, 2, 3, 4, 5, 6};
    ring.Capture(reinterpret_cast<const uint8_t*>(in.data()), 2 * in.size());
    std::vector<WaveHeader*> back;
    auto collect = [&](WaveHeader& h) { back.push_back(&h); };
    EXPECT_EQ(ring.Deliver(collect), 1);
    ASSERT_EQ(back, std::vector<WaveHeader*>{&a.Header});
    EXPECT_EQ(a.Data, (std::vector<int16_t>{1, 2, 3, 4}));
    EXPECT_EQ(a.Header.BytesRecorded, 8u);
    EXPECT_TRUE(a.Header.Done());
    EXPECT_FALSE(b.Header.Done());

    ring.TakeBack(false); // a stop: the partly filled buffer comes back
    EXPECT_EQ(ring.Deliver(collect), 1);
    EXPECT_EQ(back.back(), &b.Header);
    EXPECT_EQ(b.Header.BytesRecorded, 4u);
    EXPECT_EQ(b.Data[0], 5);
    ring.TakeBack(true); // a reset: the waiting ones come back unfilled
    EXPECT_EQ(ring.Deliver(collect), 1);
    EXPECT_EQ(back.back(), &c.Header);
    EXPECT_EQ(c.Header.BytesRecorded, 0u);
    EXPECT_TRUE(ring.Empty());
    ring.Capture(reinterpret_cast<const uint8_t*>(in.data()), 2 * in.size()); // no buffer: lost
    EXPECT_EQ(ring.Deliver(collect), 0);
}
