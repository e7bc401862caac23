/*
 * Builds the main window from the menu and button tables and carries state between the Qt widgets
 * and the Editor code it inherits. A menu choice goes through Activate() and a table button
 * through its own handler; both ask Refused(), run the command by its table index and then call
 * CommandStateChanged() to bring the widgets up to date. Positions in actions_, shortcuts_, Items
 * and MenuTable() must agree, as must those in buttons_ and ButtonTable(). A shown progressbar
 * marks a long operation, while playingMenus_ and closeAfterPlay_ carry the playing state between
 * calls.
 */
#include "Main.h"

#include <QAbstractEventDispatcher>
#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QMessageBox>
#include <QMimeData>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>

#include "ButtonPictures.h"
#include "HelpWindow.h"
#include "QtServices.h"
#include "Shortcuts.h"
#include "WaveView.h"
#include "core/Globals.h"
#include "core/dialogs/Cnftrnc.h"
#include "core/dialogs/Widgets.h"
#include "repair/dialogs/Fndrslt.h"
#include "repair/dialogs/Goclick.h"
#include "shell/Commands.h"

namespace vornel {

// The order matters: the central layout must exist before the bars are added to it, and the
// actions and buttons before the first CommandStateChanged(). FormCreate() receives the parameters
// last, when the whole window is in place.
TMainForm::TMainForm(const std::vector<std::string>& params)
    : services_(std::make_unique<QtServices>(*this)) {
    setObjectName("MainForm");
    setWindowTitle(QString::fromStdString(Caption));
    setAcceptDrops(true);
    resize(1024, 720);
    InstallServices(services_.get());

    auto* central = new QWidget(this);
    layout_ = new QVBoxLayout(central);
    layout_->setContentsMargins(0, 0, 0, 0);
    layout_->setSpacing(0);
    setCentralWidget(central);

    BuildMenus();
    BuildButtonBar();
    BuildStatusPanel();
    PlaybackTimer = Named(new QTimer(this), "PlaybackTimer");
    PlaybackTimer->setInterval(100);
    connect(PlaybackTimer, &QTimer::timeout, this, [this] { PlaybackTimerTimer(); });
    // Added after the button bar and the status panel, the display comes below both and takes the
    // height they leave.
    SetDisplayWidget(new WaveView(*this));
    PeaksProgressed = [this] {
        // The queued call makes PeaksArrived() run later from the event loop of the window's
        // thread, not inside the code that reports the progress.
        QMetaObject::invokeMethod(
            this, [this] { PeaksArrived(); }, Qt::QueuedConnection);
    };
    CommandStateChanged();
    FormCreate(params);
}

// The document goes first, so the peak summary's build has stopped before the
// window does; then the widgets that reach into the editor: the editor half
// is destroyed before the window's children otherwise.
TMainForm::~TMainForm() {
    CurrentWave.reset();
    SetDisplayWidget(nullptr);
    delete Help;
    // Members are destroyed after this body, so the installed pointer is withdrawn before
    // services_ frees the object behind it.
    InstallServices(nullptr);
}

// Creates the menus first and then one action for each table row, so that a row's index also finds
// its action and its shortcut.
void TMainForm::BuildMenus() {
    const auto captions = MenuCaptions();
    dynamic_.resize(captions.size());
    for (size_t m = 0; m < captions.size(); ++m) {
        QMenu* menu = menuBar()->addMenu(captions[m]);
        // Spaces are removed to make a single word: a stripped caption "Go To" would give the
        // object name GoToMenu.
        menu->setObjectName(QString::fromStdString(StripAmpersands(captions[m])).remove(' ') + "Menu");
        menus_.push_back(menu);
    }
    const auto table = MenuTable();
    for (size_t i = 0; i < table.size(); ++i) {
        const MenuEntry& entry = table[i];
        // Each row's Menu must be among the captions, since a failed search would give an index
        // one past the end of menus_.
        QMenu* menu = menus_[std::find(captions.begin(), captions.end(), entry.Menu) - captions.begin()];
        if (entry.Separator()) {
            // A separator takes a place in both lists too; without it the indexes of the rows
            // after it would shift.
            actions_.push_back(menu->addSeparator());
            shortcuts_.emplace_back();
            continue;
        }
        QAction* action = menu->addAction(entry.Caption);
        action->setObjectName(entry.Name);
        action->setCheckable(entry.Checks != Check::None);
        action->setShortcutContext(Qt::WindowShortcut);
        // The signal is triggered, not toggled, so the setChecked() calls in CommandStateChanged()
        // don't run the command again.
        connect(action, &QAction::triggered, this, [this, i] { Activate(i); });
        actions_.push_back(action);
        shortcuts_.emplace_back("-"); // no shortcut text yet: the first state push sets it
    }
}

void TMainForm::BuildButtonBar() {
    Panel1 = Named(new QWidget(centralWidget()), "Panel1");
    // Two rows of 22 pixel buttons, the gap of 2 between them and the margins of 2 above and below
    // add up to 50.
    Panel1->setFixedHeight(50);
    auto* rows = new QVBoxLayout(Panel1);
    rows->setContentsMargins(2, 2, 2, 2);
    rows->setSpacing(2);
    QHBoxLayout* row[2] = {new QHBoxLayout, new QHBoxLayout};
    for (QHBoxLayout* r : row) {
        r->setSpacing(0);
        rows->addLayout(r);
    }
    const auto table = ButtonTable();
    for (size_t b = 0; b < table.size(); ++b) {
        const ButtonEntry& entry = table[b];
        QToolButton* button = NewButton(entry.Name, entry.Hint);
        // For a macro button Picture holds the caption to show; for the others it is the id of a
        // drawn picture.
        if (entry.Macro) {
            // As wide as its caption with a margin, and apart from its neighbour.
            button->setText(entry.Picture);
            button->setToolButtonStyle(Qt::ToolButtonTextOnly);
            // Replaces the width of 24 set by NewButton(): a caption 30 pixels wide gives 40,
            // while one of 8 stays at the minimum of 24.
            button->setFixedWidth(std::max(24, button->fontMetrics().horizontalAdvance(entry.Picture) + 10));
            row[entry.Row - 1]->addSpacing(2);
        } else {
            button->setIcon(ButtonPicture(entry.Picture));
            button->setIconSize(QSize(16, 16));
        }
        connect(button, &QToolButton::clicked, this, [this, b] {
            // Buttons don't pass through Activate(), so the refusal and the state update are
            // repeated here.
            if (Refused()) return;
            RunButton(b);
            CommandStateChanged();
        });
        row[entry.Row - 1]->addWidget(button);
        buttons_.push_back(button);
        // The pause button stands next to the record button but is not put in buttons_. That keeps
        // the indexes in step with ButtonTable() and leaves its enabled state to
        // ShowPauseButton().
        if (std::string(entry.Name) == "recordbtn") row[entry.Row - 1]->addWidget(BuildPauseButton());
    }
    // The stretch at the end of each row keeps the buttons together at the left.
    for (QHBoxLayout* r : row) r->addStretch();
    layout_->addWidget(Panel1);
}

// A button that plays says so in its hint when there is no device to play on.
QString TMainForm::ButtonHint(size_t b) const {
    const ButtonEntry& entry = ButtonTable()[b];
    const QString hint(entry.Hint);
    // A macro button has no menu command to look up, so its hint stays as it is in the table.
    const std::optional<size_t> command = entry.Macro ? std::nullopt : FindMenuCommand(entry.Command);
    if (HavePlayDevice || !command || MenuTable()[*command].Enabled != When::SelectionPlayDevice) return hint;
    return hint + " (" + NoPlaybackDevice + ")";
}

// The button becomes a child of Panel1, which must therefore exist already.
QToolButton* TMainForm::NewButton(const char* name, const char* hint) {
    auto* button = Named(new QToolButton(Panel1), name);
    button->setFixedSize(24, 22);
    button->setToolTip(hint);
    button->setAutoRaise(true);
    return button;
}

// Hidden beside the record button, which it replaces while playing.
QToolButton* TMainForm::BuildPauseButton() {
    pausebtn = NewButton("pausebtn", "Pause/Resume Playback");
    pausebtn->setIcon(ButtonPicture("pause"));
    pausebtn->setIconSize(QSize(16, 16));
    pausebtn->setEnabled(false);
    pausebtn->hide();
    connect(pausebtn, &QToolButton::clicked, this, [this] { PauseResume(); });
    return pausebtn;
}

void TMainForm::BuildStatusPanel() {
    Panel3 = Named(new QWidget(centralWidget()), "Panel3");
    Panel3->setFixedHeight(22);
    auto* line = new QHBoxLayout(Panel3);
    line->setContentsMargins(4, 0, 4, 0);
    pagesamples = Named(new QLabel(Panel3), "pagesamples");
    progressbar = Named(new QProgressBar(Panel3), "progressbar");
    progressbar->setRange(0, 100);
    progressbar->setFixedWidth(160);
    // Refused() takes a shown bar as a sign of a running operation. Without this explicit hide,
    // showing the panel would show the bar too, and commands would be refused.
    progressbar->hide();
    cancelbtn = Named(new QPushButton("Cancel", Panel3), "cancelbtn");
    cancelbtn->hide();
    connect(cancelbtn, &QPushButton::clicked, this, &TMainForm::cancelbtnClick);
    clicklabel = Named(new QLabel(Panel3), "clicklabel");
    timedisplay = Named(new QLabel("00:00:00", Panel3), "timedisplay");
    // The stretch factor gives this label the spare width and pushes the other widgets to the
    // right.
    line->addWidget(pagesamples, 1);
    line->addWidget(progressbar);
    line->addWidget(cancelbtn);
    line->addWidget(clicklabel);
    line->addSpacing(12);
    line->addWidget(timedisplay);
    Panel3->hide();
    layout_->addWidget(Panel3);
}

// Returns null for a name that ItemIndex() does not find.
QAction* TMainForm::Action(const std::string& name) const {
    const std::optional<size_t> index = ItemIndex(name);
    return index ? actions_[*index] : nullptr;
}

// Searches the table buttons by name and returns null if there is none. The pause button is not
// among them.
QToolButton* TMainForm::Button(const std::string& name) const {
    for (size_t b = 0; b < buttons_.size(); ++b)
        if (name == ButtonTable()[b].Name) return buttons_[b];
    return nullptr;
}

// Takes over the widget and deletes the one before it, so the current display must not be passed
// in again. Null just removes the display.
void TMainForm::SetDisplayWidget(QWidget* widget) {
    if (display_) {
        layout_->removeWidget(display_);
        delete display_;
    }
    display_ = widget;
    if (widget) layout_->addWidget(widget, 1);
}

void TMainForm::LayoutBars() {
    // The cast gives null when there is no display or it is another kind of widget, so callers
    // need not check first.
    if (auto* view = qobject_cast<WaveView*>(display_)) view->LayoutBars();
}

// Replaces the variable entries of one menu, placing them after its first fixedEntries actions.
// The chosen callback is copied into each action and gets the entry's position in captions.
void TMainForm::SetDynamicEntries(int menu, int fixedEntries, const std::vector<std::string>& captions,
                                  const std::function<void(size_t)>& chosen) {
    // Deleting an action also takes it out of its menu, so the positions used below count only
    // what remains.
    for (QAction* action : dynamic_[menu]) delete action;
    dynamic_[menu].clear();
    for (size_t k = 0; k < captions.size(); ++k) {
        auto* action = new QAction(QString::fromStdString(captions[k]), menus_[menu]);
        // With 10 fixed entries the first caption goes in at position 10 and the next at 11, ahead
        // of whatever followed. Past the end value() gives null, and insertAction() then appends.
        menus_[menu]->insertAction(menus_[menu]->actions().value(fixedEntries + static_cast<int>(k)), action);
        // A list rebuilt during playback must start disabled, because ShowPauseButton() only
        // reaches entries that exist when it is called.
        action->setEnabled(!playingMenus_);
        connect(action, &QAction::triggered, this, [this, chosen, k] {
            if (!Refused()) chosen(k);
        });
        dynamic_[menu].push_back(action);
    }
}

void TMainForm::InvalidateWindow() {
    update();
    if (display_) display_->update();
}

void TMainForm::ShowHelpTopic(const std::string& topic) {
    // Made at the first request and reused afterwards.
    if (!Help) Help = new HelpWindow(this);
    Help->ShowTopic(topic);
}

void TMainForm::cancelbtnClick() {
    // The flag works opposite to its name: false asks the operation to stop, and a caller sets it
    // to true before a scan that is to run on.
    Prog.CancelFlag = false;
}

void TMainForm::SetCaption(const std::string& caption) {
    Editor::SetCaption(caption);
    setWindowTitle(QString::fromStdString(caption));
}

void TMainForm::ShowStatusPanel(bool visible) {
    Panel3->setVisible(visible);
}

void TMainForm::ShowAbout() {
    // VORNEL_VERSION is joined to the text by the compiler, so it must be defined as a string
    // literal.
    QMessageBox box(QMessageBox::Information, "About Vornel",
                    "Vornel\nWAV restoration editor\nVersion " VORNEL_VERSION, QMessageBox::Ok, this);
    box.setObjectName("AboutBox");
    box.exec();
}

// The refresh runs each time the event loop is about to wait for events. It
// only changes what differs, so an unchanged state posts nothing and the loop
// goes to sleep.
void TMainForm::InstallIdleHandler() {
    // The unique connection makes a repeated call harmless: Idle() still runs once per signal.
    connect(QAbstractEventDispatcher::instance(), &QAbstractEventDispatcher::aboutToBlock, this,
            &TMainForm::Idle, Qt::UniqueConnection);
}

void TMainForm::Idle() {
    // If the update itself lets events run, the signal can arrive again inside it; the flag stops
    // that nested call.
    if (inIdle_) return;
    inIdle_ = true;
    UpdateCommandState();
    inIdle_ = false;
}

// A long operation lets window messages run so that its Cancel button works;
// a command chosen meanwhile would work on the document under it, so it is
// refused with a beep.
bool TMainForm::Refused() const {
    // isHidden() tells whether the bar itself was hidden, so the answer doesn't depend on whether
    // Panel3 is visible.
    if (progressbar->isHidden()) return false;
    QApplication::beep();
    return true;
}

void TMainForm::Activate(size_t index) {
    if (Refused()) return;
    RunCommand(index);
    CommandStateChanged();
}

// Copies the editor's state into the actions and buttons. AnsweringShortcuts() works on the whole
// list at once, and its result is read by the same index as the actions.
void TMainForm::CommandStateChanged() {
    std::vector<std::string> keys;
    for (const ItemState& item : Items) keys.push_back(item.Shortcut);
    keys = AnsweringShortcuts(keys);
    for (size_t i = 0; i < actions_.size(); ++i) {
        if (MenuTable()[i].Separator()) continue;
        QAction* action = actions_[i];
        action->setEnabled(ItemEnabled(i));
        if (action->isCheckable()) action->setChecked(Items[i].Checked);
        // Only a changed text is passed on, which spares Qt from registering the same shortcut
        // again at each update.
        if (shortcuts_[i] != keys[i]) {
            shortcuts_[i] = keys[i];
            action->setShortcut(ShortcutKeys(shortcuts_[i]));
        }
    }
    for (size_t b = 0; b < buttons_.size(); ++b) {
        buttons_[b]->setEnabled(ButtonEnabled(b));
        // The hint is worked out again each time because it depends on HavePlayDevice.
        buttons_[b]->setToolTip(ButtonHint(b));
    }
    LayoutBars();
}

void TMainForm::RecentFilesChanged() {
    std::vector<std::string> captions;
    for (size_t n = 0; n < RecentFiles.size(); ++n) {
        // Qt takes a single ampersand as the mark of an access key, so those in the path are
        // doubled. The first file /a&b.wav gives "&1: /a&&b.wav", shown as "1: /a&b.wav" with 1 as
        // its key.
        const QString path = QString::fromStdString(RecentFiles[n]).replace("&", "&&");
        captions.push_back("&" + std::to_string(n + 1) + ": " + path.toStdString());
    }
    SetDynamicEntries(0, FileFixedEntries, captions, [this](size_t k) { OpenRecentFile(k); });
}

bool TMainForm::ConfirmTruncation(uint32_t count, const std::vector<uint8_t>& firstBytes) {
    TXtraDlg dialog(count, firstBytes, this);
    // Any way of closing the dialog other than accepting it counts as a no.
    return dialog.exec() == QDialog::Accepted;
}

void TMainForm::SetClickCountLabel(const std::string& text) {
    clicklabel->setText(QString::fromStdString(text));
}

void TMainForm::ShowClickCountLabel(bool visible) {
    clicklabel->setVisible(visible);
}

bool TMainForm::ShowFindResult(int32_t count) {
    TFindResultDlg dialog(count, this);
    // The dialog reports removal with a result code of its own; other ways of closing it give
    // false.
    return dialog.exec() == TFindResultDlg::RemoveResult;
}

std::optional<std::string> TMainForm::AskClickNumber() {
    TGotoClkDlg dialog(this);
    // No value means the dialog was not accepted, which differs from an accepted but empty text.
    // The text is returned as typed, so checking it as a number is left to the caller.
    if (dialog.exec() != QDialog::Accepted) return std::nullopt;
    return dialog.clickno->text().toStdString();
}

// While playing, the pause button takes the record button's place, the menus
// after the first are disabled and so are the File menu's recent files.
void TMainForm::ShowPauseButton(bool shown) {
    // Stored for SetDynamicEntries(), which may rebuild the recent files before playback ends.
    playingMenus_ = shown;
    pausebtn->setVisible(shown);
    pausebtn->setEnabled(shown);
    Button("recordbtn")->setVisible(!shown);
    for (size_t m = 1; m < menus_.size(); ++m) menus_[m]->menuAction()->setEnabled(!shown);
    for (const std::vector<QAction*>& entries : dynamic_)
        for (QAction* action : entries) action->setEnabled(!shown);
    if (auto* view = qobject_cast<WaveView*>(display_)) view->ClearInvertedColumns();
    // A close asked for while playing goes on once the run has unwound.
    if (!shown && closeAfterPlay_) {
        // Cleared first, so that one request leads to one close and a later playback does not end
        // by closing the window.
        closeAfterPlay_ = false;
        QTimer::singleShot(0, this, &QWidget::close);
    }
}

void TMainForm::SetPlaybackTimer(bool enabled) {
    if (enabled)
        PlaybackTimer->start();
    else
        PlaybackTimer->stop();
}

void TMainForm::InvertCursorColumn(int32_t x) {
    if (auto* view = qobject_cast<WaveView*>(display_)) view->InvertColumn(x);
}

// The marker is in the list already; the display paints it.
void TMainForm::DrawMarkerLine(int32_t x) {
    if (Window) Window->InvalidateColumns(x, x);
}

// Closing while playing stops the run first; the save question follows once it has ended.
namespace {

// The local WAV file a drag carries, or nothing: one file, named *.wav.
QString DraggedWavFile(const QMimeData* data) {
    // A drag of two files is turned down as a whole instead of opening the first of them.
    if (!data || !data->hasUrls() || data->urls().size() != 1) return {};
    const QUrl url = data->urls().first();
    // The ending is compared without regard to case, so Take.WAV is accepted as well.
    if (!url.isLocalFile() || !url.toLocalFile().endsWith(".wav", Qt::CaseInsensitive)) return {};
    return url.toLocalFile();
}

} // namespace

void TMainForm::dragEnterEvent(QDragEnterEvent* event) {
    // Without this acceptance Qt does not deliver the drop. A running operation is not checked
    // here, since Refused() would beep as soon as the drag entered.
    if (!DraggedWavFile(event->mimeData()).isEmpty()) event->acceptProposedAction();
}

void TMainForm::dropEvent(QDropEvent* event) {
    const QString path = DraggedWavFile(event->mimeData());
    // The path is tested first, so an unsuitable drop is ignored without the beep that Refused()
    // makes.
    if (path.isEmpty() || Refused()) return;
    event->acceptProposedAction();
    OpenDroppedFile(path.toStdString());
    CommandStateChanged();
}

void TMainForm::closeEvent(QCloseEvent* event) {
    if (Playing) {
        // Set before the stop, so that ShowPauseButton(false) finds it even if playback ends
        // within that call. It then schedules a second close, which gets past this branch once
        // Playing is false.
        closeAfterPlay_ = true;
        StopPlayBtnClick();
        event->ignore();
        return;
    }
    // FormClose() has the last word: if it returns false, the window stays open.
    if (FormClose())
        event->accept();
    else
        event->ignore();
}

} // namespace vornel
