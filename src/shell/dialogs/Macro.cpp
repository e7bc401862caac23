/*
 * Edits one macro slot at a time in the dialog's widgets: LoadSlot copies a slot into the name box
 * and step list, the buttons change only those widgets, and Store writes them back to the caller's
 * table. Edits set unsaved_, and ChangesSettled consults it before another slot is loaded or Done
 * closes the dialog. The table and the presets are held by reference, so both must outlive the
 * dialog.
 */
#include "shell/dialogs/Macro.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

#include "core/Services.h"
#include "core/dialogs/Widgets.h"
#include "shell/Commands.h"
#include "shell/dialogs/Pickpre.h"

namespace vornel {

TMacroSetup::TMacroSetup(MacroSlots& macros, const ClickPresetList& presets, QWidget* parent)
    : QDialog(parent), macros_(macros), presets_(presets) {
    setObjectName("TMacroSetup");
    setWindowTitle("User Macros Setup");

    fkeylist = Named(new QComboBox(this), "fkeylist");
    // F1 sits at index 0, so the index in this box doubles as the index into macros_.
    for (int n = 1; n <= MacroSlotCount; ++n) fkeylist->addItem("F" + QString::number(n));
    availfuncs = Named(new QListWidget(this), "availfuncs");
    // The text shown is also what is stored as the step, so no separate table of commands is kept.
    ForEachMenuCommand(
        [&](const std::string& path, size_t) { availfuncs->addItem(QString::fromStdString(path)); });
    macroname = Named(new QLineEdit(this), "macroname");
    macroname->setToolTip("Optional Title for Macro");
    funclist = Named(new QListWidget(this), "funclist");
    AddBtn = Named(new QPushButton("Add  >>", this), "AddBtn");
    AddRefreshBtn = Named(new QPushButton("Add Refresh >>", this), "AddRefreshBtn");
    RemoveBtn = Named(new QPushButton("Remove", this), "RemoveBtn");
    UpBtn = Named(new QPushButton(QString::fromUtf8("\u25B2"), this), "UpBtn");
    DownBtn = Named(new QPushButton(QString::fromUtf8("\u25BC"), this), "DownBtn");
    UpBtn->setToolTip("Move Up");
    DownBtn->setToolTip("Move Down");
    StoreBtn = Named(new QPushButton("Store", this), "StoreBtn");
    DoneBtn = Named(new QPushButton("Done", this), "DoneBtn");
    HelpBtn = Named(new QPushButton("Help", this), "HelpBtn");
    // Push buttons in a dialog are auto-default unless told otherwise, and Enter in the name box
    // would then press one of them.
    for (QPushButton* b : {AddBtn, AddRefreshBtn, RemoveBtn, UpBtn, DownBtn, StoreBtn, DoneBtn, HelpBtn})
        b->setAutoDefault(false);

    // The activated signal comes from the user's choice only, so setting the index in code does
    // not run ChangeSlot.
    connect(fkeylist, &QComboBox::activated, this, &TMacroSetup::ChangeSlot);
    // textEdited ignores setText, so filling the box from a slot does not count as a change.
    connect(macroname, &QLineEdit::textEdited, this, [this] { unsaved_ = true; });
    connect(AddBtn, &QPushButton::clicked, this, &TMacroSetup::Add);
    connect(availfuncs, &QListWidget::itemDoubleClicked, this, &TMacroSetup::Add);
    // The refresh step goes straight to AddStep, past the preset question in Add.
    connect(AddRefreshBtn, &QPushButton::clicked, this, [this] { AddStep(RefreshStep); });
    connect(RemoveBtn, &QPushButton::clicked, this, &TMacroSetup::Remove);
    connect(UpBtn, &QPushButton::clicked, this, [this] { Move(-1); });
    connect(DownBtn, &QPushButton::clicked, this, [this] { Move(1); });
    connect(StoreBtn, &QPushButton::clicked, this, &TMacroSetup::Store);
    connect(DoneBtn, &QPushButton::clicked, this, &TMacroSetup::Done);
    connect(HelpBtn, &QPushButton::clicked, this, [] { UI().ShowHelp("User_Macros_Setup_Dialog"); });

    auto* grid = new QGridLayout;
    grid->addWidget(new QLabel("Invocation Function Key:", this), 0, 0);
    grid->addWidget(fkeylist, 1, 0);
    grid->addWidget(new QLabel("Macro Name:", this), 0, 2);
    grid->addWidget(macroname, 1, 2);
    grid->addWidget(new QLabel("Available Operations:", this), 2, 0);
    grid->addWidget(availfuncs, 3, 0);
    auto* middle = new QVBoxLayout;
    middle->addStretch();
    middle->addWidget(AddBtn);
    middle->addWidget(AddRefreshBtn);
    middle->addWidget(RemoveBtn);
    middle->addStretch();
    grid->addLayout(middle, 3, 1);
    grid->addWidget(new QLabel("Operations in Macro:", this), 2, 2);
    grid->addWidget(funclist, 3, 2);
    auto* arrows = new QVBoxLayout;
    arrows->addStretch();
    arrows->addWidget(UpBtn);
    arrows->addWidget(DownBtn);
    arrows->addStretch();
    grid->addLayout(arrows, 3, 3);
    auto* bottom = new QHBoxLayout;
    bottom->addStretch();
    bottom->addWidget(StoreBtn);
    bottom->addWidget(DoneBtn);
    bottom->addWidget(HelpBtn);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addLayout(bottom);
    resize(720, 420);

    fkeylist->setCurrentIndex(0);
    // Setting the index does not emit activated, so the first slot is loaded by hand.
    LoadSlot(0);
    CentreOnScreen(this);
}

void TMacroSetup::LoadSlot(int slot) {
    slot_ = slot;
    // Both widgets are emptied first, so a slot without a macro shows up blank.
    funclist->clear();
    macroname->clear();
    if (const std::optional<MacroDefinition>& m = macros_[slot]) {
        macroname->setText(QString::fromStdString(m->Name));
        for (const std::string& step : m->Steps) funclist->addItem(QString::fromStdString(step));
    }
    unsaved_ = false;
}

// An empty list deletes the slot's macro; otherwise the slot takes the name and the steps in order.
void TMacroSetup::Store() {
    std::optional<MacroDefinition>& m = macros_[slot_];
    // A name without steps is not kept: the whole slot becomes empty.
    if (funclist->count() == 0) {
        m.reset();
    } else {
        // A fresh definition replaces the old one, so the steps below are not appended to those
        // stored before.
        m.emplace();
        m->Name = macroname->text().toStdString();
        for (int k = 0; k < funclist->count(); ++k)
            m->Steps.push_back(funclist->item(k)->text().toStdString());
    }
    unsaved_ = false;
}

// Asks about changes not stored yet: Yes stores them, No drops them; false for Cancel.
bool TMacroSetup::ChangesSettled() {
    if (!unsaved_) return true;
    switch (UI().Ask("Save Changes?", Buttons::YesNoCancel, Look::Confirm)) {
    case Answer::Yes:
        Store();
        return true;
    case Answer::No:
        // unsaved_ stays set after No; the caller then either loads another slot, which clears it,
        // or closes the dialog.
        return true;
    default:
        return false;
    }
}

void TMacroSetup::ChangeSlot(int slot) {
    // Choosing the same key again also emits activated, and a reload would throw away edits not
    // yet stored.
    if (slot == slot_) return;
    if (!ChangesSettled()) {
        // The box already shows the new key, so on Cancel it is set back to the slot still being
        // edited.
        fkeylist->setCurrentIndex(slot_);
        return;
    }
    LoadSlot(slot);
}

void TMacroSetup::Add() {
    QListWidgetItem* item = availfuncs->currentItem();
    if (!item) return;
    QString step = item->text();
    if (TakesPreset(step.toStdString())) {
        TPickPreset pick(presets_, this);
        // Leaving the preset dialog without accepting adds no step at all, while accepting without
        // a preset adds the plain command.
        if (pick.exec() != QDialog::Accepted) return;
        // The preset follows in square brackets: "Item" with preset "Soft" becomes "Item [Soft]".
        if (pick.Preset) step += " [" + QString::fromStdString(*pick.Preset) + "]";
    }
    AddStep(step);
}

void TMacroSetup::AddStep(const QString& step) {
    funclist->addItem(step);
    unsaved_ = true;
}

void TMacroSetup::Remove() {
    const int row = funclist->currentRow();
    if (row < 0) return;
    // takeItem hands ownership to the caller, so the item must be deleted here.
    delete funclist->takeItem(row);
    // The step that moves up is selected, so Remove can be pressed repeatedly. Taking row 3 of
    // four steps leaves three, and min(3, 2) selects the new last one.
    if (funclist->count() > 0) funclist->setCurrentRow(std::min(row, funclist->count() - 1));
    unsaved_ = true;
}

void TMacroSetup::Move(int by) {
    const int row = funclist->currentRow(), to = row + by;
    // With nothing selected row is -1; the other tests stop the first step from moving up and the
    // last from moving down.
    if (row < 0 || to < 0 || to >= funclist->count()) return;
    // The item is taken out before it is inserted, so the target counts in the shortened list.
    // Moving A down in A, B, C leaves B, C and inserts at 1, giving B, A, C.
    funclist->insertItem(to, funclist->takeItem(row));
    funclist->setCurrentRow(to);
    unsaved_ = true;
}

void TMacroSetup::Done() {
    // Cancel in the question keeps the dialog open with its edits.
    if (ChangesSettled()) accept();
}

} // namespace vornel
