#pragma once
// "Pick Declicking Preset": which click preset a declicking step of a macro
// uses, or the settings current when the macro runs.
#include <QDialog>
#include <optional>
#include <string>

#include "repair/Setclick.h"

class QListWidget;
class QPushButton;

namespace vornel {

class TPickPreset : public QDialog {
    Q_OBJECT
public:
    explicit TPickPreset(const ClickPresetList& presets, QWidget* parent = nullptr);

    QListWidget* presetlist = nullptr;
    QPushButton* UseSelectedBtn = nullptr; // "Use Selected Preset"
    QPushButton* UseCurrentBtn = nullptr;  // "Use Current Settings"

    // After exec(): the preset chosen, none for the current settings.
    std::optional<std::string> Preset;
};

} // namespace vornel
