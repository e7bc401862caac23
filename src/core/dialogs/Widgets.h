#pragma once
// Small helpers the dialogs and the main window share.
#include <QColor>
#include <QScreen>
#include <QWidget>
#include <cstdint>

namespace vornel {

// Gives a new widget its objectName, which matches the member it is stored in.
template <class T> T* Named(T* widget, const char* name) {
    widget->setObjectName(name);
    return widget;
}

// Puts a dialog in the middle of the screen it is on.
inline void CentreOnScreen(QWidget* dialog) {
    dialog->adjustSize();
    if (QScreen* screen = dialog->screen())
        dialog->move(screen->availableGeometry().center() - dialog->rect().center());
}

// Sizes a dialog that lists files to two thirds of its screen each way, so
// that its columns can be read, and centres it there.
inline void SizeToScreen(QWidget* dialog) {
    if (QScreen* screen = dialog->screen()) {
        const QRect room = screen->availableGeometry();
        dialog->resize(room.width() * 2 / 3, room.height() * 2 / 3);
        dialog->move(room.center() - dialog->rect().center());
    }
}

// Colours in the settings' 0x00BBGGRR form and back.
inline QColor ToQColor(uint32_t bgr) {
    return QColor(bgr & 0xFF, (bgr >> 8) & 0xFF, (bgr >> 16) & 0xFF);
}

inline uint32_t FromQColor(const QColor& colour) {
    return static_cast<uint32_t>(colour.red()) | static_cast<uint32_t>(colour.green()) << 8 |
           static_cast<uint32_t>(colour.blue()) << 16;
}

} // namespace vornel
