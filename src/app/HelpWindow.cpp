#include "HelpWindow.h"

#include <QFile>
#include <QTextBrowser>
#include <QVBoxLayout>

namespace vornel {

HelpWindow::HelpWindow(QWidget* parent) : QDialog(parent) {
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
