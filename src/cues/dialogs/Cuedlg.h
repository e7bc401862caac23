#pragma once
// "Add Cue Point": the kind of cue, the safety margin of a new track and
// whether the selection start moves to the cue.
#include <QDialog>

#include "cues/Cuepoints.h"

class QButtonGroup;
class QCheckBox;
class QGroupBox;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace vornel {

class TAddCueDlg : public QDialog {
    Q_OBJECT
public:
    // `margin`: the safety margin in milliseconds that `safety` starts with.
    explicit TAddCueDlg(int margin, QWidget* parent = nullptr);

    QGroupBox* cuetype = nullptr;      // "Cue Point Type "
    QRadioButton* newtrack = nullptr;  // "New Track with Safety Margin of:"
    QLineEdit* safety = nullptr;       // the margin in ms
    QRadioButton* trackidx1 = nullptr; // "Track, index 1"
    QRadioButton* trackidx0 = nullptr; // "Track, index 0"
    QRadioButton* index = nullptr;     // "Index"
    QCheckBox* setstartmk = nullptr;   // "Set Start Mark"
    QPushButton* OKBtn = nullptr;
    QPushButton* CancelBtn = nullptr;
    QPushButton* HelpBtn = nullptr;

    CueKind Kind() const;
    int Margin() const;

private:
    QButtonGroup* kinds_ = nullptr;
};

} // namespace vornel
