/*
 * A titled column of radio buttons whose button ids are the item positions, so the checked id is
 * the item index.
 */
#include "editing/RadioGroup.h"

#include "platform/forms/Forms.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QRadioButton>
#include <QVBoxLayout>

TRadioGroup::TRadioGroup(const QString& caption, const QStringList& items, QWidget* parent)
    : QGroupBox(caption, parent), buttons_(new QButtonGroup(this))
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(6, 2, 6, 2);
    column->setSpacing(0);
    for (int i = 0; i < items.size(); ++i) {
        auto* item = new QRadioButton(items[i], this);
        buttons_->addButton(item, i);
        column->addWidget(item);
    }
    // setChecked does not emit idClicked, which is why SetItemIndex calls OnClick itself.
    connect(buttons_, &QButtonGroup::idClicked, this, [this] {
        if (OnClick)
            Application->HandleExceptions(OnClick);
    });
}

// Gives -1 while no button is checked.
int TRadioGroup::ItemIndex() const { return buttons_->checkedId(); }

void TRadioGroup::SetItemIndex(int index)
{
    if (QAbstractButton* item = buttons_->button(index))
        item->setChecked(true);
    // Runs even if no button has this index; an exception here reaches the caller.
    if (OnClick)
        OnClick();
}
