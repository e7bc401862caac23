// The main window's recording dialog.
#include "app/Main.h"
#include "audio/dialogs/Recnew.h"

namespace vornel {

void TMainForm::ShowRecordingDialog(const std::string& path, std::vector<int32_t>& markers) {
    TRecording dlg(path, markers, this);
    dlg.exec();
}

} // namespace vornel
