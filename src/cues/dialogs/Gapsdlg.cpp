/*
 * Edits two values of a GapParams as text and hands them back in a new one. The constructor keeps
 * the incoming values and shows them; Params() reads the texts afresh at each call and falls back
 * on the kept values field by field. Texts are written and read with a decimal point whatever the
 * user's locale, so the two directions agree.
 */
#include "cues/dialogs/Gapsdlg.h"

#include <algorithm>

#include <QDoubleValidator>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QVBoxLayout>

#include "core/dialogs/Dlgbuttons.h"
#include "core/dialogs/Widgets.h"

namespace vornel {

namespace {

QLineEdit* NumberEdit(double value, double low, double high, int decimals, const char* name,
                      QWidget* parent) {
    auto* edit = Named(new QLineEdit(QString::number(value), parent), name);
    // The edit is the validator's parent and deletes it with itself.
    auto* validator = new QDoubleValidator(low, high, decimals, edit);
    // Keeps exponents such as 1e-3 from being typed.
    validator->setNotation(QDoubleValidator::StandardNotation);
    validator->setLocale(QLocale::c()); // a point before the decimals, as the texts are read
    edit->setValidator(validator);
    edit->setMaximumWidth(70);
    return edit;
}

} // namespace

TTrackGapsDlg::TTrackGapsDlg(const GapParams& params, int margin, QWidget* parent)
    : QDialog(parent), initial_(params) {
    setObjectName("TTrackGapsDlg");
    setWindowTitle("Find Track Gaps");

    gaplevel = NumberEdit(params.LevelDb, -120, 0, 1, "gaplevel", this);
    gappause = NumberEdit(params.PauseSeconds, 0.05, 600, 2, "gappause", this);
    auto* form = new QFormLayout;
    form->addRow("Pauses are quieter than (dB below full scale):", gaplevel);
    form->addRow("and last at least (seconds):", gappause);
    // The margin is only shown here; Params() does not return it.
    auto* note = new QLabel(QString("A track cue is placed %1 ms (the safety margin of Add Cue Point)\n"
                                    "before the sound after each pause, in the selection or the whole file.")
                                .arg(margin),
                            this);

    const DialogButtons buttons = MakeDialogButtons(this, nullptr);
    OKBtn = buttons.OKBtn;
    CancelBtn = buttons.CancelBtn;
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(note);
    layout->addWidget(buttons.Box);
    CentreOnScreen(this);
}

GapParams TTrackGapsDlg::Params() const {
    GapParams p = initial_;
    bool ok = false;
    // A level above full scale is cut to 0: 3 gives 0.0, while -50 stays -50.
    if (const double v = QLocale::c().toDouble(gaplevel->text(), &ok); ok) p.LevelDb = std::min(0.0, v);
    // A pause of zero or less is ignored like a text that is no number, so the initial length
    // stays.
    if (const double v = QLocale::c().toDouble(gappause->text(), &ok); ok && v > 0) p.PauseSeconds = v;
    return p;
}

} // namespace vornel
