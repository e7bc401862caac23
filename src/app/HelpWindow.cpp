#include "HelpWindow.h"

#include <QApplication>
#include <QEvent>
#include <QFile>
#include <QScreen>
#include <QTextBrowser>
#include <QVBoxLayout>

// The pages are compiled into the library; a static library registers them on request.
static void LoadHelpPages() {
    Q_INIT_RESOURCE(help);
}

namespace vornel {

HelpWindow::HelpWindow(QWidget* parent) : QDialog(parent), home_(parent) {
    LoadHelpPages();
    setObjectName("HelpWindow");
    setWindowTitle("Vornel Help");
    resize(560, 460);
    browser = new QTextBrowser(this);
    browser->setObjectName("browser");
    browser->setOpenLinks(true);
    browser->setSearchPaths({":/help"});
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(browser);
}

void HelpWindow::ShowTopic(const std::string& topic) {
    topic_ = QString::fromStdString(topic);
    if (!QFile::exists(":/help/" + topic_ + ".html")) topic_ = "Contents";
    browser->setSource(QUrl("qrc:/help/" + topic_ + ".html"));
    QWidget* modal = QApplication::activeModalWidget();
    if (modal && modal != this) Adopt(modal);
    show();
    if (modal && modal != this) PlaceBeside(modal);
    raise();
    activateWindow();
}

void HelpWindow::Adopt(QWidget* owner) {
    if (parentWidget() == owner) return;
    if (parentWidget() && parentWidget() != home_) parentWidget()->removeEventFilter(this);
    setParent(owner, windowFlags());
    owner->installEventFilter(this);
}

bool HelpWindow::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::Hide && watched == parentWidget() && watched != home_) {
        watched->removeEventFilter(this);
        const bool shown = isVisible();
        setParent(home_, windowFlags()); // a new parent hides it
        if (shown) show();
    }
    return QDialog::eventFilter(watched, event);
}

// To the right of the dialog, else to its left, else below or above it: the
// first place where the whole window fits on the screen; with none, the side
// with the most room, kept on the screen.
void HelpWindow::PlaceBeside(const QWidget* owner) {
    const QScreen* screen = owner->screen();
    if (!screen) return;
    const QRect room = screen->availableGeometry();
    const QRect dialog = owner->frameGeometry();
    const QSize size = frameGeometry().size();
    const int top = std::clamp(dialog.top(), room.top(), std::max(room.top(), room.bottom() - size.height()));
    const int left =
        std::clamp(dialog.left(), room.left(), std::max(room.left(), room.right() - size.width()));
    const QPoint places[] = {{dialog.right() + 1, top},
                             {dialog.left() - size.width(), top},
                             {left, dialog.bottom() + 1},
                             {left, dialog.top() - size.height()}};
    for (const QPoint& p : places)
        if (room.contains(QRect(p, size))) {
            move(p);
            return;
        }
    const int right = room.right() - dialog.right(), leftRoom = dialog.left() - room.left();
    move(right >= leftRoom ? QPoint(std::max(room.right() - size.width(), dialog.right() + 1), top)
                           : QPoint(room.left(), top));
}

} // namespace vornel
