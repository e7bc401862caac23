// The Other Effects menu: Normalise, Compress and Equalise with undo or as a
// direct overwrite, their previews through the playback engine, and the
// equaliser presets.
#include "core/Globals.h"
#include "core/Services.h"
#include "effects/Normalise.h"
#include "shell/Editor.h"
#include "shell/EqPresetstore.h"

namespace vornel {

namespace {

// A direct overwrite changes the file under the display cache.
void AfterDirect(WaveFile& wave) {
    wave.Reread = true;
    RefreshDisplay();
}

} // namespace

void Editor::Normalize1Click() {
    if (!CurrentWave) return;
    if (Normalise(*CurrentWave, false) == NormaliseResult::Silent)
        ShowStatusNote(" Selection is digital silence: nothing to normalise");
    else
        RefreshDisplay();
}

void Editor::NormalizedirectOverwrite1Click() {
    if (!CurrentWave || !VerifyDirectOverwrite(true)) return;
    if (Normalise(*CurrentWave, true) == NormaliseResult::Silent)
        ShowStatusNote(" Selection is digital silence: nothing to normalise");
    else
        AfterDirect(*CurrentWave);
}

void Editor::Compress1Click() {
    if (CurrentWave) Compress(*CurrentWave, false, CompressFactor, CompressThreshold);
    RefreshDisplay();
}

void Editor::CompressDirectOverwrite1Click() {
    if (!CurrentWave || !VerifyDirectOverwrite(true)) return;
    Compress(*CurrentWave, true, CompressFactor, CompressThreshold);
    AfterDirect(*CurrentWave);
}

void Editor::EqualiseWithUndo1Click() {
    if (CurrentWave) Equalise(*CurrentWave, false, EQState, EQGains);
    RefreshDisplay();
}

void Editor::EqualiseDirectOverwrite1Click() {
    if (!CurrentWave || !VerifyDirectOverwrite(true)) return;
    Equalise(*CurrentWave, true, EQState, EQGains);
    AfterDirect(*CurrentWave);
}

// The previews loop the selection as the file holds it.
void Editor::CompressPreview1Click() {
    if (Playing || !CurrentWave) return;
    Prog.CancelFlag = true;
    PlayArgs args = PlayChoice();
    args.ApplyOverlays = false;
    args.Repeat = true;
    args.CompressPreview = true;
    Play(args);
}

// The main window's keys stay off while it runs, so that they reach the dialog.
void Editor::EqualisePreview1Click() {
    if (Playing || !CurrentWave) return;
    Prog.CancelFlag = true;
    PlayArgs args = PlayChoice();
    args.ApplyOverlays = false;
    args.Repeat = true;
    args.EqualisePreview = true;
    KeyPreview = false;
    Play(args);
    KeyPreview = true;
}

void Editor::CompressPreviewBuffer(int16_t* block, int32_t count) {
    if (!CompressBypass) CompressBuffer(block, 2 * count, CompressFactor, CompressThreshold);
}

void Editor::EqualisePreviewBuffer(int16_t* block, int32_t count) {
    if (!EqualiseBypass) EqualiseBuffer(EQState, block, count, Prog.EditLeft, Prog.EditRight, EQGains);
}

void Editor::ReadEQPresets() {
    vornel::ReadEQPresets(EQPresets);
}

void Editor::AddEQPreset(const std::string& name) {
    vornel::AddEQPreset(EQPresets, name, EQLevels);
    WriteEQPresets(EQPresets);
}

void Editor::DelEQPreset(const std::string& name) {
    vornel::DelEQPreset(EQPresets, name);
    WriteEQPresets(EQPresets);
}

void Editor::SetDefaultEQPresets() {
    vornel::SetDefaultEQPresets(EQPresets);
}

} // namespace vornel
