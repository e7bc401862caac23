#pragma once
// "Find Track Gaps": the level below which a stretch counts as a pause
// between tracks and the shortest pause.
#include <QDialog>

#include "cues/Gaps.h"

class QLineEdit;
class QPushButton;

namespace vornel {

class TTrackGapsDlg : public QDialog {
    Q_OBJECT
public:
    // `margin`: the safety margin in ms each track cue is placed before its sound.
    TTrackGapsDlg(const GapParams& params, int margin, QWidget* parent = nullptr);

    QLineEdit* gaplevel = nullptr; // dB below full scale, e.g. -50
    QLineEdit* gappause = nullptr; // seconds
    QPushButton* OKBtn = nullptr;
    QPushButton* CancelBtn = nullptr;

    // The values typed; one that is no number keeps the value the dialog began with.
    GapParams Params() const;

private:
    GapParams initial_;
};

} // namespace vornel
