#pragma once
// Shortcut texts in the settings' form ("Shift+Ctrl+X", "PgDn", "BkSp") as Qt key sequences.
#include <QKeySequence>
#include <string>
#include <vector>

namespace vornel {

// The key sequence of a shortcut text; empty for "" or an unknown key name.
QKeySequence ShortcutKeys(const std::string& text);

// The shortcut each entry answers: when the user kept a clash, the first entry
// in menu order holding the keys answers them, as a menu does (Qt would
// answer neither); the later ones answer none.
std::vector<std::string> AnsweringShortcuts(const std::vector<std::string>& shortcuts);

} // namespace vornel
