#pragma once
// Shortcut texts in the settings' form ("Shift+Ctrl+X", "PgDn", "BkSp") as Qt key sequences.
#include <QKeySequence>
#include <string>

namespace vornel {

// The key sequence of a shortcut text; empty for "" or an unknown key name.
QKeySequence ShortcutKeys(const std::string& text);

} // namespace vornel
