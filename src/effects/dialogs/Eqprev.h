#pragma once
// "Equalise Preview": the window beside a running equalise preview. Its ten
// sliders set the band levels the playback reads for each buffer, the curve
// shows the response they make, By-Pass lets the sound through unchanged;
// the presets set all ten at once, and new ones are named, stored and
// deleted here. Stop ends the preview.
#include <QDialog>
#include <array>
#include <functional>
#include <string>

#include "effects/EqPresets.h"

class QCheckBox;
class QLabel;
class QListWidget;
class QPushButton;
class QSlider;

namespace vornel {

class EqCurve;

// What the dialog asks of the main window; each preset change is stored there.
struct EqPreviewActions {
    std::function<void()> Stop;
    std::function<void(const std::string& name)> AddPreset;
    std::function<void(const std::string& name)> DelPreset;
    std::function<void()> RestorePresets;
};

class TEqualisePreview : public QDialog {
    Q_OBJECT
public:
    // rate is the document's sample rate, at which the curve is drawn.
    TEqualisePreview(EqualiseSettings& settings, const EQPresetList& presets, double rate,
                     EqPreviewActions actions, QWidget* parent = nullptr);

    std::array<QSlider*, EQBands> sliders{}; // set31 .. set16k
    std::array<QLabel*, EQBands> levels{};   // posn31 .. posn16k
    QCheckBox* bypass = nullptr;
    QPushButton* stopbtn = nullptr;
    QPushButton* BitBtn2 = nullptr; // Help
    QListWidget* presets = nullptr;
    QPushButton* addpreset = nullptr;
    QPushButton* delpreset = nullptr;
    QPushButton* restorepresets = nullptr;
    EqCurve* curve = nullptr;

    void presetsClick(const QString& name);
    void addpresetClick();
    void delpresetClick();
    void restorepresetsClick();

    // Esc stops the preview rather than hiding the window while it plays on.
    void reject() override;

private:
    void SliderChange(int band, int position);
    void FillPresets();

    EqualiseSettings& settings_;
    const EQPresetList& presets_;
    EqPreviewActions actions_;
};

} // namespace vornel
