#pragma once
// "Go To Cue Point": the list of cues by track and index, and whether the
// selection start moves to the cue chosen.
#include <QDialog>
#include <string>
#include <vector>

class QCheckBox;
class QListWidget;
class QPushButton;

namespace vornel {

class TGoCueDlg : public QDialog {
    Q_OBJECT
public:
    TGoCueDlg(const std::vector<std::string>& lines, QWidget* parent = nullptr);

    QListWidget* cuelist = nullptr;
    QCheckBox* setstartmk = nullptr; // "Set Start Mark"
    QPushButton* OKBtn = nullptr;
    QPushButton* CancelBtn = nullptr;
};

} // namespace vornel
