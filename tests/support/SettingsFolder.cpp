#include "support/SettingsFolder.h"

#include <cstdlib>

namespace vornel::test {

namespace {
constexpr const char* Variable = "VORNEL_CONFIG_DIR";
}

SettingsFolder::SettingsFolder() {
    if (const char* value = std::getenv(Variable)) before_ = value;
    ::setenv(Variable, dir_.Path().c_str(), 1);
}

SettingsFolder::~SettingsFolder() {
    if (before_)
        ::setenv(Variable, before_->c_str(), 1);
    else
        ::unsetenv(Variable);
}

} // namespace vornel::test
