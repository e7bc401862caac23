/*
 * Gives each radio button its position in items as its id, so the choice is set and read by index.
 */
#include "shell/dialogs/Radiogroup.h"

#include <QButtonGroup>
#include <QRadioButton>
#include <QVBoxLayout>

namespace vornel {

TRadioGroup::TRadioGroup(const char* name, const QString& caption, const QStringList& items, QWidget* parent)
    : QGroupBox(caption, parent), Buttons(new QButtonGroup(this)) {
    setObjectName(name);
    auto* layout = new QVBoxLayout(this);
    for (int i = 0; i < items.size(); ++i) {
        auto* radio = new QRadioButton(items[i], this);
        Buttons->addButton(radio, i);
        layout->addWidget(radio);
    }
}

// Gives -1 while no button is checked.
int TRadioGroup::ItemIndex() const {
    return Buttons->checkedId();
}

// An index without a button, -1 included, leaves the present choice as it is.
void TRadioGroup::SetItemIndex(int index) {
    if (QAbstractButton* b = Buttons->button(index)) b->setChecked(true);
}

} // namespace vornel
