/*
 * Shows the threshold and factor of a running compress preview and steps them by arrows. An arrow
 * press changes the settings through ThresholdArrow or FactorArrow, then ShowValues writes both
 * edits again from those settings, so the edits are display only and hold no state. Stop and Esc
 * both end in the stop_ callback.
 */
#include "effects/dialogs/Compress.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "core/Services.h"
#include "core/dialogs/Widgets.h"
#include "effects/dialogs/UpDown.h"

namespace vornel {

// settings is kept by reference and written by the handlers, so it must outlive the window. stop
// is called without a test, so it must hold a function.
TCompPreview::TCompPreview(CompressSettings& settings, std::function<void()> stop, QWidget* parent)
    : QDialog(parent), settings_(settings), stop_(std::move(stop)) {
    setObjectName("TCompPreview");
    setWindowTitle("Compression Preview");
    // Always on top, with a title but no title-bar buttons: Stop ends it.
    setWindowFlags(Qt::Dialog | Qt::WindowStaysOnTopHint | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    setModal(false);

    const auto edit = [this](const char* name) {
        auto* e = Named(new QLineEdit(this), name);
        e->setReadOnly(true);
        e->setFocusPolicy(Qt::NoFocus);
        e->setAlignment(Qt::AlignRight);
        e->setFixedWidth(70);
        return e;
    };
    compress_threshold = edit("compress_threshold");
    compress_factor = edit("compress_factor");
    UpDown3 = Named(new UpDown(this), "UpDown3");
    UpDown4 = Named(new UpDown(this), "UpDown4");
    // The comma runs the step first and the refresh second, so the text shows the new value.
    connect(UpDown3, &UpDown::Up, this, [this] { ThresholdArrow(settings_, true), ShowValues(); });
    connect(UpDown3, &UpDown::Down, this, [this] { ThresholdArrow(settings_, false), ShowValues(); });
    connect(UpDown4, &UpDown::Up, this, [this] { FactorArrow(settings_, true), ShowValues(); });
    connect(UpDown4, &UpDown::Down, this, [this] { FactorArrow(settings_, false), ShowValues(); });

    bypass = Named(new QCheckBox("By-Pass", this), "bypass");
    // Set before the connection is made, so that showing the stored state does not write it back.
    bypass->setChecked(settings_.CompressBypass);
    connect(bypass, &QCheckBox::toggled, this, [this](bool on) { settings_.CompressBypass = on; });

    auto* values = new QGridLayout;
    values->addWidget(new QLabel("Threshold:", this), 0, 0);
    values->addWidget(compress_threshold, 0, 1);
    values->addWidget(UpDown3, 0, 2);
    values->addWidget(new QLabel("Factor:", this), 1, 0);
    values->addWidget(compress_factor, 1, 1);
    values->addWidget(UpDown4, 1, 2);
    values->addWidget(bypass, 2, 0, 1, 3);

    stopbtn = Named(new QPushButton("Stop", this), "stopbtn");
    BitBtn2 = Named(new QPushButton("Help", this), "BitBtn2");
    stopbtn->setDefault(true);
    connect(stopbtn, &QPushButton::clicked, this, [this] { stop_(); });
    connect(BitBtn2, &QPushButton::clicked, this, [] { UI().ShowHelp("Compress_Preview"); });
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(stopbtn);
    buttons->addWidget(BitBtn2);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(values);
    layout->addLayout(buttons);
    ShowValues();
    // With the focus here the Up and Down keys step the threshold from the start.
    UpDown3->setFocus();
    CentreOnScreen(this);
}

void TCompPreview::ShowValues() {
    compress_threshold->setText(QString::fromStdString(ThresholdText(settings_.CompressThreshold)));
    compress_factor->setText(QString::fromStdString(FactorText(settings_.CompressFactor)));
}

// QDialog::reject is not called, so nothing here hides the window. QDialog sends a close request
// through reject as well, and ignores it if the window is still visible afterwards.
void TCompPreview::reject() {
    stop_();
}

} // namespace vornel
