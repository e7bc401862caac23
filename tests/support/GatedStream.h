#pragma once
// A stream that waits at each read until the test lets another read through,
// so a background reader can be held at a known place.
#include <atomic>
#include <chrono>
#include <thread>

#include "support/WrappedStream.h"

namespace vornel::test {

class GatedStream : public WrappedStream {
public:
    // `allowed`: how many reads may go ahead; the test raises it to let more through.
    GatedStream(std::unique_ptr<Stream> inner, std::atomic<int>& allowed)
        : WrappedStream(std::move(inner)), allowed_(allowed) {}
    size_t Read(void* buf, size_t n) override {
        while (allowed_.load() <= 0) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        --allowed_;
        return WrappedStream::Read(buf, n);
    }

private:
    std::atomic<int>& allowed_;
};

} // namespace vornel::test
