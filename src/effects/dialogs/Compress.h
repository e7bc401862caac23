#pragma once
// "Compression Preview": the small window beside a running compress preview.
// Its arrows step the threshold and the factor the playback reads for each
// buffer, By-Pass lets the sound through unchanged, Stop ends the preview.
#include <QDialog>
#include <functional>

#include "effects/Compressor.h"

class QCheckBox;
class QLineEdit;
class QPushButton;

namespace vornel {

class UpDown;

class TCompPreview : public QDialog {
    Q_OBJECT
public:
    // stop presses the main window's stop command.
    TCompPreview(CompressSettings& settings, std::function<void()> stop, QWidget* parent = nullptr);

    QLineEdit* compress_threshold = nullptr;
    UpDown* UpDown3 = nullptr;
    QLineEdit* compress_factor = nullptr;
    UpDown* UpDown4 = nullptr;
    QCheckBox* bypass = nullptr;
    QPushButton* stopbtn = nullptr;
    QPushButton* BitBtn2 = nullptr; // Help

    // Esc stops the preview rather than hiding the window while it plays on.
    void reject() override;

private:
    void ShowValues();

    CompressSettings& settings_;
    std::function<void()> stop_;
};

} // namespace vornel
