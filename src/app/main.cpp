// The program entry: the application, its title and the main window.
#include <QApplication>
#include <cstdio>
#include <cstring>

#include "Main.h"
#include "core/Allocator.h"

namespace {

// A lone --help or --version is answered on the console, without a window;
// anything else names the file to open (a file called so is ./--help).
bool AnswerOnConsole(int argc, char** argv) {
    if (argc != 2) return false;
    if (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0) {
        std::fputs("usage: vornel [FILE]\n\n"
                   "Opens FILE in the Vornel editor: a 16-bit stereo WAV file at 44100 or\n"
                   "48000 Hz, or a marker (.mkr), cue sheet (.cue) or click file (.clk), which\n"
                   "opens the WAV file of the same name with it. Without FILE the editor\n"
                   "starts empty. The batch tool is vornel-cli.\n",
                   stdout);
        return true;
    }
    if (std::strcmp(argv[1], "--version") == 0) {
        std::puts("vornel " VORNEL_VERSION);
        return true;
    }
    return false;
}

} // namespace

int main(int argc, char** argv) {
    if (AnswerOnConsole(argc, argv)) return 0;
    vornel::TuneAllocator();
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
