#pragma once
// The help window: the pages built into the program, opened at a topic keyword.
#include <QDialog>

class QTextBrowser;

namespace vornel {

class HelpWindow : public QDialog {
    Q_OBJECT
public:
    explicit HelpWindow(QWidget* parent = nullptr);

    // Shows the page of a topic keyword ("Contents", "Declick_Preview", ...);
    // an unknown keyword shows the contents page. Asked for inside a modal
    // dialog, the window becomes that dialog's own, since a modal dialog
    // leaves only its own windows usable, and stands beside it.
    void ShowTopic(const std::string& topic);
    QString Topic() const { return topic_; }

    QTextBrowser* browser = nullptr;

protected:
    // The modal dialog it belongs to hides: it goes back to its first parent.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void Adopt(QWidget* owner);
    void PlaceBeside(const QWidget* owner);

    QWidget* home_; // the window it was made for
    QString topic_;
};

} // namespace vornel
