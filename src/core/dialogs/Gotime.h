#pragma once
// "Goto Time": a time text and which selection mark it sets (start, end or none).
#include <QDialog>

class QLineEdit;
class QPushButton;
class QRadioButton;

namespace vornel {

class TGotoTimeDlg : public QDialog {
    Q_OBJECT
public:
    explicit TGotoTimeDlg(QWidget* parent = nullptr);

    QLineEdit* time = nullptr;
    QRadioButton* setstart = nullptr;
    QRadioButton* setend = nullptr;
    QRadioButton* setnone = nullptr;
    QPushButton* OKBtn = nullptr;
    QPushButton* CancelBtn = nullptr;
    QPushButton* HelpBtn = nullptr;

    int Mark() const; // 0 start, 1 end, 2 none
};

} // namespace vornel
