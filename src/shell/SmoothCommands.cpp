// The editor's commands that reshape the selection: Smooth Abrasion, the two
// fades, and Replace From File..., which copies samples from another WAV
// file straight into the open one.
#include "core/Globals.h"
#include "core/Services.h"
#include "repair/Selrep.h"
#include "shell/Editor.h"
#include "shell/Ini.h"

namespace vornel {

void Editor::SmoothSelection1Click() {
    if (CurrentWave) Smooth(*CurrentWave);
}

void Editor::FadeIn1Click() {
    if (CurrentWave) Fade(*CurrentWave, true);
}

void Editor::FadeOut1Click() {
    if (CurrentWave) Fade(*CurrentWave, false);
}

namespace {

// A number typed into the dialog, or none (reported, naming its label).
std::optional<long long> TypedNumber(const std::string& text, const std::string& label) {
    const std::optional<long long> n = ParseInteger(text);
    if (!n) ShowMessageText(label + " is not a whole number", MsgKind::Error);
    return n;
}

} // namespace

// The replacement file is opened as a second document that must have the
// open one's sample rate; it is only read.
void Editor::ReplaceFromFile1Click() {
    if (!CurrentWave || !CurrentWave->HasSelection() || !VerifyDirectOverwrite(false)) return;
    const std::optional<std::string> path = UI().AskOpenFileName({"Open WAV File", WavFilter, "wav", ""});
    if (!path) return;
    WaveFile source;
    if (!source.Open(*path, true, 0)) return;
    WaveFile& wave = *CurrentWave;
    const std::optional<ReplaceAnswer> answer = AskReplacement(wave.SelStart + 1);
    if (!answer) {
        Prog.DialogCancelled = true;
        return;
    }
    const std::optional<long long> start = TypedNumber(answer->StartAt, "Start at Sample:");
    if (!start) return;
    std::optional<long long> count = static_cast<long long>(wave.SelEnd) - wave.SelStart + 1;
    if (!answer->Region) count = TypedNumber(answer->Length, "Replace No. of Samples:");
    if (!count) return;
    ReplaceSamples(wave, source, *start, *count);
    wave.Reread = true;
    RefreshDisplay();
}

} // namespace vornel
