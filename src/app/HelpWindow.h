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
    // an unknown keyword shows the contents page.
    void ShowTopic(const std::string& topic);
    QString Topic() const { return topic_; }

    QTextBrowser* browser = nullptr;

private:
    QString topic_;
};

} // namespace vornel
