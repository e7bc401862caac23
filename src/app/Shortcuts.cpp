/*
 * Parses shortcut texts into Qt key sequences and settles repeated ones by exact text, the
 * earliest entry winning. Neither function keeps state between calls.
 */
#include "Shortcuts.h"

#include <QStringList>
#include <set>

namespace vornel {

QKeySequence ShortcutKeys(const std::string& text) {
    if (text.empty()) return {};
    QStringList parts = QString::fromStdString(text).split('+');
    QString key = parts.takeLast();
    Qt::KeyboardModifiers modifiers;
    for (const QString& part : parts) {
        if (part == "Shift")
            modifiers |= Qt::ShiftModifier;
        else if (part == "Ctrl")
            modifiers |= Qt::ControlModifier;
        else if (part == "Alt")
            modifiers |= Qt::AltModifier;
        else
            return {};
    }
    // The settings' names that Qt spells differently.
    if (key == "PgDn")
        key = "PgDown";
    else if (key == "BkSp")
        key = "Backspace";
    else if (key == "Enter")
        key = "Return";
    const QKeySequence single = QKeySequence::fromString(key, QKeySequence::PortableText);
    // The key must be one plain key: a text Qt reads as a sequence of several, or as carrying its
    // own modifier, gives an empty result.
    if (single.count() != 1 || single[0].keyboardModifiers() != Qt::NoModifier) return {};
    return QKeySequence(QKeyCombination(modifiers, single[0].key()));
}

std::vector<std::string> AnsweringShortcuts(const std::vector<std::string>& shortcuts) {
    std::vector<std::string> answering;
    std::set<std::string> taken;
    // The result keeps one entry per input, so indexes still match: "F5", "", "F5" gives "F5", "",
    // "".
    for (const std::string& keys : shortcuts)
        answering.push_back(keys.empty() || !taken.insert(keys).second ? std::string() : keys);
    return answering;
}

} // namespace vornel
