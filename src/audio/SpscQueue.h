#pragma once
// A fixed-size lock-free queue between exactly one producer thread and one
// consumer thread: the hand-over of buffer headers between the user-interface
// thread and a sound card's callback, which must never lock or allocate.
#include <array>
#include <atomic>
#include <cstddef>

namespace vornel {

template <class T, size_t N> class SpscQueue {
    static_assert((N & (N - 1)) == 0, "the capacity is a power of two");

public:
    // Producer side; false when the queue is full.
    bool Push(const T& item) {
        const size_t tail = tail_.load(std::memory_order_relaxed);
        if (tail - head_.load(std::memory_order_acquire) == N) return false;
        items_[tail & (N - 1)] = item;
        tail_.store(tail + 1, std::memory_order_release);
        return true;
    }
    // Consumer side; false when the queue is empty.
    bool Pop(T& item) {
        const size_t head = head_.load(std::memory_order_relaxed);
        if (head == tail_.load(std::memory_order_acquire)) return false;
        item = items_[head & (N - 1)];
        head_.store(head + 1, std::memory_order_release);
        return true;
    }
    // Consumer side: the oldest item, left in the queue; false when empty.
    bool Peek(T& item) const {
        const size_t head = head_.load(std::memory_order_relaxed);
        if (head == tail_.load(std::memory_order_acquire)) return false;
        item = items_[head & (N - 1)];
        return true;
    }
    bool Empty() const {
        return head_.load(std::memory_order_acquire) == tail_.load(std::memory_order_acquire);
    }

private:
    std::array<T, N> items_{};
    std::atomic<size_t> head_{0};
    std::atomic<size_t> tail_{0};
};

} // namespace vornel
