/*
 * Builds radio buttons with the item index as their button id, so that the checked id is the item
 * index, and runs OnClick on a pick.
 */
#include "platform/forms/RadioGroup.h"

#include "platform/forms/Forms.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QGridLayout>
#include <QRadioButton>

TRadioGroup::TRadioGroup(const QString& caption, const QStringList& items, QWidget* parent, int columns)
    : QGroupBox(caption, parent), buttons_(new QButtonGroup(this))
{
    auto* grid = new QGridLayout(this);
    grid->setContentsMargins(6, 2, 6, 2);
    grid->setVerticalSpacing(0);
    grid->setHorizontalSpacing(8);
    for (int i = 0; i < items.size(); ++i) {
        auto* item = new QRadioButton(items[i], this);
        buttons_->addButton(item, i);
        // With 2 columns item 3 lands in row 1, column 1; columns must be at least 1.
        grid->addWidget(item, i / columns, i % columns);
    }
    connect(buttons_, &QButtonGroup::idClicked, this, [this] {
        if (OnClick)
            Application->HandleExceptions(OnClick);
    });
}

int TRadioGroup::ItemIndex() const { return buttons_->checkedId(); }

void TRadioGroup::SetItemIndex(int index)
{
    if (QAbstractButton* item = buttons_->button(index))
        item->setChecked(true);
    // setChecked() does not raise idClicked, so the handler is called here; unlike after a click,
    // its errors reach the caller.
    if (OnClick)
        OnClick();
}
