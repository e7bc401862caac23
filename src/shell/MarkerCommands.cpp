// The commands of the Markers menu: going from marker to marker, clearing
// them, and marker files.
#include <algorithm>
#include <filesystem>

#include "core/Files.h"
#include "core/Services.h"
#include "cues/Markerfile.h"
#include "shell/Editor.h"

namespace vornel {

namespace {

const char* const MarkerFilter = "Marker Files (*.mkr)|*.mkr|All Files (*.*)|*.*";

// The marker file proposed for the document: its name with ".mkr", where
// starting the program with NAME.mkr looks for it.
std::string MarkerFileName(const WaveFile& wave) {
    return std::filesystem::path(wave.FileName).replace_extension(".mkr").string();
}

} // namespace

// The marker stands a quarter of the way across the page; past the last
// marker each further Goto Next Marker beeps.
void Editor::GotoFirstMarker1Click() {
    CurrentMarker = 0;
    GotoMarker();
}

void Editor::GotoNextMarker1Click() {
    if (CurrentMarker < INT16_MAX) ++CurrentMarker;
    GotoMarker();
}

void Editor::GotoMarker() {
    if (!CurrentWave) return;
    if (CurrentMarker < 0 || static_cast<size_t>(CurrentMarker) >= Markers.size()) return UI().Beep();
    WaveFile& w = *CurrentWave;
    w.PageStart = std::max<int32_t>(0, Markers[CurrentMarker] - w.PageLength / 4);
    w.MovePage(0);
    RefreshDisplay();
}

void Editor::ClearPlaybackMarkers1Click() {
    if (!CurrentWave) return;
    ClearMarkers(Markers, CurrentWave->SelStart, CurrentWave->SelEnd);
    RefreshDisplay();
}

void Editor::ClearAllMarkers1Click() {
    Markers.clear();
    RefreshDisplay();
}

void Editor::SaveMarkersinFile1Click() {
    if (!CurrentWave) return;
    FileDialogSetup setup{"Save Markers", MarkerFilter, "mkr", MarkerFileName(*CurrentWave)};
    const std::optional<std::string> path = UI().AskSaveFileName(setup);
    if (!path || !OutputIsNotInput(*path, CurrentWave->FileName)) return;
    UI().SetCursor(CursorKind::Hourglass);
    SaveMarkerFile(*path, Markers);
    RestoreCursor();
}

void Editor::LoadMarkersfromFile1Click() {
    if (!CurrentWave) return;
    if (!Markers.empty() &&
        UI().Ask("Existing markers will be lost; continue?", Buttons::OkCancel, Look::Warning) != Answer::Ok)
        return;
    const std::optional<std::string> path =
        UI().AskOpenFileName({"Read Markers", MarkerFilter, "mkr", MarkerFileName(*CurrentWave)});
    if (path) LoadMarkerFile(*path);
}

// A file that cannot be opened is reported and the markers stay as they were.
void Editor::LoadMarkerFile(const std::string& path) {
    UI().SetCursor(CursorKind::Hourglass);
    std::optional<std::vector<int32_t>> loaded = ReadMarkerFile(path);
    RestoreCursor();
    if (!loaded) return;
    Markers = std::move(*loaded);
    SortMarkers();
    RefreshDisplay();
}

} // namespace vornel
