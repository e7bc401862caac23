// Recording a new WAV file from the input device and opening it.
#include <filesystem>

#include "core/Globals.h"
#include "core/Services.h"
#include "core/Settings.h"
#include "shell/Editor.h"

namespace vornel {

// Closes the current document, asks for a file name, records into that file through the dialog and
// then opens it, adding the markers collected meanwhile.
void Editor::Record1Click() {
    if (Recording || !QuerySave()) return;
    CloseDocument();
    ShowStatusPanel(false);
    SetCaption("Vornel");
    RebuildViewMenu();
    RefreshDisplay();
    const std::optional<std::string> path =
        UI().AskSaveFileName({"Record New WAV File", WavFilter, "wav", ""});
    if (!path) return;
    std::vector<int32_t> recorded;
    Prog.AdoptRate(Config.recordrate == 1 ? 48000 : 44100);
    Recording = true;
    ShowRecordingDialog(*path, recorded);
    Recording = false;
    std::error_code ec;
    if (!std::filesystem::exists(*path, ec) || !OpenWaveFile(*path)) return;
    // Reached only once the new file is open; the markers are appended at the end, so they need
    // sorting.
    Markers.insert(Markers.end(), recorded.begin(), recorded.end());
    SortMarkers();
    RefreshDisplay();
}

} // namespace vornel
