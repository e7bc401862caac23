#pragma once
// "Select and Configure Soundcard(s)": the recording and playback device
// (only suitable ones are listed), the buffer scheme, and the special actions
// at the end and at a stop of playback. It edits a copy of those settings;
// Values() gives them back after OK.
#include <QDialog>
#include <cstdint>
#include <vector>

#include "audio/AudioSystem.h"

class QCheckBox;
class QComboBox;
class QPushButton;

namespace vornel {

// The settings the dialog edits, by their keys. The Options dialog keeps a
// copy of them and stores them when it is confirmed.
struct SoundcardSettings {
    int32_t recdevno = 0, playdevno = 0, recplaybuffs = 4, recplaybps = 10;
    bool playendreset = false, playendrelease = true, playendwait = true;
    bool playstopreset = true, playstoprelease = true, playstopwait = true;
};

class TPickCards : public QDialog {
    Q_OBJECT
public:
    // Lists the devices of the back-end (the program's own unless given) and shows the values.
    explicit TPickCards(const SoundcardSettings& values, WaveDevice& devices = Audio(),
                        QWidget* parent = nullptr);

    void FillDeviceLists(const SoundcardSettings& values);
    // What the controls now say: a device number only from an enabled list,
    // a number only when one is selected; the rest stays as it was in `old`.
    SoundcardSettings Values(const SoundcardSettings& old) const;
    void BitBtn3Click(); // Help

    QComboBox* recdevs = nullptr;
    QComboBox* playdevs = nullptr;
    QComboBox* nbuffs = nullptr;
    QComboBox* buffspersec = nullptr;
    QCheckBox* playendreset = nullptr;
    QCheckBox* playendrelease = nullptr;
    QCheckBox* playendwait = nullptr;
    QCheckBox* playstopreset = nullptr;
    QCheckBox* playstoprelease = nullptr;
    QCheckBox* playstopwait = nullptr;
    QPushButton* BitBtn1 = nullptr; // OK
    QPushButton* BitBtn2 = nullptr; // Cancel
    QPushButton* BitBtn3 = nullptr; // Help

private:
    WaveDevice& devices_;
    std::vector<int> recNumbers_, playNumbers_; // device number behind each list entry
};

} // namespace vornel
