/*
 * Points VORNEL_CONFIG_DIR at the temporary folder after variable_ has saved the old value.
 */
#include "support/SettingsFolder.h"

#include <cstdlib>

namespace vornel::test {

SettingsFolder::SettingsFolder() {
    ::setenv("VORNEL_CONFIG_DIR", dir_.Path().c_str(), 1);
}

} // namespace vornel::test
