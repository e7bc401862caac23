// The main window's side of the previews: the dialog shown beside the
// playback while a preview runs.
#include <QLabel>

#include "Main.h"
#include "repair/dialogs/Dclkprvw.h"

namespace vornel {

void TMainForm::OpenPreview(PreviewKind kind) {
    if (kind != PreviewKind::Declick) return;
    DeclickPreviewDlg = new TDeclickPreviewDlg(
        *this, ClickPresets, [this] { StopPlayBtnClick(); },
        [this] {
            RemoveAfterPreview = true;
            StopPlayBtnClick();
        },
        this);
    DeclickPreviewDlg->show();
}

void TMainForm::ClosePreview() {
    delete DeclickPreviewDlg;
    DeclickPreviewDlg = nullptr;
}

void TMainForm::ShowPreviewClickCount(int32_t clicks) {
    if (DeclickPreviewDlg) DeclickPreviewDlg->clickcount->setText(QString::number(clicks));
}

void TMainForm::ShowPreviewLastClickCount(int32_t clicks) {
    if (DeclickPreviewDlg) DeclickPreviewDlg->lastclickcount->setText(QString::number(clicks));
}

} // namespace vornel
