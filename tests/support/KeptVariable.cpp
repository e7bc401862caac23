/*
 * Copies the variable's value at construction, since getenv's pointer may not survive a later
 * setenv, and keeps unset distinct from empty.
 */
#include "support/KeptVariable.h"

#include <cstdlib>
#include <utility>

namespace vornel::test {

KeptVariable::KeptVariable(std::string name) : name_(std::move(name)) {
    if (const char* value = std::getenv(name_.c_str())) before_ = value;
}

KeptVariable::~KeptVariable() {
    if (before_)
        ::setenv(name_.c_str(), before_->c_str(), 1);
    else
        ::unsetenv(name_.c_str());
}

} // namespace vornel::test
