#pragma once
// Numbers as the effects show and store them: one decimal, always with a
// decimal point, whatever the locale, so that the settings file reads the
// same everywhere.
#include <string>

namespace vornel {

std::string OneDecimal(double value);

} // namespace vornel
