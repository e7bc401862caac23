#pragma once
// The main window: menus and the two-row button bar built from the command
// table, the status panel with the progress display, the central area for the
// waveform display, and the window side of the editor's hooks. Commands run
// through Editor::RunCommand, so a disabled entry ignores activation.
#include <QMainWindow>
#include <functional>
#include <vector>

#include "shell/Editor.h"

class QAction;
class QLabel;
class QMenu;
class QProgressBar;
class QPushButton;
class QToolButton;

namespace vornel {

class HelpWindow;

class TMainForm : public QMainWindow, public Editor {
    Q_OBJECT
public:
    // `params`: the command-line parameters without the program name.
    explicit TMainForm(const std::vector<std::string>& params = {});
    ~TMainForm() override;

    QWidget* Panel1 = nullptr;           // the button bar
    QWidget* Panel3 = nullptr;           // the status panel
    QLabel* pagesamples = nullptr;       // status text or the running operation's caption
    QProgressBar* progressbar = nullptr; // 0 .. 100, hidden when idle
    QPushButton* cancelbtn = nullptr;    // clears Prog.CancelFlag, hidden when idle
    QLabel* clicklabel = nullptr;
    QLabel* timedisplay = nullptr;

    // Menu entries and buttons by item name (also their objectNames).
    QAction* Action(const std::string& name) const;
    QToolButton* Button(const std::string& name) const;
    QMenu* Menu(int index) const { return menus_[index]; }

    // Puts the waveform display into the central area.
    void SetDisplayWidget(QWidget* widget);
    // Places the vertical scale bars, the time-scale scroll bar and the
    // time-scale strip; runs with every command-state refresh.
    void LayoutBars();
    // Replaces the entries after a menu's fixed ones; choosing entry k calls chosen(k).
    void SetDynamicEntries(int menu, int fixedEntries, const std::vector<std::string>& captions,
                           const std::function<void(size_t)>& chosen);

    void cancelbtnClick();

    // Window hooks of the editor.
    void SetCaption(const std::string& caption) override;
    void ShowStatusPanel(bool visible) override;
    void CloseWindow() override { close(); }
    void ShowAbout() override;
    void InstallIdleHandler() override;
    void CommandStateChanged() override;
    void RecentFilesChanged() override;

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void BuildMenus();
    void BuildButtonBar();
    void BuildStatusPanel();
    void Idle();

    std::vector<QMenu*> menus_;
    std::vector<QAction*> actions_;     // per menu table entry (separators included)
    std::vector<QToolButton*> buttons_; // per button table entry
    std::vector<QAction*> dynamic_[10];
    bool inIdle_ = false;
};

} // namespace vornel
