/*
 * Lends OnPaint a painter that lives for one paint event.
 */
#include "platform/forms/PaintBox.h"

#include <QPainter>

void TPaintBox::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    if (OnPaint)
        OnPaint(painter);
}
