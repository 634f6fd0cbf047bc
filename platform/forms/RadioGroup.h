#pragma once
// A framed group of radio buttons as the platform's radio group: a caption,
// items in one column or more (filled row by row), the checked item's index
// and a handler run when the user or the program picks an item.

#include <QGroupBox>
#include <QStringList>
#include <functional>

class QButtonGroup;

class TRadioGroup : public QGroupBox {
    Q_OBJECT
public:
    TRadioGroup(const QString& caption, const QStringList& items, QWidget* parent = nullptr, int columns = 1);
    // The checked item, -1 for none.
    int ItemIndex() const;
    // Checks an item and runs OnClick, as the platform does on a change of it.
    void SetItemIndex(int index);
    std::function<void()> OnClick;

private:
    QButtonGroup* buttons_;
};
