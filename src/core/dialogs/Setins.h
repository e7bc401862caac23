#pragma once
// "Set Insertion Length": the length of a silence insertion mark, as a time
// or as a number of samples.
#include <QDialog>

class QLineEdit;
class QPushButton;
class QRadioButton;

namespace vornel {

class TInsertLength : public QDialog {
    Q_OBJECT
public:
    explicit TInsertLength(QWidget* parent = nullptr);

    QLineEdit* len = nullptr;
    QRadioButton* time = nullptr;    // "Time (min:sec.frac)", chosen at start
    QRadioButton* samples = nullptr; // "Exact Number of Samples"
    QPushButton* OKBtn = nullptr;
    QPushButton* CancelBtn = nullptr;
    QPushButton* HelpBtn = nullptr;
};

} // namespace vornel
