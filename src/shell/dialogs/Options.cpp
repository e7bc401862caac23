/*
 * Edits the program's settings in two ways. Colours and menu shortcuts change in Config and the
 * editor's items at once, and reject puts back the copies taken by the constructor. The other
 * settings wait in the widgets, or in the Soundcard working copy, until accept has checked every
 * number and writes them to Config. The tab builders run in the constructor and read Config there,
 * and both ways out pass through done, which remembers the open tab.
 */
#include "shell/dialogs/Options.h"

#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QFileDialog>
#include <QFormLayout>
#include <QFrame>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>
#include <limits>

#include "core/Services.h"
#include "core/dialogs/Widgets.h"
#include "shell/Commands.h"
#include "shell/Editor.h"
#include "shell/Setstore.h"

namespace vornel {

namespace {

// These values are tab indexes, so their order must match the addTab calls in the constructor and
// the help topics below. A tab inserted in only one place would send a bad number or a help
// request to the wrong page.
enum Tab { FilesPage, PlayPage, AppearancePage, ColoursPage, ShortcutsPage };
const char* const HelpTopics[] = {"Opt_Files_Tab", "Opt_Play_Record_Tab", "Opt_Appearance_Tab",
                                  "Opt_Colours_Tab", "Opt_Menu_shortcuts_Tab"};

QLineEdit* Edit(const char* name, const QString& text, QWidget* parent) {
    return Named(new QLineEdit(text, parent), name);
}

QCheckBox* CheckBox(const char* name, const char* caption, bool checked, QWidget* parent) {
    auto* box = Named(new QCheckBox(caption, parent), name);
    box->setChecked(checked);
    return box;
}

// Upper limits for the clamp in accept, held as long long so they compare with parsed integers
// without narrowing.
constexpr long long Int16Max = std::numeric_limits<int16_t>::max();
constexpr long long Int32Max = std::numeric_limits<int32_t>::max();

} // namespace

TOptionsDlg::TOptionsDlg(Editor& editor, SoundcardDialog soundcard, QWidget* parent)
    : QDialog(parent), editor_(editor), soundcard_(std::move(soundcard)) {
    setObjectName("TOptionsDlg");
    setWindowTitle("Options");
    setModal(true);
    // Copied before any tab can change them, because colour and shortcut edits act on the live
    // values.
    savedColours_ = Config.colours;
    // Shortcuts are saved by position, so the item list must keep its order while the dialog is
    // open.
    for (const ItemState& item : editor_.Items) savedShortcuts_.push_back(item.Shortcut);
    // The soundcard dialog works on this copy; Config receives the values only in accept.
    Soundcard.recdevno = Config.recdevno;
    Soundcard.playdevno = Config.playdevno;
    Soundcard.recplaybuffs = Config.recplaybuffs;
    Soundcard.recplaybps = Config.recplaybps;
    Soundcard.playendreset = Config.playendreset;
    Soundcard.playendrelease = Config.playendrelease;
    Soundcard.playendwait = Config.playendwait;
    Soundcard.playstopreset = Config.playstopreset;
    Soundcard.playstoprelease = Config.playstoprelease;
    Soundcard.playstopwait = Config.playstopwait;
    PickColour = [](uint32_t current, QWidget* parent) -> std::optional<uint32_t> {
        const QColor c = QColorDialog::getColor(ToQColor(current), parent);
        // A cancelled colour dialog returns an invalid colour, which becomes an empty result so
        // the caller changes nothing.
        if (!c.isValid()) return std::nullopt;
        return FromQColor(c);
    };
    PickFolder = [](const QString& current, QWidget* parent) -> std::optional<QString> {
        QFileDialog dialog(parent, "Choose Folder", current);
        dialog.setObjectName("FolderDialog");
        dialog.setFileMode(QFileDialog::Directory);
        dialog.setOption(QFileDialog::ShowDirsOnly);
        SizeToScreen(&dialog);
        // Both a dismissed dialog and an empty selection count as no choice, so first() is never
        // called on an empty list.
        if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return std::nullopt;
        return dialog.selectedFiles().first();
    };

    pages = Named(new QTabWidget(this), "pages");
    pages->addTab(FilesTab(), "Files");
    pages->addTab(PlayTab(), "Playback/Recording");
    pages->addTab(AppearanceTab(), "Appearance");
    pages->addTab(ColoursTab(), "Colours");
    pages->addTab(ShortcutsTab(), "Menu Shortcuts");
    // Opens on the tab that done recorded when the dialog was last closed.
    pages->setCurrentIndex(editor_.OptionsTab);

    OKBtn = Named(new QPushButton("OK", this), "OKBtn");
    // Enter in a text box presses OK, and so runs the checks in accept.
    OKBtn->setDefault(true);
    CancelBtn = Named(new QPushButton("Cancel", this), "CancelBtn");
    HelpBtn = Named(new QPushButton("Help", this), "HelpBtn");
    connect(OKBtn, &QPushButton::clicked, this, &TOptionsDlg::accept);
    connect(CancelBtn, &QPushButton::clicked, this, &TOptionsDlg::reject);
    connect(HelpBtn, &QPushButton::clicked, this, &TOptionsDlg::HelpBtnClick);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(OKBtn);
    buttons->addWidget(CancelBtn);
    buttons->addWidget(HelpBtn);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(pages);
    layout->addLayout(buttons);
}

QWidget* TOptionsDlg::FilesTab() {
    // The page is created without a parent; addTab makes it part of the tab widget, which then
    // owns it.
    auto* page = new QWidget;
    filedir = Edit("filedir", QString::fromStdString(Config.wavdir), page);
    initialdisplay = Edit("initialdisplay", QString::number(Config.initialdisplay), page);
    selectafteropen = CheckBox("selectafteropen", "Select File After Open", Config.openselect, page);
    tempdir = Edit("tempdir", QString::fromStdString(Config.tmpdir), page);
    auto* form = new QFormLayout(page);
    form->addRow("WAV File Directory:", FolderRow(filedir, filedirbtn, "filedirbtn", page));
    form->addRow("Initial Display (seconds):", initialdisplay);
    form->addRow(selectafteropen);
    form->addRow("Temporary Directory:", FolderRow(tempdir, tempdirbtn, "tempdirbtn", page));
    return page;
}

// A folder's text box with a Browse button that fills it from the folder picker.
QWidget* TOptionsDlg::FolderRow(QLineEdit* edit, QPushButton*& button, const char* name, QWidget* page) {
    auto* row = new QWidget(page);
    // The button is passed as a reference to the member pointer, so this assignment sets
    // filedirbtn or tempdirbtn for the caller.
    button = Named(new QPushButton("Browse...", row), name);
    auto* line = new QHBoxLayout(row);
    line->setContentsMargins(0, 0, 0, 0);
    line->addWidget(edit, 1);
    line->addWidget(button);
    // The text box pointer is captured by value, so each Browse button stays tied to its own box
    // after this function returns.
    connect(button, &QPushButton::clicked, this, [this, edit] {
        // The picker starts from the text in the box, and a cancelled choice leaves that text
        // alone.
        if (const std::optional<QString> folder = PickFolder(edit->text(), this)) edit->setText(*folder);
    });
    return row;
}

QWidget* TOptionsDlg::PlayTab() {
    auto* page = new QWidget;
    auto* context = Named(new QGroupBox("Play With Context", page), "PlayWithContext");
    // The unit is a tenth of a second, so 15 means 1.5 seconds of sound before the selection.
    sec_before = Edit("sec_before", QString::number(Config.beforeplay), context);
    sec_after = Edit("sec_after", QString::number(Config.afterplay), context);
    auto* contextForm = new QFormLayout(context);
    contextForm->addRow("1/10th Seconds Before:", sec_before);
    contextForm->addRow("1/10th Seconds After:", sec_after);
    marker_offset = Edit("marker_offset", QString::number(Config.markeroffset), page);
    clearmarkers = CheckBox("clearmarkers", "Clear Playback Markers on Play", Config.clearmarkers, page);
    monoplayback = CheckBox("monoplayback", "Mono Playback of Single Channel", Config.monoplayback, page);
    recordrate = new TRadioGroup("recordrate", "Default Recording Rate", {"44.1 kHz", "48.0 kHz"}, page);
    recordrate->SetItemIndex(Config.recordrate);
    soundcardbtn = Named(new QPushButton("Configure Soundcard...", page), "soundcardbtn");
    // Without a soundcard callback there is nothing to open, so the button is disabled.
    soundcardbtn->setEnabled(static_cast<bool>(soundcard_));
    connect(soundcardbtn, &QPushButton::clicked, this, &TOptionsDlg::soundcardbtnClick);

    auto* form = new QFormLayout(page);
    form->addRow(context);
    form->addRow("Offset for Playback Markers:", marker_offset);
    form->addRow(clearmarkers);
    form->addRow(monoplayback);
    form->addRow(recordrate);
    form->addRow(soundcardbtn);
    return page;
}

QWidget* TOptionsDlg::AppearanceTab() {
    auto* page = new QWidget;
    // The position of each caption is the stored value: the zoom commands read 1 as keeping the
    // middle, 2 as keeping the end and 0 as keeping the start. Reordering the captions would
    // change the meaning of saved settings.
    zoomcenter = new TRadioGroup("zoomcenter", "Position After Zoom",
                                 {"Same Start of Page", "Same Center of Page", "Same End of Page"}, page);
    zoomcenter->SetItemIndex(Config.zoomcenter);
    cursorshape = new TRadioGroup("cursorshape", "Redraw Mode Cursor", {"UpArrow", "Cross"}, page);
    cursorshape->SetItemIndex(Config.redrawcursor);
    // As with the other groups, the index of the choice is stored, not its caption.
    pagedisplay = new TRadioGroup("pagedisplay", "Page Display ",
                                  {"Show Only Samples in Page", "Fill Entire Display Width "}, page);
    pagedisplay->SetItemIndex(Config.pagedisplay);
    detailscale = Edit("detailscale", QString::number(Config.detailscale), page);
    // The overlap may hold a fraction, so it is formatted and parsed as a real number.
    overlap = Edit("overlap", QString::fromStdString(FormatReal(Config.pageoverlap)), page);
    // Shown as a whole number, but accept parses it as a real and leaves its range to
    // LimitFragment.
    fragment = Edit("fragment", QString::number(Config.fragment), page);
    showvscrolls = CheckBox("showvscrolls", "Vertical Scale Adjusters", Config.vscaleadjusters, page);
    showtimescroll = CheckBox("showtimescroll", "Show Time Scale Scrollbar", Config.timescroller, page);
    showbuttonbar = CheckBox("showbuttonbar", "Show Button Bar", Config.showbuttonbar, page);

    auto* groups = new QHBoxLayout;
    groups->addWidget(zoomcenter);
    groups->addWidget(cursorshape);
    groups->addWidget(pagedisplay);
    auto* form = new QFormLayout;
    form->addRow("Detail Scale Samples/Page:", detailscale);
    form->addRow("Page Overlap Percentage:", overlap);
    form->addRow("Page Fragment Percentage:", fragment);
    auto* layout = new QVBoxLayout(page);
    layout->addLayout(groups);
    layout->addLayout(form);
    layout->addWidget(showvscrolls);
    layout->addWidget(showtimescroll);
    layout->addWidget(showbuttonbar);
    return page;
}

QWidget* TOptionsDlg::ColoursTab() {
    auto* page = new QWidget;
    colourlist = Named(new QListWidget(page), "colourlist");
    // The row number is used directly as the index into Config.colours, so the names must stay in
    // the order of that array.
    for (const ColourName& c : ColourNames) colourlist->addItem(c.Shown);
    colourpanel = Named(new QFrame(page), "colourpanel");
    colourpanel->setFrameShape(QFrame::Box);
    colourpanel->setMinimumSize(80, 60);
    // Without this a frame need not paint its own background, and the palette colour set in
    // ShowColour might not be seen.
    colourpanel->setAutoFillBackground(true);
    changecolour = Named(new QPushButton("Change...", page), "changecolour");
    connect(colourlist, &QListWidget::currentRowChanged, this, &TOptionsDlg::ShowColour);
    connect(colourlist, &QListWidget::itemDoubleClicked, this, &TOptionsDlg::changecolourClick);
    connect(changecolour, &QPushButton::clicked, this, &TOptionsDlg::changecolourClick);
    // Done after the connections, so the row change calls ShowColour and the panel starts out with
    // the first colour.
    colourlist->setCurrentRow(0);

    auto* side = new QVBoxLayout;
    side->addWidget(colourpanel);
    side->addWidget(changecolour);
    side->addStretch();
    auto* layout = new QHBoxLayout(page);
    layout->addWidget(colourlist, 1);
    layout->addLayout(side);
    return page;
}

QWidget* TOptionsDlg::ShortcutsTab() {
    auto* page = new QWidget;
    menuitems = Named(new QListWidget(page), "menuitems");
    // Row n of the list, commands_[n] and paths_[n] describe the same command. The index is kept
    // because a row number need not equal the command's place in the editor's items, so the three
    // must grow together and the list must not be sorted.
    ForEachMenuCommand([this](const std::string& path, size_t index) {
        menuitems->addItem(QString::fromStdString(path));
        commands_.push_back(index);
        paths_.push_back(path);
    });
    menuitems->setCurrentRow(-1);
    shortcut = Named(new QLineEdit(page), "shortcut");
    shortcut->setReadOnly(true);
    auto* reset = Named(new QGroupBox("Reset Shortcut ", page), "ResetShortcut");
    ctrl = CheckBox("ctrl", "Control", false, reset);
    shift = CheckBox("shift", "Shift", false, reset);
    key = Named(new QComboBox(reset), "key");
    // These texts go into the shortcut exactly as shown, so each has to be a key name that
    // NormaliseShortcut can read.
    for (char c = 'A'; c <= 'Z'; ++c) key->addItem(QString(QChar(c)));
    for (char c = '1'; c <= '9'; ++c) key->addItem(QString(QChar(c)));
    for (const char* k : {"0", "Esc", "Ins", "Del", "Home", "End", "PgUp", "PgDn", "Up", "Down", "Left",
                          "Right", "Space", "Tab", "Enter"})
        key->addItem(k);
    // No key is chosen at first, and Set does nothing until one is.
    key->setCurrentIndex(-1);
    setshortcut = Named(new QPushButton("Set", reset), "setshortcut");
    removeshortcut = Named(new QPushButton("Remove Shortcut", page), "removeshortcut");
    // Only an entry the user selected counts: the list may hold a current row
    // (given it on focus) that is not selected, and Set must not act on that.
    connect(menuitems, &QListWidget::itemSelectionChanged, this, [this] {
        const auto index = SelectedCommand();
        // Read from the live items, so the box shows changes made earlier in this dialog; with
        // nothing selected it is emptied.
        shortcut->setText(index ? QString::fromStdString(editor_.Items[*index].Shortcut) : QString());
    });
    connect(setshortcut, &QPushButton::clicked, this, &TOptionsDlg::setshortcutClick);
    connect(removeshortcut, &QPushButton::clicked, this, &TOptionsDlg::removeshortcutClick);

    auto* resetLayout = new QHBoxLayout(reset);
    resetLayout->addWidget(ctrl);
    resetLayout->addWidget(shift);
    resetLayout->addWidget(new QLabel("Key:", reset));
    resetLayout->addWidget(key);
    resetLayout->addWidget(setshortcut);
    auto* current = new QHBoxLayout;
    current->addWidget(new QLabel("Current Shortcut:", page));
    current->addWidget(shortcut);
    current->addWidget(removeshortcut);
    auto* layout = new QVBoxLayout(page);
    layout->addWidget(menuitems, 1);
    layout->addLayout(current);
    layout->addWidget(reset);
    return page;
}

void TOptionsDlg::ShowColour() {
    const int row = colourlist->currentRow();
    // The row is -1 while the list has no current entry, and that must not reach the colour array.
    if (row < 0) return;
    QPalette palette = colourpanel->palette();
    palette.setColor(QPalette::Window, ToQColor(Config.colours[row]));
    colourpanel->setPalette(palette);
}

void TOptionsDlg::changecolourClick() {
    const int row = colourlist->currentRow();
    if (row < 0) return;
    if (const auto colour = PickColour(Config.colours[row], this)) {
        // The live setting changes before OK so that the refresh below shows the colour at once;
        // reject restores it.
        Config.colours[row] = *colour;
        ShowColour();
        RefreshDisplay();
    }
}

std::optional<size_t> TOptionsDlg::SelectedCommand() const {
    const QList<QListWidgetItem*> selected = menuitems->selectedItems();
    // The row comes from the selection, not from currentRow, which can name an entry that is not
    // selected.
    const int row = selected.isEmpty() ? -1 : menuitems->row(selected.first());
    // No selection, or a row without a command behind it, gives an empty result that callers must
    // test.
    if (row < 0 || static_cast<size_t>(row) >= commands_.size()) return std::nullopt;
    return commands_[row];
}

void TOptionsDlg::setshortcutClick() {
    const auto index = SelectedCommand();
    // Set needs both a selected command and a chosen key; the Control and Shift boxes alone do
    // nothing.
    if (!index || key->currentIndex() < 0) return;
    // This is a reference into the live items, so assigning to it changes the command itself, and
    // the old text must be copied first. With both boxes ticked and F chosen, "Ctrl+Shift+F" is
    // composed and kept as "Shift+Ctrl+F".
    std::string& current = editor_.Items[*index].Shortcut;
    const std::string old = current;
    // Composed as Ctrl, Shift, key; kept in the stored order (Shift before Ctrl) so it compares with the
    // rest.
    current = NormaliseShortcut(std::string(ctrl->isChecked() ? "Ctrl+" : "") +
                                (shift->isChecked() ? "Shift+" : "") + key->currentText().toStdString())
                  .value_or("");
    editor_.CommandStateChanged();
    bool clash = false;
    // The command itself is skipped, since it would match its own new shortcut. Every clash gets
    // its own message, and the single question follows after the loop.
    for (size_t i = 0; i < commands_.size(); ++i)
        if (commands_[i] != *index && editor_.Items[commands_[i]].Shortcut == current) {
            ShowMessageText("Menu item \"" + paths_[i] + "\" has the same shortcut", MsgKind::Warning);
            clash = true;
        }
    // The question is put only after a clash. Any answer but Yes keeps the new shortcut, and two
    // commands then share it.
    if (clash && UI().Ask("Do you wish to back out this clashing shortcut change?", Buttons::YesNo,
                          Look::Confirm) == Answer::Yes) {
        current = old;
        // The editor was already told of the new shortcut, so it has to be told again once the old
        // one is back.
        editor_.CommandStateChanged();
    }
    // As a reference, current holds whichever shortcut was kept, new or old.
    shortcut->setText(QString::fromStdString(current));
}

void TOptionsDlg::removeshortcutClick() {
    const auto index = SelectedCommand();
    if (!index) return;
    // The removal acts at once on the live item, and only Cancel in this dialog brings the
    // shortcut back.
    editor_.Items[*index].Shortcut.clear();
    editor_.CommandStateChanged();
    shortcut->clear();
}

void TOptionsDlg::soundcardbtnClick() {
    // The callback edits a second copy, so a false result leaves earlier soundcard choices in this
    // dialog as they were.
    SoundcardSettings copy = Soundcard;
    if (soundcard_ && soundcard_(copy)) Soundcard = copy;
}

void TOptionsDlg::HelpBtnClick() {
    const int tab = pages->currentIndex();
    // The bound must equal the number of help topics; an index outside it, such as -1 for no tab,
    // falls back to the general topic.
    UI().ShowHelp(tab >= 0 && tab < 5 ? HelpTopics[tab] : "Options_Dialog");
}

void TOptionsDlg::accept() {
    // Every number is checked before anything is taken over, so a bad one
    // leaves the settings as they were and the dialog open on that field.
    struct Number {
        QLineEdit* edit;
        // The page to bring forward when this field is refused.
        Tab tab;
        // Chooses between the real and the integer parser, and with it the wording of the error.
        bool real;
        // The upper clamp for integer fields; the rows for real numbers give 0 here, which is not
        // used.
        long long max;
        double value = 0;
    };
    // The assignments at the end read these entries by position, from numbers[0] for detailscale
    // to numbers[6] for marker_offset, so a new row in the middle shifts the ones after it.
    Number numbers[] = {{detailscale, AppearancePage, false, Int32Max},
                        {overlap, AppearancePage, true, 0},
                        {fragment, AppearancePage, true, 0},
                        {initialdisplay, FilesPage, false, Int16Max},
                        {sec_before, PlayPage, false, Int16Max},
                        {sec_after, PlayPage, false, Int16Max},
                        {marker_offset, PlayPage, false, Int32Max}};
    for (Number& n : numbers) {
        const std::string text = n.edit->text().toStdString();
        const auto integer = n.real ? std::nullopt : ParseInteger(text);
        const auto real = n.real ? ParseReal(text) : std::nullopt;
        // An integer must fit 32 bits to be accepted at all; the field's own limit is applied
        // later by clamping. So 40000 in sec_before passes and is stored as 32767, -5 becomes 0,
        // and 3000000000 is refused.
        if (n.real ? !real
                   : !integer || *integer < std::numeric_limits<int32_t>::min() || *integer > Int32Max) {
            ShowMessageText("'" + text + "' is not a valid " + (n.real ? "floating point" : "integer") +
                                " value",
                            MsgKind::Error);
            // The field's tab must come forward before the focus is set, or the focus would go to
            // a field on a hidden page.
            pages->setCurrentIndex(n.tab);
            n.edit->setFocus();
            n.edit->selectAll();
            // The first bad field ends the check, so one message appears at a time and Config is
            // still untouched.
            return;
        }
        // Counts stay within what their users can hold; negative ones mean nothing.
        n.value = n.real ? *real : static_cast<double>(std::clamp<long long>(*integer, 0, n.max));
    }

    // From here on no step can refuse the input. Colours and shortcuts are absent from these lines
    // because they are already in place.
    Config.wavdir = filedir->text().toStdString();
    Config.tmpdir = tempdir->text().toStdString();
    Config.redrawcursor = cursorshape->ItemIndex();
    Config.pagedisplay = pagedisplay->ItemIndex();
    Config.openselect = selectafteropen->isChecked();
    Config.clearmarkers = clearmarkers->isChecked();
    Config.monoplayback = monoplayback->isChecked();
    Config.showbuttonbar = showbuttonbar->isChecked();
    Config.vscaleadjusters = showvscrolls->isChecked();
    Config.timescroller = showtimescroll->isChecked();
    Config.zoomcenter = zoomcenter->ItemIndex();
    Config.recordrate = recordrate->ItemIndex();
    Config.recdevno = Soundcard.recdevno;
    Config.playdevno = Soundcard.playdevno;
    Config.recplaybuffs = Soundcard.recplaybuffs;
    Config.recplaybps = Soundcard.recplaybps;
    Config.playendreset = Soundcard.playendreset;
    Config.playendrelease = Soundcard.playendrelease;
    Config.playendwait = Soundcard.playendwait;
    Config.playstopreset = Soundcard.playstopreset;
    Config.playstoprelease = Soundcard.playstoprelease;
    Config.playstopwait = Soundcard.playstopwait;
    Config.detailscale = static_cast<int32_t>(numbers[0].value);
    // Real values pass through the loop without a clamp, so the overlap and the fragment get their
    // limits here.
    Config.pageoverlap = LimitPageOverlap(numbers[1].value);
    Config.fragment = LimitFragment(numbers[2].value);
    Config.initialdisplay = static_cast<int>(numbers[3].value);
    Config.beforeplay = static_cast<int>(numbers[4].value);
    Config.afterplay = static_cast<int>(numbers[5].value);
    Config.markeroffset = static_cast<int32_t>(numbers[6].value);
    QDialog::accept();
}

// Escape and the window's close button also arrive here, since QDialog sends both through reject,
// so they undo live changes just as Cancel does.
void TOptionsDlg::reject() {
    Config.colours = savedColours_;
    // Both lengths are tested, so the loop stays within the saved list and the items even if their
    // sizes differ.
    for (size_t i = 0; i < savedShortcuts_.size() && i < editor_.Items.size(); ++i)
        editor_.Items[i].Shortcut = savedShortcuts_[i];
    // Tells the editor that the old shortcuts are back, as each edit had announced the new ones.
    editor_.CommandStateChanged();
    // Redraws with the restored colours, since the display may still show the ones tried out.
    RefreshDisplay();
    QDialog::reject();
}

void TOptionsDlg::done(int result) {
    // QDialog's accept and reject both end in done, so the tab is remembered after OK and Cancel
    // alike. It is read before the base call closes the dialog.
    editor_.OptionsTab = pages->currentIndex();
    QDialog::done(result);
}

} // namespace vornel
