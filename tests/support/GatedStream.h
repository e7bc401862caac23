#pragma once
// A stream that waits at each read until the test lets another read through,
// so a background reader can be held at a known place.
#include <atomic>
#include <chrono>
#include <memory>
#include <thread>

#include "core/Stream.h"

namespace vornel::test {

class GatedStream : public Stream {
public:
    // `allowed`: how many reads may go ahead; the test raises it to let more through.
    GatedStream(std::unique_ptr<Stream> inner, std::atomic<int>& allowed)
        : inner_(std::move(inner)), allowed_(allowed) {}
    size_t Read(void* buf, size_t n) override {
        while (allowed_.load() <= 0) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        --allowed_;
        return inner_->Read(buf, n);
    }
    size_t Write(const void* buf, size_t n) override { return inner_->Write(buf, n); }
    bool Seek(uint64_t pos) override { return inner_->Seek(pos); }
    uint64_t Tell() const override { return inner_->Tell(); }
    uint64_t Size() const override { return inner_->Size(); }
    bool Truncate(uint64_t length) override { return inner_->Truncate(length); }

private:
    std::unique_ptr<Stream> inner_;
    std::atomic<int>& allowed_;
};

} // namespace vornel::test
