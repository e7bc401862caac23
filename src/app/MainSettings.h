#pragma once
// The preset buttons of the declick parameter dialog acting on a preset list
// kept in the settings file.
#include "repair/dialogs/Setclickdlg.h"

namespace vornel {

TSetClickDlg::PresetStore StoredClickPresets(ClickPresetList& presets);

} // namespace vornel
