#pragma once
// "Mark Region": start and end of a selection, as times or as sample numbers.
#include <QDialog>

class QGroupBox;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace vornel {

class Tmarkrgndlg : public QDialog {
    Q_OBJECT
public:
    explicit Tmarkrgndlg(QWidget* parent = nullptr);

    QLineEdit* starttime = nullptr;
    QLineEdit* endtime = nullptr;
    QGroupBox* marktype = nullptr;
    QRadioButton* bytime = nullptr;   // "Mark by Time"
    QRadioButton* bysample = nullptr; // "Mark by Sample#"
    QPushButton* OKBtn = nullptr;
    QPushButton* CancelBtn = nullptr;
    QPushButton* HelpBtn = nullptr;

    bool BySample() const;
};

} // namespace vornel
