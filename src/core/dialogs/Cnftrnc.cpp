/*
 * Asks whether the bytes after a file's last whole sample should be cut off. The constructor
 * passes the first bytes through CharText and HexText to fill two read-only lines, and the two
 * buttons end the dialog as accepted or rejected. The file is not touched here, so the caller has
 * to act on the result.
 */
#include "core/dialogs/Cnftrnc.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "core/dialogs/Widgets.h"

namespace vornel {

namespace {
QLineEdit* ReadOnlyEdit(const char* name, const QString& text, QWidget* parent) {
    auto* edit = Named(new QLineEdit(text, parent), name);
    edit->setReadOnly(true);
    edit->setMinimumWidth(360);
    // Shows a long text from its beginning, since the first bytes are the ones of interest.
    edit->setCursorPosition(0);
    return edit;
}
} // namespace

TXtraDlg::TXtraDlg(uint32_t count, const std::vector<uint8_t>& firstBytes, QWidget* parent)
    : QDialog(parent) {
    setObjectName("TXtraDlg");
    setWindowTitle("Confirm Truncation");

    // This is the full count, which can be larger than the number of bytes listed below it.
    bytecount = Named(new QLabel(QString::number(count), this), "bytecount");
    bytes = ReadOnlyEdit("bytes", CharText(firstBytes), this);
    hex = ReadOnlyEdit("hex", HexText(firstBytes), this);

    OKBtn = Named(new QPushButton("Remove Them", this), "OKBtn");
    OKBtn->setDefault(true);
    CancelBtn = Named(new QPushButton("Leave Them", this), "CancelBtn");
    connect(OKBtn, &QPushButton::clicked, this, &QDialog::accept);
    connect(CancelBtn, &QPushButton::clicked, this, &QDialog::reject);

    auto* countRow = new QHBoxLayout;
    countRow->addWidget(new QLabel("There are", this));
    countRow->addWidget(bytecount);
    countRow->addWidget(new QLabel("spurious bytes in the file, starting with: ", this));
    countRow->addStretch();

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(OKBtn);
    buttons->addWidget(CancelBtn);

    auto* layout = new QGridLayout(this);
    layout->addLayout(countRow, 0, 0, 1, 2);
    layout->addWidget(bytes, 1, 0, 1, 2);
    layout->addWidget(new QLabel("(in hexadecimal):", this), 2, 0);
    layout->addWidget(hex, 3, 0, 1, 2);
    layout->addLayout(buttons, 4, 0, 1, 2);
}

QString TXtraDlg::CharText(const std::vector<uint8_t>& b) {
    QString text;
    // Other bytes are taken as Latin-1 code points: 0x41 shows as A and 0xE9 as é.
    for (uint8_t c : b) text += (c < 0x20 || (c >= 0x7F && c < 0xA0)) ? QChar('.') : QChar(c);
    return text;
}

QString TXtraDlg::HexText(const std::vector<uint8_t>& b) {
    QString text;
    // Padding with 0 keeps each byte two digits wide: 10 becomes "0A ".
    for (uint8_t c : b) text += QString("%1 ").arg(c, 2, 16, QChar('0')).toUpper();
    return text;
}

} // namespace vornel
