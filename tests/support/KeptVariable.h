#pragma once
// An environment variable as it was when the object was made: put back, or
// removed again, when the object goes.
#include <optional>
#include <string>

namespace vornel::test {

class KeptVariable {
public:
    explicit KeptVariable(std::string name);
    ~KeptVariable();
    KeptVariable(const KeptVariable&) = delete;
    KeptVariable& operator=(const KeptVariable&) = delete;

private:
    std::string name_;
    std::optional<std::string> before_;
};

} // namespace vornel::test
