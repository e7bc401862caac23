#pragma once
// A fresh, empty settings folder that the program uses (through
// VORNEL_CONFIG_DIR) while the object lives; the folder chosen before comes
// back when it goes, so no test ever reads or writes the user's settings.
#include <string>

#include "support/KeptVariable.h"
#include "support/WavFixture.h"

namespace vornel::test {

class SettingsFolder {
public:
    SettingsFolder();
    SettingsFolder(const SettingsFolder&) = delete;
    SettingsFolder& operator=(const SettingsFolder&) = delete;
    const std::string& Path() const { return dir_.Path(); }
    std::string operator/(const std::string& name) const { return dir_ / name; }
    std::vector<std::string> Names() const { return dir_.Names(); }

private:
    TempDir dir_;
    KeptVariable variable_{"VORNEL_CONFIG_DIR"};
};

} // namespace vornel::test
