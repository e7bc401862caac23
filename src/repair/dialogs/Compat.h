#pragma once
// "Compatible Block Parameters": the time limit for the search (in the time
// format), the relative sample size and the search direction.
#include <QDialog>

class QCheckBox;
class QLineEdit;
class QPushButton;

namespace vornel {

class TSetCompatParam : public QDialog {
    Q_OBJECT
public:
    TSetCompatParam(const QString& timeLimit, const QString& relSize, bool forwards, QWidget* parent = nullptr);

    QLineEdit* timelimit = nullptr;
    QLineEdit* relsize = nullptr;
    QCheckBox* forwards = nullptr;
    QPushButton* OKBtn = nullptr;
    QPushButton* CancelBtn = nullptr;
    QPushButton* HelpBtn = nullptr;
};

} // namespace vornel
