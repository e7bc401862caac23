#pragma once
// A titled group of radio buttons with one chosen item.
#include <QGroupBox>
#include <QStringList>

class QButtonGroup;

namespace vornel {

class TRadioGroup : public QGroupBox {
    Q_OBJECT
public:
    TRadioGroup(const char* name, const QString& caption, const QStringList& items, QWidget* parent);
    int ItemIndex() const;
    void SetItemIndex(int index);
    QButtonGroup* Buttons = nullptr;
};

} // namespace vornel
