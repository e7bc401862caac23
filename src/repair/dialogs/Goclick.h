#pragma once
// "Goto Click": the number of the click to go to.
#include <QDialog>

class QLineEdit;
class QPushButton;

namespace vornel {

class TGotoClkDlg : public QDialog {
    Q_OBJECT
public:
    explicit TGotoClkDlg(QWidget* parent = nullptr);

    QLineEdit* clickno = nullptr;
    QPushButton* OKBtn = nullptr;
    QPushButton* CancelBtn = nullptr;
};

} // namespace vornel
