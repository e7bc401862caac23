/*
 * Sorts its own copy of the names and refills the list with signals blocked until it returns.
 */
#include "core/dialogs/Namelist.h"

#include <QListWidget>
#include <QSignalBlocker>

namespace vornel {

void FillSortedNames(QListWidget* list, QStringList names) {
    names.sort(Qt::CaseInsensitive);
    const QSignalBlocker quiet(list);
    list->clear();
    list->addItems(names);
    list->setCurrentItem(nullptr);
}

} // namespace vornel
