/*
 * Carries out the editor's user-interface requests with Qt dialogs and with widgets of the one
 * main window. Messages, questions and file dialogs block in exec() until the user answers. The
 * progress calls share the status panel's label, bar and cancel button: ProgressStart shows them,
 * ProgressSet and ProgressText update them, and ProgressEnd hides the bar and button again. An
 * operation running on the user-interface thread has to call ProcessMessages now and then, or
 * clicks on that button are not delivered.
 */
#include "QtServices.h"

#include <QApplication>
#include <QFileDialog>
#include <QLabel>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>

#include "Main.h"
#include "core/dialogs/Widgets.h"

namespace vornel {

namespace {

// Line breaks inside message texts are carriage returns.
QString MessageText(const std::string& text) {
    return QString::fromStdString(text).replace('\r', '\n');
}

} // namespace

// Takes the parts in pairs; a last label without a pattern is dropped. "Wave files
// (*.wav)|*.wav|All files|*.*" gives "Wave files (*.wav)" and "All files (*)".
QStringList NameFilters(const std::string& filter) {
    const QStringList parts = QString::fromStdString(filter).split('|');
    QStringList filters;
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        QString label = parts[i].trimmed();
        const QString suffix = "(" + parts[i + 1] + ")";
        // A label that already ends with its own pattern loses it here, or the pattern would
        // appear twice. The test needs the pattern as written, before semicolons become spaces and
        // "*.*" becomes "*".
        if (label.endsWith(suffix)) label = label.chopped(suffix.size()).trimmed();
        QStringList patterns = parts[i + 1].split(';', Qt::SkipEmptyParts);
        for (QString& pattern : patterns)
            if (pattern == "*.*") pattern = "*";
        filters << label + " (" + patterns.join(' ') + ")";
    }
    return filters;
}

void QtServices::ShowMessage(const std::string& text, MsgKind kind) {
    static const struct {
        const char* caption;
        QMessageBox::Icon icon;
    } looks[] = {{"Warning", QMessageBox::Warning},
                 {"Error", QMessageBox::Critical},
                 {"Information", QMessageBox::Information}};
    // The kind's numeric value is the row index, so the rows must stay in the order of MsgKind.
    const auto& look = looks[static_cast<int>(kind)];
    QMessageBox box(look.icon, look.caption, MessageText(text), QMessageBox::Ok, &form_);
    box.exec();
}

Answer QtServices::Ask(const std::string& text, Buttons buttons, Look look) {
    // Any value other than YesNo and YesNoCancel gets the OK and Cancel pair.
    const QMessageBox::StandardButtons choices =
        buttons == Buttons::YesNo         ? QMessageBox::Yes | QMessageBox::No
        : buttons == Buttons::YesNoCancel ? QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel
                                          : QMessageBox::Ok | QMessageBox::Cancel;
    const bool confirm = look == Look::Confirm;
    QMessageBox box(confirm ? QMessageBox::Question : QMessageBox::Warning, confirm ? "Confirm" : "Warning",
                    MessageText(text), choices, &form_);
    // A warning guards a step that cannot be undone: Enter alone does not take it.
    if (!confirm && buttons == Buttons::YesNo) box.setDefaultButton(QMessageBox::No);
    switch (box.exec()) {
    case QMessageBox::Yes:
        return Answer::Yes;
    case QMessageBox::No:
        return Answer::No;
    case QMessageBox::Ok:
        return Answer::Ok;
    // The Cancel button ends up here, along with any result not listed above.
    default:
        return Answer::Cancel;
    }
}

void QtServices::ProgressStart(const std::string& caption) {
    form_.pagesamples->setText(QString::fromStdString(caption));
    // Reset before the bar is shown, so the value left by the last operation does not appear.
    form_.progressbar->setValue(0);
    form_.progressbar->show();
    form_.cancelbtn->show();
}

void QtServices::ProgressSet(int percent) {
    form_.progressbar->setValue(percent);
}

// The caption goes with the gauge; the next paint puts the page's status back.
void QtServices::ProgressEnd() {
    form_.progressbar->hide();
    form_.cancelbtn->hide();
    form_.pagesamples->clear();
}

void QtServices::ProgressText(const std::string& caption) {
    form_.pagesamples->setText(QString::fromStdString(caption));
}

// Event handlers run inside this call, so the caller's state may have changed when it returns.
void QtServices::ProcessMessages() {
    QCoreApplication::processEvents();
}

void QtServices::Beep() {
    QApplication::beep();
}

// The hourglass covers the whole program while an operation runs; the other
// cursors are the main window's own.
void QtServices::SetCursor(CursorKind kind) {
    if (kind == CursorKind::Hourglass) {
        // Qt stacks override cursors and wants one restore for each. The flag keeps the stack at
        // one entry: two Hourglass calls followed by one Arrow call push once and restore once.
        if (!hourglass_) QApplication::setOverrideCursor(Qt::WaitCursor);
        hourglass_ = true;
        return;
    }
    if (hourglass_) QApplication::restoreOverrideCursor();
    hourglass_ = false;
    // Any kind other than UpArrow and Cross sets the plain arrow.
    form_.setCursor(kind == CursorKind::UpArrow ? Qt::UpArrowCursor
                    : kind == CursorKind::Cross ? Qt::CrossCursor
                                                : Qt::ArrowCursor);
}

void QtServices::Invalidate() {
    form_.InvalidateWindow();
}

// Shared by the open and save requests. Returns nothing when the user cancels, otherwise the first
// selected path. Opening accepts only a file that exists, while saving also takes a new name.
std::optional<std::string> QtServices::AskFileName(const FileDialogSetup& setup, bool save) {
    QFileDialog dialog(&form_, QString::fromStdString(setup.Title));
    dialog.setObjectName(save ? "SaveDialog1" : "OpenDialog1");
    dialog.setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    dialog.setFileMode(save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    dialog.setNameFilters(NameFilters(setup.Filter));
    dialog.setDefaultSuffix(QString::fromStdString(setup.DefaultExt));
    // The Qt option is the negative of the setup's flag: with AskOverwrite true it is off, and Qt
    // asks before an existing file is chosen for saving.
    dialog.setOption(QFileDialog::DontConfirmOverwrite, !setup.AskOverwrite);
    if (!setup.FileName.empty()) dialog.selectFile(QString::fromStdString(setup.FileName));
    SizeToScreen(&dialog);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return std::nullopt;
    return dialog.selectedFiles().first().toStdString();
}

std::optional<std::string> QtServices::AskOpenFileName(const FileDialogSetup& setup) {
    return AskFileName(setup, false);
}

std::optional<std::string> QtServices::AskSaveFileName(const FileDialogSetup& setup) {
    return AskFileName(setup, true);
}

void QtServices::ShowHelp(const std::string& topic) {
    form_.ShowHelpTopic(topic);
}

} // namespace vornel
