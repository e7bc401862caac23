#pragma once
// Lists of names as the dialogs show them: sorted without regard to case.
#include <QStringList>

class QListWidget;

namespace vornel {

// Fills list with the names in alphabetical order, without regard to case,
// none selected and without signalling a selection.
void FillSortedNames(QListWidget* list, QStringList names);

} // namespace vornel
