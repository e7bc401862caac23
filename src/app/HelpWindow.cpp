#include "HelpWindow.h"

#include <QFile>
#include <QTextBrowser>
#include <QVBoxLayout>

// The pages are compiled into the library; a static library registers them on request.
static void LoadHelpPages() {
    Q_INIT_RESOURCE(help);
}

namespace vornel {

HelpWindow::HelpWindow(QWidget* parent) : QDialog(parent) {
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
    show();
    raise();
    activateWindow();
}

} // namespace vornel
