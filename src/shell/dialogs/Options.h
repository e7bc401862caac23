#pragma once
// "Options": folders, playback and recording, appearance, the 14 display
// colours and the menu shortcuts. Colour and shortcut changes act at once and
// are undone by Cancel; the other values are taken over by OK, which first
// checks every number.
#include <QDialog>
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include "audio/dialogs/Pickdevs.h"
#include "core/Settings.h"
#include "shell/dialogs/Radiogroup.h"

class QCheckBox;
class QComboBox;
class QFrame;
class QLineEdit;
class QListWidget;
class QPushButton;
class QTabWidget;

namespace vornel {

class Editor;

class TOptionsDlg : public QDialog {
    Q_OBJECT
public:
    // Opens the sound device dialog on the copy; true when it was confirmed.
    using SoundcardDialog = std::function<bool(SoundcardSettings&)>;
    // The colour picker: the chosen colour (0x00BBGGRR) or none when cancelled.
    using ColourPicker = std::function<std::optional<uint32_t>(uint32_t current, QWidget* parent)>;
    // The folder picker: the chosen folder or none when cancelled.
    using FolderPicker = std::function<std::optional<QString>(const QString& current, QWidget* parent)>;

    TOptionsDlg(Editor& editor, SoundcardDialog soundcard, QWidget* parent = nullptr);

    void accept() override; // takes the values over, or names the first bad number and stays open
    void reject() override; // undoes the colour and shortcut changes
    void done(int result) override;

    QTabWidget* pages = nullptr;
    // Files
    QLineEdit* filedir = nullptr;
    QPushButton* filedirbtn = nullptr; // Browse...
    QLineEdit* initialdisplay = nullptr;
    QCheckBox* selectafteropen = nullptr;
    QLineEdit* tempdir = nullptr;
    QPushButton* tempdirbtn = nullptr;
    // Playback/Recording
    QLineEdit* sec_before = nullptr;
    QLineEdit* sec_after = nullptr;
    QLineEdit* marker_offset = nullptr;
    QCheckBox* clearmarkers = nullptr;
    QCheckBox* monoplayback = nullptr;
    TRadioGroup* recordrate = nullptr;
    QPushButton* soundcardbtn = nullptr;
    // Appearance
    TRadioGroup* zoomcenter = nullptr;
    TRadioGroup* cursorshape = nullptr;
    TRadioGroup* pagedisplay = nullptr;
    QLineEdit* detailscale = nullptr;
    QLineEdit* overlap = nullptr;
    QLineEdit* fragment = nullptr;
    QCheckBox* showvscrolls = nullptr;
    QCheckBox* showtimescroll = nullptr;
    QCheckBox* showbuttonbar = nullptr;
    // Colours
    QListWidget* colourlist = nullptr;
    QFrame* colourpanel = nullptr;
    QPushButton* changecolour = nullptr;
    // Menu Shortcuts
    QListWidget* menuitems = nullptr;
    QLineEdit* shortcut = nullptr;
    QCheckBox* ctrl = nullptr;
    QCheckBox* shift = nullptr;
    QComboBox* key = nullptr;
    QPushButton* setshortcut = nullptr;
    QPushButton* removeshortcut = nullptr;

    QPushButton* OKBtn = nullptr;
    QPushButton* CancelBtn = nullptr;
    QPushButton* HelpBtn = nullptr;

    SoundcardSettings Soundcard; // the dialog's copy of the device settings
    ColourPicker PickColour;     // the system colour picker unless replaced
    FolderPicker PickFolder;     // a folder dialog sized to the screen unless replaced

    void soundcardbtnClick();
    void changecolourClick();
    void setshortcutClick();
    void removeshortcutClick();
    void HelpBtnClick();

private:
    QWidget* FilesTab();
    QWidget* FolderRow(QLineEdit* edit, QPushButton*& button, const char* name, QWidget* page);
    QWidget* PlayTab();
    QWidget* AppearanceTab();
    QWidget* ColoursTab();
    QWidget* ShortcutsTab();
    void ShowColour();
    std::optional<size_t> SelectedCommand() const;

    Editor& editor_;
    SoundcardDialog soundcard_;
    std::array<uint32_t, ColourCount> savedColours_;
    std::vector<std::string> savedShortcuts_;
    std::vector<size_t> commands_; // table index of each menuitems entry
    std::vector<std::string> paths_;
};

} // namespace vornel
