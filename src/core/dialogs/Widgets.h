#pragma once
// Small helpers the dialogs and the main window share.

namespace vornel {

// Gives a new widget its objectName, which matches the member it is stored in.
template <class T> T* Named(T* widget, const char* name) {
    widget->setObjectName(name);
    return widget;
}

} // namespace vornel
