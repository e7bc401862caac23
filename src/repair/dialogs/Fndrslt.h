#pragma once
// "Find Clicks Result": how many potential clicks the search found, with a
// Remove button that closes the dialog asking for their removal.
#include <QDialog>

class QLabel;
class QPushButton;

namespace vornel {

class TFindResultDlg : public QDialog {
    Q_OBJECT
public:
    static constexpr int RemoveResult = 2; // the result when left with Remove

    explicit TFindResultDlg(int count, QWidget* parent = nullptr);

    QLabel* nclicks = nullptr;
    QPushButton* OKBtn = nullptr;
    QPushButton* RemoveBtn = nullptr;
};

} // namespace vornel
