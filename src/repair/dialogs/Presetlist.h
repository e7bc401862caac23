#pragma once
// The click presets as the dialogs list them.
#include "repair/Setclick.h"

class QListWidget;

namespace vornel {

// Fills list with the presets' names in alphabetical order, without regard
// to case, none selected and without signalling a selection.
void FillPresetNames(QListWidget* list, const ClickPresetList& presets);

} // namespace vornel
