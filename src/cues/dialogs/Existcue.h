#pragma once
// "Existing Cue File": the sheet chosen for writing exists; the user appends
// a file section to it, overwrites it or cancels.
#include <QDialog>
#include <string>

class QLabel;
class QPushButton;

namespace vornel {

class TExistCueDlg : public QDialog {
    Q_OBJECT
public:
    enum Choice { Cancelled = 0, Appended = 1, Overwritten = 2 }; // the exec() results

    explicit TExistCueDlg(const std::string& path, QWidget* parent = nullptr);

    QLabel* filename = nullptr; // the path and " already exists"
    QPushButton* AppendBtn = nullptr;
    QPushButton* OverwriteBtn = nullptr;
    QPushButton* CancelBtn = nullptr;
};

} // namespace vornel
