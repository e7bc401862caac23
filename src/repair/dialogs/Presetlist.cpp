#include "repair/dialogs/Presetlist.h"

#include <QListWidget>
#include <QSignalBlocker>

namespace vornel {

void FillPresetNames(QListWidget* list, const ClickPresetList& presets) {
    QStringList names;
    for (const ClickPreset& p : presets) names << QString::fromStdString(p.Name);
    names.sort(Qt::CaseInsensitive);
    const QSignalBlocker quiet(list);
    list->clear();
    list->addItems(names);
    list->setCurrentItem(nullptr);
}

} // namespace vornel
