/*
 * Fills a list with the preset names, and each of the two buttons sets Preset and then accepts.
 * The result code does not tell the two answers apart, and a cancelled dialog leaves Preset empty
 * just as "current settings" does, so a caller must check for acceptance before reading Preset.
 */
#include "shell/dialogs/Pickpre.h"

#include <QHBoxLayout>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

#include "core/dialogs/Widgets.h"

namespace vornel {

TPickPreset::TPickPreset(const ClickPresetList& presets, QWidget* parent) : QDialog(parent) {
    setObjectName("TPickPreset");
    setWindowTitle("Pick Declicking Preset");
    presetlist = Named(new QListWidget(this), "presetlist");
    for (const ClickPreset& p : presets) presetlist->addItem(QString::fromStdString(p.Name));
    presetlist->setCurrentRow(0);
    UseSelectedBtn = Named(new QPushButton("Use Selected Preset", this), "UseSelectedBtn");
    UseCurrentBtn = Named(new QPushButton("Use Current Settings", this), "UseCurrentBtn");
    UseSelectedBtn->setDefault(true);
    // With no presets there is no current row either, and only the current settings can be chosen.
    UseSelectedBtn->setEnabled(presetlist->count() > 0);

    connect(UseSelectedBtn, &QPushButton::clicked, this, [this] {
        if (QListWidgetItem* item = presetlist->currentItem()) Preset = item->text().toStdString();
        accept();
    });
    // Goes through the button, so a double click runs the same handler as a press.
    connect(presetlist, &QListWidget::itemDoubleClicked, UseSelectedBtn, &QPushButton::click);
    connect(UseCurrentBtn, &QPushButton::clicked, this, [this] {
        Preset.reset();
        accept();
    });

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(UseSelectedBtn);
    buttons->addWidget(UseCurrentBtn);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(presetlist);
    layout->addLayout(buttons);
    CentreOnScreen(this);
}

} // namespace vornel
