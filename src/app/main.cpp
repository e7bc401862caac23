// The program entry: the application, its title and the main window.
#include <QApplication>

#include "Main.h"

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QApplication::setApplicationName("Vornel");
    QApplication::setApplicationVersion(VORNEL_VERSION);
    std::vector<std::string> params;
    const QStringList arguments = QApplication::arguments();
    for (qsizetype i = 1; i < arguments.size(); ++i) params.push_back(arguments[i].toStdString());
    vornel::TMainForm form(params);
    form.show();
    return app.exec();
}
