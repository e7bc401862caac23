#pragma once
// A pair of up and down arrows that only report which one was pressed; the
// value they step lives with whoever listens. The Up and Down keys press them
// while the pair has the focus.
#include <QWidget>

class QToolButton;

namespace vornel {

class UpDown : public QWidget {
    Q_OBJECT
public:
    explicit UpDown(QWidget* parent = nullptr);

    QToolButton* UpBtn = nullptr;
    QToolButton* DownBtn = nullptr;

signals:
    void Up();
    void Down();

protected:
    void keyPressEvent(QKeyEvent* event) override;
};

} // namespace vornel
