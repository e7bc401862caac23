// The main window's side of the settings: the bars shown after the options
// were read, the window place kept in the settings file, and the Options and
// declick parameter dialogs.
#include <QGuiApplication>
#include <QScreen>

#include "MainSettings.h"

#include "Main.h"
#include "audio/dialogs/Pickdevs.h"
#include "shell/Presetstore.h"
#include "shell/dialogs/Options.h"

namespace vornel {

TSetClickDlg::PresetStore StoredClickPresets(ClickPresetList& presets) {
    return {[&presets](const ClickPreset& p) {
                AddClickPreset(presets, p);
                WriteClickPresets(presets);
            },
            [&presets](const std::string& name) {
                DelClickPreset(presets, name);
                WriteClickPresets(presets);
            },
            [&presets] { SetDefaultClickPresets(presets); }};
}

void TMainForm::ApplyOptions() {
    Panel1->setVisible(Config.showbuttonbar);
    LayoutBars();
}

// A stored place with no usable size keeps the default size; one that lies on
// no screen any more is moved back onto the primary screen.
void TMainForm::PlaceWindow(const WindowPlacement& place) {
    if (place.Maximised) {
        setWindowState(windowState() | Qt::WindowMaximized);
        return;
    }
    if (place.Width >= 100 && place.Height >= 100) resize(place.Width, place.Height);
    QPoint topLeft(place.Left, place.Top);
    if (!QGuiApplication::screenAt(topLeft) && QGuiApplication::primaryScreen())
        topLeft = QGuiApplication::primaryScreen()->availableGeometry().topLeft();
    move(topLeft);
}

WindowPlacement TMainForm::CurrentPlacement() const {
    return {isMaximized(), y(), x(), height(), width()};
}

bool TMainForm::ShowOptionsDialog() {
    const auto soundcard = [this](SoundcardSettings& values) {
        TPickCards pick(values, Audio(), this);
        if (pick.exec() != QDialog::Accepted) return false;
        values = pick.Values(values);
        return true;
    };
    TOptionsDlg dlg(*this, soundcard, this);
    return dlg.exec() == QDialog::Accepted;
}

Editor::SetClickAnswer TMainForm::ShowSetClickDlg() {
    const bool canFind =
        CurrentWave && CurrentWave->SelStart >= 0 && CurrentWave->SelEnd > CurrentWave->SelStart;
    TSetClickDlg dlg(*this, ClickPresets, StoredClickPresets(ClickPresets), canFind, this);
    const int result = dlg.exec();
    if (result == QDialog::Rejected) return SetClickAnswer::Cancel;
    dlg.TakeParams(*this);
    return result == TSetClickDlg::FindResult ? SetClickAnswer::Find : SetClickAnswer::Ok;
}

} // namespace vornel
