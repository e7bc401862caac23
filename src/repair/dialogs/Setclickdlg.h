#pragma once
// "Click Detection/Repair Parameters": the six declick numbers as coupled
// scroll bars, the click shape with its pictures, the four switches and the
// click presets, which can be chosen, added, deleted and restored here.
#include <QDialog>
#include <functional>

#include "repair/Declick.h"
#include "repair/Setclick.h"

class QCheckBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QRadioButton;
class QScrollBar;

namespace vornel {

class TSetClickDlg : public QDialog {
    Q_OBJECT
public:
    // What the preset buttons do to the stored list; each also writes it.
    struct PresetStore {
        std::function<void(const ClickPreset&)> Add;
        std::function<void(const std::string& name)> Delete;
        std::function<void()> Restore;
    };
    static constexpr int FindResult = 2; // the dialog's result when closed with Find

    // Shows the parameters; FindBtn is enabled only when canFind.
    TSetClickDlg(const DeclickParams& params, const ClickPresetList& presets, PresetStore store, bool canFind,
                 QWidget* parent = nullptr);

    // The parameters as the dialog holds them: positions, switches and shape.
    void TakeParams(DeclickParams& params) const;

    QScrollBar* WindowSizeScroll = nullptr;
    QScrollBar* WidthScroll = nullptr;
    QScrollBar* RepairScroll = nullptr;
    QScrollBar* DisplayWidthScroll = nullptr;
    QScrollBar* RelAmpScroll = nullptr;
    QScrollBar* OffsetScroll = nullptr;
    QLabel* WindowSizeText = nullptr;
    QLabel* WidthText = nullptr;
    QLabel* RepairText = nullptr;
    QLabel* DisplayWidthText = nullptr;
    QLabel* RelAmpText = nullptr;
    QLabel* RelOffsetText = nullptr;

    QRadioButton* hill = nullptr;
    QRadioButton* spike = nullptr;
    QRadioButton* instantrise = nullptr;
    QRadioButton* step = nullptr;
    QRadioButton* blip = nullptr;
    QRadioButton* model = nullptr;

    QListWidget* click_types = nullptr;
    QLineEdit* newname = nullptr;
    QPushButton* addpreset = nullptr;
    QPushButton* delpreset = nullptr;
    QPushButton* restorepresets = nullptr;

    QCheckBox* processleft = nullptr;
    QCheckBox* processright = nullptr;
    QCheckBox* inclinterps = nullptr;
    QCheckBox* bezieroption = nullptr;
    QCheckBox* arrepair = nullptr;

    QPushButton* HelpBtn = nullptr;
    QPushButton* CancelBtn = nullptr;
    QPushButton* OKBtn = nullptr;
    QPushButton* FindBtn = nullptr;

    void click_typesClick(const QString& name);
    void addpresetClick();
    void delpresetClick();
    void restorepresetsClick();

private:
    void WindowSizeScrollChange();
    void WidthScrollChange();
    void RepairScrollChange();
    void FillPresetList();
    void CheckShape(int shape);
    int16_t ShapeChosen() const;
    ClickPreset PresetShown() const; // the seven values the dialog shows, without a name

    const ClickPresetList& presets_;
    PresetStore store_;
};

} // namespace vornel
