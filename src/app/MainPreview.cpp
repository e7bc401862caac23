// The main window's side of the previews: the dialog shown beside the
// playback while a preview runs.
#include <QLabel>

#include "Main.h"
#include "core/Globals.h"
#include "effects/dialogs/Compress.h"
#include "effects/dialogs/Eqprev.h"
#include "repair/dialogs/Dclkprvw.h"

namespace vornel {

// Each dialog opens with show(), so the call returns at once and the dialog stays up beside the
// playback. A kind that is neither Compress nor Equalise gets the declick dialog. The pointers are
// overwritten without a delete, so ClosePreview has to run before the same kind opens again.
void TMainForm::OpenPreview(PreviewKind kind) {
    if (kind == PreviewKind::Compress) {
        CompPreviewDlg = new TCompPreview(
            *this, [this] { StopPlayBtnClick(); }, this);
        CompPreviewDlg->show();
        CompPreviewDlg->activateWindow(); // its keys, Esc among them, go to it
        return;
    }
    if (kind == PreviewKind::Equalise) {
        // The lambdas capture this window, which is also the dialog's parent and so outlives it.
        EqualisePreviewDlg =
            new TEqualisePreview(*this, EQPresets, Prog.SampleRate,
                                 {.Stop = [this] { StopPlayBtnClick(); },
                                  .AddPreset = [this](const std::string& n) { AddEQPreset(n); },
                                  .DelPreset = [this](const std::string& n) { DelEQPreset(n); },
                                  .RestorePresets = [this] { SetDefaultEQPresets(); }},
                                 this);
        EqualisePreviewDlg->show();
        EqualisePreviewDlg->activateWindow();
        return;
    }
    DeclickPreviewDlg = new TDeclickPreviewDlg(
        *this, ClickPresets, [this] { StopPlayBtnClick(); },
        [this] {
            // Set before the stop, so that whatever StopPlayBtnClick runs already finds the flag
            // true.
            RemoveAfterPreview = true;
            StopPlayBtnClick();
        },
        this);
    DeclickPreviewDlg->show();
}

// Deleting a null pointer does nothing, so this works whichever dialog is open, or none. The null
// pointers then tell the count methods below to skip.
void TMainForm::ClosePreview() {
    delete DeclickPreviewDlg;
    DeclickPreviewDlg = nullptr;
    delete CompPreviewDlg;
    CompPreviewDlg = nullptr;
    delete EqualisePreviewDlg;
    EqualisePreviewDlg = nullptr;
}

void TMainForm::ShowPreviewClickCount(int32_t clicks) {
    if (DeclickPreviewDlg) DeclickPreviewDlg->clickcount->setText(QString::number(clicks));
}

void TMainForm::ShowPreviewLastClickCount(int32_t clicks) {
    if (DeclickPreviewDlg) DeclickPreviewDlg->lastclickcount->setText(QString::number(clicks));
}

} // namespace vornel
