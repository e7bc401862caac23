/*
 * Connects the editor form to Qt: events go in as handler calls with y shifted by Top(), and the
 * form's display comes back through a QtCanvas. The constructor registers the widget as the form's
 * Window and as an event filter on the whole application; the destructor undoes both. Painting
 * first brings the client size up to date, then reads the page, then draws, and puts the inverted
 * columns on last. Bars are set from the form's state with their signals blocked, so only the
 * user's moves reach the scroll handlers.
 */
#include "app/WaveView.h"

#include <QApplication>
#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QTimer>

#include "app/Main.h"
#include "app/QtCanvas.h"
#include "core/Globals.h"
#include "core/Settings.h"
#include "core/dialogs/Gotime.h"
#include "core/dialogs/Markrgn.h"
#include "shell/Commands.h"

namespace vornel {

namespace {

constexpr int BarSize = 16;
constexpr int ScaleStripHeight = 22;

QScrollBar* Bar(Qt::Orientation orientation, const char* name, int min, int max, int page, int value,
                QWidget* parent) {
    auto* bar = new QScrollBar(orientation, parent);
    bar->setObjectName(name);
    bar->setRange(min, max);
    bar->setPageStep(page);
    bar->setValue(value);
    bar->setFocusPolicy(Qt::NoFocus);
    return bar;
}

MouseButton ButtonOf(Qt::MouseButton button) {
    return button == Qt::LeftButton    ? MouseButton::Left
           : button == Qt::RightButton ? MouseButton::Right
                                       : MouseButton::Other;
}

// Reduces a Qt key press to the few keys the editor handles; Other tells eventFilter to let the
// key go on to the focused control. F1 to F12 become 1 to 12 for FunctionKey, with Shift let
// through but Ctrl or Alt giving Other.
DisplayKey KeyOf(const QKeyEvent& key) {
    if (key.key() >= Qt::Key_F1 && key.key() <= Qt::Key_F12)
        return key.modifiers() & (Qt::ControlModifier | Qt::AltModifier)
                   ? DisplayKey::Other
                   : FunctionKey(key.key() - Qt::Key_F1 + 1);
    switch (key.key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        return DisplayKey::Enter;
    case Qt::Key_Escape:
        return DisplayKey::Escape;
    case Qt::Key_Space:
        return DisplayKey::Space;
    case Qt::Key_Plus:
        // Only the keypad's plus counts, so a plus typed on the main keys still reaches a text
        // field.
        return key.modifiers() & Qt::KeypadModifier ? DisplayKey::KeypadPlus : DisplayKey::Other;
    default:
        return DisplayKey::Other;
    }
}

// Finds the menu by its caption without ampersands, so its place in the menu bar may change; -1
// when there is none.
int ViewMenuIndex() {
    const auto captions = MenuCaptions();
    for (size_t i = 0; i < captions.size(); ++i)
        if (StripAmpersands(captions[i]) == "View") return static_cast<int>(i);
    return -1;
}

} // namespace

WaveView::WaveView(TMainForm& form, QWidget* parent) : QWidget(parent), form_(form) {
    setObjectName("WaveView");
    setMouseTracking(true);
    setAttribute(Qt::WA_OpaquePaintEvent);
    setMinimumSize(1, 1);

    // The bars get their starting values before the signals are connected below, so setting them
    // up calls no form handler.
    vscalebar = Bar(Qt::Vertical, "vscalebar", 1, 100, 5, form.VScalePosition, this);
    vscalebar->setToolTip("Vertical Scale (View | Maximise Amplitude off)");
    voffsetbar = Bar(Qt::Vertical, "voffsetbar", -100, 100, 10, form.VOffsetPosition, this);
    voffsetbar->setToolTip("Vertical Offset (View | Maximise Amplitude off)");
    filesegbar = Bar(Qt::Horizontal, "filesegbar", 0, 0, 1, 0, this);
    ScaleDivider = new QFrame(this);
    ScaleDivider->setObjectName("ScaleDivider");
    ScaleDivider->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    ScaleDivider->setAttribute(Qt::WA_TransparentForMouseEvents);
    for (QWidget* w : {static_cast<QWidget*>(vscalebar), static_cast<QWidget*>(voffsetbar),
                       static_cast<QWidget*>(filesegbar), static_cast<QWidget*>(ScaleDivider)})
        w->hide();

    connect(vscalebar, &QScrollBar::valueChanged, this, [this](int v) { form_.vscalebarChange(v); });
    connect(voffsetbar, &QScrollBar::valueChanged, this, [this](int v) { form_.voffsetbarChange(v); });
    // Only the end of a scroll moves the page: a released thumb, an arrow or a page click.
    connect(filesegbar, &QScrollBar::valueChanged, this, [this](int v) {
        if (!filesegbar->isSliderDown()) form_.filesegbarScroll(v);
    });
    connect(filesegbar, &QScrollBar::sliderReleased, this,
            [this] { form_.filesegbarScroll(filesegbar->sliderPosition()); });

    form_.Window = this;
    qApp->installEventFilter(this);
}

WaveView::~WaveView() {
    qApp->removeEventFilter(this);
    // Another window may have registered itself since; its pointer must not be cleared.
    if (form_.Window == this) form_.Window = nullptr;
}

int32_t WaveView::Top() const {
    return form_.DisplayTop();
}

// The form counts y from the main window's client top, this widget from its own top edge. With
// Top() at 30 and a height of 400, ClientHeight is 430.
void WaveView::UpdateClientSize() {
    form_.ClientWidth = width();
    form_.ClientHeight = height() + Top();
    Prog.DisplayWidth = form_.DisplayWidth();
}

void WaveView::LayoutBars() {
    UpdateClientSize();
    // While recording, the bars and the divider are hidden just as with no document.
    const bool document = form_.HasDocument() && !form_.Recording;
    const int H = form_.DisplayHeight();
    if (Config.vscaleadjusters) {
        const bool enabled = !form_.Checked("MaximiseVerticalScale1");
        vscalebar->setGeometry(width() - BarSize, 0, BarSize, H / 2);
        voffsetbar->setGeometry(width() - BarSize, H / 2, BarSize, H / 2);
        for (QScrollBar* bar : {vscalebar, voffsetbar}) {
            bar->setVisible(document);
            bar->setEnabled(enabled);
        }
    } else {
        vscalebar->hide();
        voffsetbar->hide();
    }
    if (document && Config.timescroller) {
        const WaveFile& w = *form_.CurrentWave;
        // Bar positions are samples divided by ScrollScale, which must not be zero. With 1000000
        // samples, a page of 200000 and a scale of 100, the page is 2000 units and the range 0 to
        // 8000; a PageStart of 800000 then sits exactly at the end.
        const int u = Prog.ScrollScale;
        const int page = w.PageLength / u;
        // Changing the range or value here would otherwise emit valueChanged and scroll the page
        // that the bar is only meant to show.
        const QSignalBlocker block(filesegbar);
        filesegbar->setGeometry(0, height() - BarSize, width(), BarSize);
        filesegbar->setRange(0, std::max(w.NumSamples / u - page, 0)); // the thumb spans the page
        filesegbar->setPageStep(page);
        // The step is a percentage of the page, but at least 1: a page of 50 units at 1 percent
        // would round down to 0 and leave the arrows dead.
        filesegbar->setSingleStep(std::max(page * Config.fragment / 100, 1));
        // A thumb being dragged stays under the mouse; its position is taken up when it is
        // released.
        if (!filesegbar->isSliderDown()) filesegbar->setValue(w.PageStart / u);
        filesegbar->show();
    } else {
        filesegbar->hide();
    }
    ScaleDivider->setGeometry(0, H, width(), ScaleStripHeight);
    ScaleDivider->setVisible(document);
}

QString WaveView::EmptyHint() const {
    const std::optional<size_t> open = form_.ItemIndex("Open1");
    const std::string keys = open ? form_.Items[*open].Shortcut : std::string();
    return QString("Open a WAV file with File | Open WAV File...%1, or drop one here")
        .arg(keys.empty() ? QString() : " (" + QString::fromStdString(keys) + ")");
}

void WaveView::InvalidateColumns(int32_t a, int32_t b) {
    // Repaints one column more on each side: a = 10 and b = 12 gives x = 9 and width 5, which is
    // columns 9 to 13.
    update(QRect(a - 1, 0, b - a + 3, height()));
}

void WaveView::InvertColumn(int32_t x) {
    // erase returns 0 when the column was not in the set, and only then is it added. The pixels
    // change later, in paintEvent.
    if (!inverted_.erase(x)) inverted_.insert(x);
    update(QRect(x, 0, 1, form_.DisplayHeight()));
}

void WaveView::ClearInvertedColumns() {
    // update only schedules a paint, so the set is already empty when these columns are redrawn.
    for (int32_t x : inverted_) update(QRect(x, 0, 1, form_.DisplayHeight()));
    inverted_.clear();
}

void WaveView::ShowPageSamples(const std::string& text) {
    if (form_.pagesamples) form_.pagesamples->setText(QString::fromStdString(text));
}

void WaveView::ShowTimeUnderMouse(const std::string& text) {
    if (form_.timedisplay) form_.timedisplay->setText(QString::fromStdString(text));
}

bool WaveView::ProgressShowing() const {
    return form_.cancelbtn && form_.cancelbtn->isVisible();
}

void WaveView::ShowViewHistory(const std::vector<std::string>& captions) {
    const int menu = ViewMenuIndex();
    if (menu < 0) return;
    // Each caption starts with "&" and the digit its GoView takes. The choice
    // runs once the chosen item's signal has returned, as it rebuilds these items.
    form_.SetDynamicEntries(menu, ViewFixedEntries, captions, [this, captions](size_t k) {
        // Reads the digit after the ampersand, so "&3..." gives 3; each caption needs at least two
        // characters. The number, not the position k, goes to GoViewClick.
        const int n = captions[k][1] - '0';
        QTimer::singleShot(0, this, [this, n] { form_.GoViewClick(n); });
    });
}

void WaveView::SetVerticalAdjusters(int scale, int offset) {
    // The form supplies these values itself, so its change handlers must not be called back with
    // them.
    const QSignalBlocker blockScale(vscalebar), blockOffset(voffsetbar);
    vscalebar->setEnabled(true);
    voffsetbar->setEnabled(true);
    vscalebar->setValue(scale);
    voffsetbar->setValue(offset);
}

bool WaveView::AskGotoTime(std::string& text, int& mark) {
    TGotoTimeDlg dialog(&form_);
    // On cancel the caller's text and mark stay untouched.
    if (dialog.exec() != QDialog::Accepted) return false;
    text = dialog.time->text().toStdString();
    mark = dialog.Mark();
    return true;
}

bool WaveView::AskMarkRegion(std::string& start, std::string& end, bool& bySample) {
    Tmarkrgndlg dialog(&form_);
    if (dialog.exec() != QDialog::Accepted) return false;
    start = dialog.starttime->text().toStdString();
    end = dialog.endtime->text().toStdString();
    bySample = dialog.BySample();
    return true;
}

void WaveView::paintEvent(QPaintEvent* event) {
    // Reading the page depends on DisplayWidth, so the size must be current before anything below
    // uses it.
    UpdateClientSize();
    if (form_.HasDocument()) {
        if (form_.CurrentWave->Painting) return; // asked for while a long read lets messages run
        // A long read lets messages run, which no paint may do: it runs first,
        // on its own, and the paint follows with the page read.
        if (PageNeedsLongRead(*form_.CurrentWave, form_.DisplayWidth())) {
            // Several paints may arrive before the timer fires; the flag lets just one read be
            // queued. It is cleared before ReadDisplay, so a paint that comes during or after the
            // read can queue another.
            if (!readPending_) {
                readPending_ = true;
                QTimer::singleShot(0, this, [this] {
                    readPending_ = false;
                    if (form_.ReadDisplay()) update();
                });
            }
            return;
        }
        form_.ReadDisplay();
    }
    QPainter painter(this);
    const uint32_t background = Config.colours[Prog.RedrawMode ? ColRedrawBack : ColMainBack];
    painter.fillRect(event->rect(), ToQColor(background));
    if (!form_.HasDocument()) {
        painter.setPen(ToQColor(Config.colours[ColAxes]));
        painter.drawText(rect(), Qt::AlignCenter | Qt::TextWordWrap, EmptyHint());
        return;
    }
    const int32_t top = Top();
    painter.translate(0, -top);
    // The painter is moved up by top so the form can draw in its own coordinates, and the exposed
    // area is moved down by the same amount to match. QRect's right and bottom are inclusive,
    // hence the added 1 for the canvas's exclusive edges.
    const QRect r = event->rect().translated(0, top);
    QtCanvas canvas(painter, {r.left(), r.top(), r.right() + 1, r.bottom() + 1}, background,
                    FromQColor(palette().color(QPalette::Button)));
    form_.FormPaint(canvas);
    // Columns are inverted after the clip is lifted and over a freshly filled background, so each
    // paint inverts them exactly once. Without the fill, a second paint would turn them back.
    canvas.NoClip();
    for (int32_t x : inverted_) canvas.InvertRect({x, top, x + 1, top + form_.DisplayHeight()});
}

void WaveView::resizeEvent(QResizeEvent*) {
    // The form takes in the new size first, as LayoutBars places the bars by the form's
    // DisplayHeight.
    form_.FormResize(width(), height() + Top());
    LayoutBars();
}

void WaveView::mousePressEvent(QMouseEvent* event) {
    const QPoint p = event->position().toPoint();
    form_.FormMouseDown(ButtonOf(event->button()), event->modifiers() & Qt::ControlModifier, p.x(),
                        p.y() + Top());
}

void WaveView::mouseMoveEvent(QMouseEvent* event) {
    const QPoint p = event->position().toPoint();
    // A move event has no button of its own in Qt, so the held buttons are tested instead of
    // button().
    form_.FormMouseMove(event->buttons() & Qt::LeftButton, event->buttons() & Qt::RightButton, p.x(),
                        p.y() + Top());
}

void WaveView::mouseReleaseEvent(QMouseEvent* event) {
    const QPoint p = event->position().toPoint();
    form_.FormMouseUp(ButtonOf(event->button()), event->modifiers() & Qt::ControlModifier, p.x(),
                      p.y() + Top());
}

// Keys reach the editor before the focused control, as long as no dialog is open.
bool WaveView::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() != QEvent::KeyPress || QApplication::activeModalWidget() || !form_.KeyPreview)
        return false;
    // An application filter also sees events sent to objects that are not widgets, such as the
    // native window, and to other top-level windows; those pass through untouched.
    auto* widget = qobject_cast<QWidget*>(watched);
    if (!widget || widget->window() != &form_) return false;
    const DisplayKey key = KeyOf(*static_cast<QKeyEvent*>(event));
    // Returning true swallows the key, so a key the form declines still reaches the control.
    return key != DisplayKey::Other && form_.FormKeyDown(key);
}

} // namespace vornel
