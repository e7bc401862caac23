#pragma once
// The recording dialog: monitors the input on two level meters, then records
// it into a new WAV file, pausing and resuming, until Stop, a time limit or a
// full disk; Space drops a marker. The recording engine does the work; the
// dialog polls it for returned buffers and shows what it reports.
#include <QDialog>
#include <string>
#include <vector>

#include "audio/AudioSystem.h"
#include "audio/Recorder.h"

class QCheckBox;
class QGroupBox;
class QLabel;
class QPushButton;
class QRadioButton;
class QSpinBox;
class QTimer;

namespace vornel {

class TRecording : public QDialog, private RecordingView {
    Q_OBJECT
public:
    // markers: the recorded markers, appended to while recording.
    TRecording(const std::string& target, std::vector<int32_t>& markers, QWidget* parent = nullptr,
               WaveDevice& device = Audio());
    ~TRecording() override;

    void startbtnClick();
    void stopbtnClick();
    void cancelbtnClick();
    void resetClick();
    void rategroupClick();
    void minlimitChange();
    const Recorder& Engine() const { return engine_; }

    QLabel* target = nullptr;
    QGroupBox* rategroup = nullptr;
    QRadioButton* rate44 = nullptr; // "44.1 kHz"
    QRadioButton* rate48 = nullptr; // "48.0 kHz"
    QGroupBox* limitgroup = nullptr;
    QRadioButton* maxlimit = nullptr; // "max (4GB)"
    QRadioButton* minbtn = nullptr;   // "minutes:"
    QSpinBox* minlimit = nullptr;     // the minutes, with its arrows
    QLabel* largetimer = nullptr;
    QCheckBox* counteroff = nullptr;
    QCheckBox* metersoff = nullptr;
    QLabel* lmeter[MeterSegments] = {}; // lmeter1 .. lmeter14, lowest first
    QLabel* rmeter[MeterSegments] = {};
    QLabel* lclip = nullptr;
    QLabel* rclip = nullptr;
    QPushButton* reset = nullptr; // "PEAK"
    QLabel* peakllab = nullptr;
    QLabel* peakrlab = nullptr;
    QPushButton* startbtn = nullptr;
    QPushButton* stopbtn = nullptr;
    QPushButton* cancelbtn = nullptr;

    void reject() override; // Esc and the window's close button

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool MetersOff() const override;
    bool CounterOff() const override;
    void ShowMeter(int channel, int lit) override;
    void ShowClipLamp(int channel, bool lit) override;
    void ShowPeak(int channel, const std::string& text) override;
    void ShowCounter(const std::string& text) override;
    void InputStopped() override;
    void SetStartButton(const char* caption, const char* hint);
    bool FormKeyDown(int key); // true when the key was used

    Recorder engine_;
    QTimer* poll_ = nullptr;
    bool closing_ = false;
};

} // namespace vornel
