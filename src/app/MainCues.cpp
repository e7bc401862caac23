// The main window's side of the cue points and markers: the Add Cue Point
// and Go To Cue Point dialogs, the Existing Cue File question and Find
// Track Gaps.
#include "Main.h"
#include "cues/dialogs/Cuedlg.h"
#include "cues/dialogs/Existcue.h"
#include "cues/dialogs/Gapsdlg.h"
#include "cues/dialogs/Gocue.h"

#include <QCheckBox>
#include <QListWidget>

namespace vornel {

std::optional<Editor::AddCueChoice> TMainForm::AskAddCue(int32_t margin) {
    TAddCueDlg dialog(margin, this);
    if (dialog.exec() != QDialog::Accepted) return std::nullopt;
    return AddCueChoice{dialog.Kind(), dialog.Margin(), dialog.setstartmk->isChecked()};
}

Editor::ExistingCue TMainForm::AskExistingCueFile(const std::string& path) {
    TExistCueDlg dialog(path, this);
    switch (dialog.exec()) {
    case TExistCueDlg::Appended:
        return ExistingCue::Append;
    case TExistCueDlg::Overwritten:
        return ExistingCue::Overwrite;
    default:
        return ExistingCue::Cancel;
    }
}

std::optional<GapParams> TMainForm::AskTrackGaps(const GapParams& params, int32_t margin) {
    TTrackGapsDlg dialog(params, margin, this);
    if (dialog.exec() != QDialog::Accepted) return std::nullopt;
    return dialog.Params();
}

std::optional<Editor::GotoCueChoice> TMainForm::AskGotoCue(const std::vector<std::string>& lines) {
    TGoCueDlg dialog(lines, this);
    if (dialog.exec() != QDialog::Accepted || dialog.cuelist->currentRow() < 0) return std::nullopt;
    return GotoCueChoice{static_cast<size_t>(dialog.cuelist->currentRow()), dialog.setstartmk->isChecked()};
}

} // namespace vornel
