#include "platform/forms/FirstShow.h"

#include <QWidget>
#include <vector>

void FocusBefore(QWidget* made, QWidget* next)
{
    // The chain runs from `next` through the controls made after it and before
    // `made`, then through the controls of `made`, and back to the window. The
    // controls follow the last one of `made` that Tab can reach; its hidden ones
    // (Tab never stops there) stay behind.
    const auto inMade = [made](QWidget* widget) { return widget == made || made->isAncestorOf(widget); };
    std::vector<QWidget*> following;
    bool reached = false;
    QWidget* last = nullptr;
    for (QWidget* widget = next; widget != next->window(); widget = widget->nextInFocusChain()) {
        if (widget->focusPolicy() == Qt::NoFocus)
            continue;
        if (inMade(widget)) {
            reached = true;
            if (widget->isVisibleTo(made))
                last = widget;
        } else if (!reached) {
            following.push_back(widget);
        }
    }
    if (!last)
        return;
    // Each control that followed `next` moves, in its order, behind the last
    // control of `made`.
    for (QWidget* widget : following) {
        QWidget::setTabOrder(last, widget);
        last = widget;
    }
}
