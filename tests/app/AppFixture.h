#pragma once
// What the Qt Test programs share: answering the next modal window, and a
// main window open on a file whose sound goes through the file device.
#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QTest>
#include <QTimer>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/Main.h"
#include "audio/AudioSystem.h"
#include "core/Globals.h"
#include "core/Settings.h"

namespace vornel::test {

// Handles the next modal window of type T once it is up (a long operation
// may run between one dialog and the next).
template <class T> void WhenShown(std::function<void(T*)> handle) {
    auto* timer = new QTimer(QCoreApplication::instance());
    QObject::connect(timer, &QTimer::timeout, timer, [timer, handle] {
        auto* window = qobject_cast<T*>(QApplication::activeModalWidget());
        if (!window) return;
        timer->stop();
        timer->deleteLater();
        handle(window);
    });
    timer->start(5);
}

// Playback from now on goes to the file device, writing into the WAV file
// device names ("PATH", or "PATH;fast" to write without waiting).
inline void HearThrough(const std::string& device) {
    qputenv("VORNEL_AUDIO", QByteArray::fromStdString("file:" + device));
    InstallAudio(nullptr); // the next use reads VORNEL_AUDIO
}

// The audio device, the program state and the settings as a test found them.
inline void RestoreProgram() {
    InstallAudio(nullptr);
    qunsetenv("VORNEL_AUDIO");
    Prog = ProgramState();
    Config = Settings();
}

// The document at path opened in a shown main window whose sound goes to
// heard, with the whole file selected; null if it did not open.
inline std::unique_ptr<TMainForm> OpenHearing(const std::string& path, const std::string& heard) {
    HearThrough(heard);
    auto form = std::make_unique<TMainForm>(std::vector<std::string>{path});
    form->show();
    if (!QTest::qWaitForWindowExposed(form.get()) || !form->HasDocument()) return nullptr;
    emit QAbstractEventDispatcher::instance()->aboutToBlock();
    form->SelectEntireFile1Click();
    emit QAbstractEventDispatcher::instance()->aboutToBlock();
    return form;
}

} // namespace vornel::test
