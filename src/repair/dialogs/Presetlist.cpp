/*
 * Gathers the presets' names, converted from UTF-8, and leaves sorting and filling to
 * FillSortedNames.
 */
#include "repair/dialogs/Presetlist.h"

#include "core/dialogs/Namelist.h"

namespace vornel {

void FillPresetNames(QListWidget* list, const ClickPresetList& presets) {
    QStringList names;
    for (const ClickPreset& p : presets) names << QString::fromStdString(p.Name);
    FillSortedNames(list, names);
}

} // namespace vornel
