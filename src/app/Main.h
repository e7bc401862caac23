#pragma once
// The main window: menus and the two-row button bar built from the command
// table, the status panel with the progress display, the central area for the
// waveform display, and the window side of the editor's hooks. Commands run
// through Editor::RunCommand, so a disabled entry ignores activation.
#include <QMainWindow>
#include <QPointer>
#include <functional>
#include <memory>
#include <vector>

#include "shell/Editor.h"

class QAction;
class QLabel;
class QMenu;
class QProgressBar;
class QPushButton;
class QTimer;
class QToolButton;
class QVBoxLayout;

namespace vornel {

class HelpWindow;
class QtServices;
class TCompPreview;
class TDeclickPreviewDlg;
class TEqualisePreview;

class TMainForm : public QMainWindow, public Editor {
    Q_OBJECT
public:
    // `params`: the command-line parameters without the program name.
    explicit TMainForm(const std::vector<std::string>& params = {});
    ~TMainForm() override;

    QWidget* Panel1 = nullptr;           // the button bar, 50 pixels high
    QWidget* Panel3 = nullptr;           // the status panel, hidden while no file is open
    QLabel* pagesamples = nullptr;       // status text or the running operation's caption
    QProgressBar* progressbar = nullptr; // 0 .. 100, hidden when idle
    QPushButton* cancelbtn = nullptr;    // clears Prog.CancelFlag, hidden when idle
    QLabel* clicklabel = nullptr;
    QLabel* timedisplay = nullptr;
    QToolButton* pausebtn = nullptr; // in the record button's place while playing
    QTimer* PlaybackTimer = nullptr; // 100 ms, moves the playback cursor
    QPointer<HelpWindow> Help;       // created when help is first asked for

    // Menu entries and buttons by item name (also their objectNames).
    QAction* Action(const std::string& name) const;
    QToolButton* Button(const std::string& name) const;
    QMenu* Menu(int index) const { return menus_[index]; }

    // Puts the waveform display into the central area, below the status panel.
    void SetDisplayWidget(QWidget* widget);
    QWidget* DisplayWidget() const { return display_; }
    // Places the vertical scale bars, the time-scale scroll bar and the
    // time-scale strip; runs with every command-state refresh.
    void LayoutBars();
    // Replaces the entries after a menu's fixed ones; choosing entry k calls chosen(k).
    void SetDynamicEntries(int menu, int fixedEntries, const std::vector<std::string>& captions,
                           const std::function<void(size_t)>& chosen);
    void InvalidateWindow();
    void ShowHelpTopic(const std::string& topic);

    void cancelbtnClick();

    // Window hooks of the editor.
    void SetCaption(const std::string& caption) override;
    void ShowStatusPanel(bool visible) override;
    void CloseWindow() override { close(); }
    void ShowAbout() override;
    void InstallIdleHandler() override;
    void CommandStateChanged() override;
    void MacroHintsChanged() override;
    void ShowMacroSetup() override; // MainMacros.cpp
    void RecentFilesChanged() override;
    bool ConfirmTruncation(uint32_t count, const std::vector<uint8_t>& firstBytes) override;
    void SetClickCountLabel(const std::string& text) override;
    void ShowClickCountLabel(bool visible) override;
    bool ShowFindResult(int32_t count) override;
    std::optional<std::string> AskClickNumber() override;
    // Settings hooks (MainSettings.cpp): bars after the options were read, the
    // window place, the Options and declick parameter dialogs.
    void ApplyOptions() override;
    void PlaceWindow(const WindowPlacement& place) override;
    WindowPlacement CurrentPlacement() const override;
    bool ShowOptionsDialog() override;
    SetClickAnswer ShowSetClickDlg() override;
    // Blocks hook (MainBlocks.cpp): the compatible-block parameter dialog.
    bool ShowSetCompatParam(CompatAnswer& answer) override;
    // Playback hooks: the pause button with the menus, the cursor timer, and
    // the cursor and marker lines drawn through the waveform widget's paint.
    void ShowPauseButton(bool shown) override;
    void SetPlaybackTimer(bool enabled) override;
    void InvertCursorColumn(int32_t x) override;
    void DrawMarkerLine(int32_t x) override;
    // Shaping hooks (ShapeDialogs.cpp): "Select Replacement Data" and a note in
    // the status text.
    std::optional<ReplaceAnswer> AskReplacement(int32_t startAt) override;
    void ShowStatusNote(const std::string& text) override;
    // Recording hook (MainRecording.cpp): the recording dialog.
    void ShowRecordingDialog(const std::string& path, std::vector<int32_t>& markers) override;
    // "Set Insertion Length" (ShapeDialogs.cpp).
    std::optional<InsertLengthAnswer> AskInsertLength() override;

    // Cue and marker hooks (MainCues.cpp): the cue dialogs.
    ExistingCue AskExistingCueFile(const std::string& path) override;
    std::optional<GapParams> AskTrackGaps(const GapParams& params, int32_t margin) override;
    std::optional<AddCueChoice> AskAddCue(int32_t margin) override;
    std::optional<GotoCueChoice> AskGotoCue(const std::vector<std::string>& lines) override;

    // Preview hooks (MainPreview.cpp): the dialog beside a running preview.
    TDeclickPreviewDlg* DeclickPreviewDlg = nullptr; // while a declick preview runs
    TCompPreview* CompPreviewDlg = nullptr;          // while a compress preview runs
    TEqualisePreview* EqualisePreviewDlg = nullptr;  // while an equalise preview runs
    void OpenPreview(PreviewKind kind) override;
    void ClosePreview() override;
    void ShowPreviewClickCount(int32_t clicks) override;
    void ShowPreviewLastClickCount(int32_t clicks) override;

protected:
    void closeEvent(QCloseEvent* event) override;
    // One WAV file dragged from a file manager opens as File | Open would.
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    void BuildMenus();
    void BuildButtonBar();
    QToolButton* NewButton(const char* name, const char* hint);
    QString ButtonHint(size_t b) const;
    QToolButton* BuildPauseButton();
    void BuildStatusPanel();
    bool Refused() const; // a long operation runs: commands wait until it ends
    void Activate(size_t index);
    void Idle();

    std::unique_ptr<QtServices> services_;
    QVBoxLayout* layout_ = nullptr;
    QWidget* display_ = nullptr;
    std::vector<QMenu*> menus_;
    std::vector<QAction*> actions_;              // per menu table entry, separators included
    std::vector<std::string> shortcuts_;         // the shortcut texts the actions carry
    std::vector<QToolButton*> buttons_;          // per button table entry
    std::vector<std::vector<QAction*>> dynamic_; // per menu, the entries after its fixed ones
    bool inIdle_ = false;
    bool playingMenus_ = false;   // the menus are held as playback set them
    bool closeAfterPlay_ = false; // the window was closed while playing
};

} // namespace vornel
