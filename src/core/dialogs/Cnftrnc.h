#pragma once
// "Confirm Truncation": shows how many bytes follow the last whole sample and
// the first of them as characters and in hexadecimal, and asks whether to
// remove them ("Remove Them" accepts, "Leave Them" rejects).
#include <QDialog>
#include <cstdint>
#include <vector>

class QLabel;
class QLineEdit;
class QPushButton;

namespace vornel {

class TXtraDlg : public QDialog {
    Q_OBJECT
public:
    TXtraDlg(uint32_t count, const std::vector<uint8_t>& firstBytes, QWidget* parent = nullptr);

    QLabel* bytecount = nullptr;
    QLineEdit* bytes = nullptr;
    QLineEdit* hex = nullptr;
    QPushButton* OKBtn = nullptr;
    QPushButton* CancelBtn = nullptr;

    // The bytes as characters; control characters show as '.'.
    static QString CharText(const std::vector<uint8_t>& b);
    // Each byte as two upper-case hexadecimal digits followed by a blank.
    static QString HexText(const std::vector<uint8_t>& b);
};

} // namespace vornel
