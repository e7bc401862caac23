#pragma once
// A stream that hands every call on to another one; tests derive from it to
// watch or hold the reads.
#include <memory>

#include "core/Stream.h"

namespace vornel::test {

class WrappedStream : public Stream {
public:
    explicit WrappedStream(std::unique_ptr<Stream> inner) : inner_(std::move(inner)) {}
    size_t Read(void* buf, size_t n) override { return inner_->Read(buf, n); }
    size_t Write(const void* buf, size_t n) override { return inner_->Write(buf, n); }
    bool Seek(uint64_t pos) override { return inner_->Seek(pos); }
    uint64_t Tell() const override { return inner_->Tell(); }
    uint64_t Size() const override { return inner_->Size(); }
    bool Truncate(uint64_t length) override { return inner_->Truncate(length); }

private:
    std::unique_ptr<Stream> inner_;
};

} // namespace vornel::test
