#pragma once
// "User Macros Setup": the macro editor. One slot at a time (chosen by its
// function key) gets a name and a list of steps picked from the command
// list; Store puts them into the macro table, Done leaves asking about
// unsaved changes, after which the caller writes the table to the settings.
#include <QDialog>

#include "repair/Setclick.h"
#include "shell/Macro.h"

class QComboBox;
class QLineEdit;
class QListWidget;
class QPushButton;

namespace vornel {

class TMacroSetup : public QDialog {
    Q_OBJECT
public:
    TMacroSetup(MacroSlots& macros, const ClickPresetList& presets, QWidget* parent = nullptr);

    QComboBox* fkeylist = nullptr;
    QListWidget* availfuncs = nullptr;
    QLineEdit* macroname = nullptr;
    QListWidget* funclist = nullptr;
    QPushButton* AddBtn = nullptr;
    QPushButton* AddRefreshBtn = nullptr;
    QPushButton* RemoveBtn = nullptr;
    QPushButton* UpBtn = nullptr;
    QPushButton* DownBtn = nullptr;
    QPushButton* StoreBtn = nullptr;
    QPushButton* DoneBtn = nullptr;
    QPushButton* HelpBtn = nullptr;

    bool Unsaved() const { return unsaved_; }
    int Slot() const { return slot_; } // 0 for F1

private:
    void LoadSlot(int slot);
    void Store();
    bool ChangesSettled();
    void ChangeSlot(int slot);
    void Add();
    void AddStep(const QString& step);
    void Remove();
    void Move(int by);
    void Done();

    MacroSlots& macros_;
    const ClickPresetList& presets_;
    int slot_ = 0;
    bool unsaved_ = false;
};

} // namespace vornel
