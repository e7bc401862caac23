#pragma once
// The small text prompt: a modal box titled "Vornel" with a question, an
// edit box, OK and Cancel.
#include <QString>
#include <optional>

class QWidget;

namespace vornel {

// The text typed, or none on Cancel.
std::optional<QString> prompt(QWidget* parent, const QString& question);

} // namespace vornel
