#pragma once
// "Select Replacement Data": the sample of the replacement file to start at,
// and whether the selected region or a number of samples is replaced.
#include <QDialog>

class QLineEdit;
class QPushButton;
class QRadioButton;

namespace vornel {

class TReplaceDlg : public QDialog {
    Q_OBJECT
public:
    // The start edit shows startAt.
    explicit TReplaceDlg(int32_t startAt, QWidget* parent = nullptr);

    QLineEdit* startat = nullptr;
    QRadioButton* rep_region = nullptr;
    QRadioButton* rep_nsamps = nullptr;
    QLineEdit* length = nullptr;
    QPushButton* OKBtn = nullptr;
    QPushButton* CancelBtn = nullptr;
    QPushButton* HelpBtn = nullptr;
};

} // namespace vornel
