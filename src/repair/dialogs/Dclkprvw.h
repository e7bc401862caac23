#pragma once
// "Declick Preview Parameters": the small window beside a running declick
// preview. Its controls hold no values of their own: every bar, switch and
// shape writes straight into the declick parameters the playback reads for
// each buffer, and a preset sets them all at once. Stop ends the preview,
// Remove ends it and has the clicks removed with the values reached.
#include <QDialog>
#include <functional>

#include "repair/Dclkprvw.h"
#include "repair/Setclick.h"

class QCheckBox;
class QLabel;
class QListWidget;
class QPushButton;
class QRadioButton;
class QScrollBar;

namespace vornel {

class TDeclickPreviewDlg : public QDialog {
    Q_OBJECT
public:
    // stop presses the main window's stop command; remove asks for the
    // removal after the preview and then stops.
    TDeclickPreviewDlg(DeclickParams& params, const ClickPresetList& presets, std::function<void()> stop,
                       std::function<void()> remove, QWidget* parent = nullptr);

    QScrollBar* wndszscrl = nullptr;
    QScrollBar* clkwidscrl = nullptr;
    QScrollBar* repwidscrl = nullptr;
    QScrollBar* relampscrl = nullptr;
    QScrollBar* reloffscrl = nullptr;
    QLabel* wndsztxt = nullptr;
    QLabel* clkwidtxt = nullptr;
    QLabel* repwidtxt = nullptr;
    QLabel* relamptxt = nullptr;
    QLabel* relofftxt = nullptr;

    QRadioButton* hill = nullptr;
    QRadioButton* spike = nullptr;
    QRadioButton* instant = nullptr;
    QRadioButton* step = nullptr;
    QRadioButton* blip = nullptr;
    QRadioButton* model = nullptr;

    QCheckBox* declickon = nullptr;
    QCheckBox* procleftchk = nullptr;
    QCheckBox* procrightchk = nullptr;
    QCheckBox* usechng = nullptr;
    QCheckBox* bezier = nullptr;
    QCheckBox* arrepair = nullptr;
    QCheckBox* diffonly = nullptr;

    QLabel* clickcount = nullptr;
    QLabel* lastclickcount = nullptr;
    QListWidget* click_types = nullptr;

    QPushButton* BitBtn1 = nullptr; // Stop
    QPushButton* BitBtn2 = nullptr; // Help
    QPushButton* BitBtn3 = nullptr; // Remove

    void click_typesClick(const QString& name);

    // Esc stops the preview rather than hiding the window while it plays on.
    void reject() override;

private:
    QScrollBar* Bar(PreviewBar bar) const;
    QLabel* Text(PreviewBar bar) const;
    void Show(PreviewBar bar, int16_t position);
    void CheckShape(int shape);

    DeclickParams& params_;
    const ClickPresetList& presets_;
    PreviewBars bars_;
    std::function<void()> stop_;
};

} // namespace vornel
