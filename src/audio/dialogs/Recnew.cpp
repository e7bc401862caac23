/*
 * Runs the recording dialog as a thin shell around the recording engine. Button clicks go to
 * engine_, which answers through the private RecordingView methods that light the meters, set the
 * counter and report that the input has stopped. While the input runs, a timer calls the engine's
 * Poll on the user-interface thread. The Start button steps through monitoring, recording, pausing
 * and resuming according to engine_.RecordState, and an application-wide event filter catches
 * Space for markers before a focused control can use it.
 */
#include "audio/dialogs/Recnew.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTimer>
#include <QVBoxLayout>

#include "core/Globals.h"
#include "core/dialogs/Widgets.h"

namespace vornel {

namespace {

// A lamp or meter segment: a coloured block that keeps its place when hidden.
QLabel* Lamp(QWidget* parent, const QString& name, const char* colour) {
    auto* lamp = new QLabel(parent);
    lamp->setObjectName(name);
    lamp->setFixedSize(22, 12);
    lamp->setStyleSheet(QString("background-color: %1; border: 1px solid #404040;").arg(colour));
    QSizePolicy policy = lamp->sizePolicy();
    policy.setRetainSizeWhenHidden(true);
    lamp->setSizePolicy(policy);
    lamp->hide();
    return lamp;
}

// The dim place beneath a lamp, so an unlit meter still shows where it is.
void PlaceLamp(QGridLayout* grid, QLabel* lamp, int row, int column) {
    // The lamp and its dim place share one grid cell. The place is created later and would
    // therefore lie on top, so the lamp has to be raised above it.
    auto* place = new QLabel(lamp->parentWidget());
    place->setFixedSize(lamp->size());
    place->setStyleSheet("background-color: #d8d8d8; border: 1px solid #b0b0b0;");
    grid->addWidget(place, row, column);
    grid->addWidget(lamp, row, column);
    lamp->raise();
}

} // namespace

// The engine receives this dialog as its view before any control exists, so the view methods can
// be used only after the constructor has built the widgets. The markers vector belongs to the
// caller and must outlive the recording.
TRecording::TRecording(const std::string& file, std::vector<int32_t>& markers, QWidget* parent,
                       WaveDevice& device)
    : QDialog(parent), engine_(device, *this, file, markers) {
    setObjectName("TRecording");
    setWindowTitle("Record New WAV File");

    target = Named(new QLabel(QString::fromStdString(file), this), "target");

    rategroup = Named(new QGroupBox("Sample Rate", this), "rategroup");
    rate44 = Named(new QRadioButton("44.1 kHz", rategroup), "rate44");
    rate48 = Named(new QRadioButton("48.0 kHz", rategroup), "rate48");
    auto* rates = new QVBoxLayout(rategroup);
    rates->addWidget(rate44);
    rates->addWidget(rate48);

    limitgroup = Named(new QGroupBox("Recording Limit", this), "limitgroup");
    maxlimit = Named(new QRadioButton("max (4GB)", limitgroup), "maxlimit");
    minbtn = Named(new QRadioButton("minutes:", limitgroup), "minbtn");
    minlimit = Named(new QSpinBox(limitgroup), "minlimit");
    minlimit->setRange(1, 999);
    // Set before minlimitChange is connected; otherwise this default would already tick the
    // minutes button.
    minlimit->setValue(30);
    auto* limits = new QGridLayout(limitgroup);
    limits->addWidget(maxlimit, 0, 0, 1, 2);
    limits->addWidget(minbtn, 1, 0);
    limits->addWidget(minlimit, 1, 1);

    largetimer = Named(new QLabel("00:00", this), "largetimer");
    QFont big = largetimer->font();
    big.setPointSize(28);
    big.setBold(true);
    largetimer->setFont(big);
    largetimer->setAlignment(Qt::AlignCenter);
    counteroff = Named(new QCheckBox("Counter Off", this), "counteroff");
    metersoff = Named(new QCheckBox("Meters Off", this), "metersoff");

    // The meters: the left channel above the right, -42 dB at the left, the
    // clip lamp beyond 0 dB.
    auto* meters = new QGridLayout;
    meters->setHorizontalSpacing(2);
    // Column 0 is kept for the L and R labels, hence i + 1 for the segments. The clip lamps and
    // then the peak column follow directly after the last segment, which is yellow where the
    // others are lime.
    for (int i = 0; i < MeterSegments; ++i) {
        const char* colour = i == MeterSegments - 1 ? "yellow" : "lime";
        lmeter[i] = Lamp(this, QString("lmeter%1").arg(i + 1), colour);
        rmeter[i] = Lamp(this, QString("rmeter%1").arg(i + 1), colour);
        PlaceLamp(meters, lmeter[i], 0, i + 1);
        auto* caption = new QLabel(MeterCaptions[i], this);
        caption->setAlignment(Qt::AlignCenter);
        meters->addWidget(caption, 1, i + 1);
        PlaceLamp(meters, rmeter[i], 2, i + 1);
    }
    meters->addWidget(new QLabel("L", this), 0, 0);
    meters->addWidget(new QLabel("R", this), 2, 0);
    lclip = Lamp(this, "lclip", "red");
    rclip = Lamp(this, "rclip", "red");
    PlaceLamp(meters, lclip, 0, MeterSegments + 1);
    PlaceLamp(meters, rclip, 2, MeterSegments + 1);
    reset = Named(new QPushButton("PEAK", this), "reset");
    reset->setToolTip("Reset the clip lamps and peak levels");
    peakllab = Named(new QLabel(this), "peakllab");
    peakrlab = Named(new QLabel(this), "peakrlab");
    for (QLabel* peak : {peakllab, peakrlab}) peak->setMinimumWidth(40);
    meters->addWidget(peakllab, 0, MeterSegments + 2);
    meters->addWidget(reset, 1, MeterSegments + 2);
    meters->addWidget(peakrlab, 2, MeterSegments + 2);

    startbtn = Named(new QPushButton(this), "startbtn");
    SetStartButton("Monitor", "Start Monitoring");
    stopbtn = Named(new QPushButton("Stop", this), "stopbtn");
    stopbtn->setToolTip("Stop Recording");
    cancelbtn = Named(new QPushButton("Cancel", this), "cancelbtn");

    auto* layout = new QGridLayout(this);
    auto* to = new QHBoxLayout;
    to->addWidget(new QLabel("Recording to:", this));
    to->addWidget(target, 1);
    layout->addLayout(to, 0, 0, 1, 3);
    layout->addWidget(rategroup, 1, 0);
    layout->addWidget(limitgroup, 1, 1);
    auto* counter = new QVBoxLayout;
    counter->addWidget(largetimer);
    counter->addWidget(counteroff);
    counter->addWidget(metersoff);
    layout->addLayout(counter, 1, 2);
    layout->addLayout(meters, 2, 0, 1, 3);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    for (QPushButton* b : {startbtn, stopbtn, cancelbtn}) buttons->addWidget(b);
    layout->addLayout(buttons, 3, 0, 1, 3);

    connect(startbtn, &QPushButton::clicked, this, &TRecording::startbtnClick);
    connect(stopbtn, &QPushButton::clicked, this, &TRecording::stopbtnClick);
    connect(cancelbtn, &QPushButton::clicked, this, &TRecording::cancelbtnClick);
    connect(reset, &QPushButton::clicked, this, &TRecording::resetClick);
    // Connected to clicked, which setChecked does not emit, so showing the current rate below does
    // not write it back through AdoptRate.
    connect(rate44, &QRadioButton::clicked, this, &TRecording::rategroupClick);
    connect(rate48, &QRadioButton::clicked, this, &TRecording::rategroupClick);
    connect(minlimit, &QSpinBox::valueChanged, this, &TRecording::minlimitChange);

    // The device hands buffers over as they fill; they are taken here, on
    // the user-interface thread, well within the time the ring holds.
    poll_ = new QTimer(this);
    poll_->setInterval(5);
    connect(poll_, &QTimer::timeout, this, [this] { engine_.Poll(); });

    // FormCreate
    (Prog.SampleRate != 44100 ? rate48 : rate44)->setChecked(true);
    startbtn->setEnabled(true);
    stopbtn->setEnabled(false);
    cancelbtn->setEnabled(true);
    startbtn->setDefault(true);
    startbtn->setFocus();
    // Key presses go to whichever child has the focus, so the filter is placed on the application
    // to see them first. It then receives the events of every other window too, which eventFilter
    // has to sort out.
    qApp->installEventFilter(this);
}

TRecording::~TRecording() {
    qApp->removeEventFilter(this);
}

void TRecording::showEvent(QShowEvent* event) {
    maxlimit->setChecked(true); // FormShow
    QDialog::showEvent(event);
    startbtn->setFocus();
}

void TRecording::SetStartButton(const char* caption, const char* hint) {
    startbtn->setText(caption);
    startbtn->setToolTip(hint);
}

// One button serves four states. The state is read before the click takes effect, and each new
// caption names what the next click will do. Captions and controls are changed before the engine
// is called, so that an InputStopped arriving during the call has the last word on them.
void TRecording::startbtnClick() {
    switch (engine_.RecordState) {
    case RecordIdle:
        rategroup->setEnabled(false);
        SetStartButton("Record", "Start Recording");
        if (!engine_.StartClick()) { // nothing will come: back to the start
            SetStartButton("Monitor", "Start Monitoring");
            rategroup->setEnabled(true);
            return;
        }
        // Polling starts only once the engine has accepted the start; InputStopped or
        // cancelbtnClick ends it.
        poll_->start();
        return;
    case RecordMonitoring: {
        SetStartButton("Pause", "Pause Recording");
        cancelbtn->setFocus();
        // From here on the limit is fixed and Cancel is disabled, which also makes reject() ignore
        // Esc while a recording is under way.
        for (QWidget* w : std::initializer_list<QWidget*>{limitgroup, maxlimit, minbtn, minlimit, cancelbtn})
            w->setEnabled(false);
        stopbtn->setEnabled(true);
        const bool max = maxlimit->isChecked();
        // The engine takes the limit in seconds, so 30 minutes becomes 1800; no value means that
        // the maximum was chosen.
        engine_.StartClick(max ? std::nullopt : std::optional<int32_t>(minlimit->value() * 60));
        break;
    }
    case RecordRecording:
        SetStartButton("Resume", "Resume Recording");
        engine_.StartClick();
        break;
    case RecordPaused:
        SetStartButton("Pause", "Pause Recording");
        engine_.StartClick();
        break;
    default:
        return;
    }
    setFocus(); // off the start button, so that Space sets markers rather than pausing
}

void TRecording::stopbtnClick() {
    // The timer is left running here, so buffers still on their way from the device can reach the
    // engine.
    engine_.StopClick();
}

void TRecording::cancelbtnClick() {
    poll_->stop();
    engine_.CancelClick();
    // Calls the base class by name, because this dialog's own reject() leads back here and would
    // recurse without end.
    QDialog::reject();
}

// Esc cancels only where the Cancel button could; closing the window ends a
// recording as Stop would, with its file finished.
void TRecording::reject() {
    if (cancelbtn->isEnabled() || closing_) cancelbtnClick();
}

void TRecording::closeEvent(QCloseEvent* event) {
    // QDialog::closeEvent calls reject(), which would refuse while Cancel is disabled. The flag
    // lets it through for this one call and is cleared afterwards, so that Esc is held back again.
    closing_ = true;
    QDialog::closeEvent(event);
    closing_ = false;
}

void TRecording::resetClick() {
    engine_.ResetClick();
}

void TRecording::rategroupClick() {
    // The choice goes straight into the program's settings. It cannot change under a running
    // input, since rategroup is disabled as soon as monitoring starts.
    Prog.AdoptRate(rate48->isChecked() ? 48000 : 44100);
}

void TRecording::minlimitChange() {
    // Editing the minutes implies wanting that limit; ticking this button unticks maxlimit, its
    // neighbour in the group.
    minbtn->setChecked(true);
}

// The dialog sees keys before its controls do.
bool TRecording::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress && isActiveWindow()) {
        // A key press is first delivered to the native window object, which is no QWidget, so the
        // cast yields null and the event passes on. It is handled when it reaches this dialog or
        // one of its children.
        auto* widget = qobject_cast<QWidget*>(watched);
        if (widget && (widget == this || isAncestorOf(widget)))
            return FormKeyDown(static_cast<QKeyEvent*>(event)->key());
    }
    return QDialog::eventFilter(watched, event);
}

// Space while recording drops a marker; while paused it does nothing.
bool TRecording::FormKeyDown(int key) {
    if (key != Qt::Key_Space) return false;
    if (engine_.RecordState == RecordRecording) engine_.DropMarker();
    // Returning true swallows the key, so Space cannot also press a focused button or toggle a
    // check box. While idle or monitoring it returns false, and Space works the controls as usual.
    return engine_.RecordState == RecordRecording || engine_.RecordState == RecordPaused;
}

bool TRecording::MetersOff() const {
    return metersoff->isChecked();
}

bool TRecording::CounterOff() const {
    return counteroff->isChecked();
}

void TRecording::ShowMeter(int channel, int lit) {
    QLabel* const* meter = channel == 0 ? lmeter : rmeter;
    // Lights the lowest segments and hides the rest: lit = 5 shows indices 0 to 4, and 0 darkens
    // the whole meter.
    for (int i = 0; i < MeterSegments; ++i) meter[i]->setVisible(i < lit);
}

void TRecording::ShowClipLamp(int channel, bool lit) {
    (channel == 0 ? lclip : rclip)->setVisible(lit);
}

void TRecording::ShowPeak(int channel, const std::string& text) {
    (channel == 0 ? peakllab : peakrlab)->setText(QString::fromStdString(text));
}

void TRecording::ShowCounter(const std::string& text) {
    largetimer->setText(QString::fromStdString(text));
}

// Leaves closing as the only way on, so one dialog makes at most one recording. Enabling the
// button also lets Esc work again through reject(), and Close still runs cancelbtnClick.
void TRecording::InputStopped() {
    poll_->stop();
    startbtn->setEnabled(false);
    stopbtn->setEnabled(false);
    cancelbtn->setEnabled(true);
    cancelbtn->setText("Close");
    cancelbtn->setFocus();
}

} // namespace vornel
