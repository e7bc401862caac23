/*
 * Turns clicks on two arrow buttons and the Up and Down keys into the same two signals, and holds
 * no value itself.
 */
#include "effects/dialogs/UpDown.h"

#include <QKeyEvent>
#include <QToolButton>
#include <QVBoxLayout>

#include "core/dialogs/Widgets.h"

namespace vornel {

UpDown::UpDown(QWidget* parent) : QWidget(parent) {
    setFocusPolicy(Qt::StrongFocus);
    const auto arrow = [this](Qt::ArrowType type, const char* name) {
        auto* button = Named(new QToolButton(this), name);
        button->setArrowType(type);
        // A button held down goes on emitting clicked, so the listener keeps stepping.
        button->setAutoRepeat(true);
        // The focus stays on the pair, whose keyPressEvent handles the keys.
        button->setFocusPolicy(Qt::NoFocus);
        button->setFixedSize(18, 12);
        return button;
    };
    UpBtn = arrow(Qt::UpArrow, "up");
    DownBtn = arrow(Qt::DownArrow, "down");
    connect(UpBtn, &QToolButton::clicked, this, &UpDown::Up);
    connect(DownBtn, &QToolButton::clicked, this, &UpDown::Down);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(UpBtn);
    layout->addWidget(DownBtn);
}

// Other keys go to the base class, which lets them pass on to the parent, so Esc still reaches a
// dialog.
void UpDown::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Up)
        emit Up();
    else if (event->key() == Qt::Key_Down)
        emit Down();
    else
        QWidget::keyPressEvent(event);
}

} // namespace vornel
