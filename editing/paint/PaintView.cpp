/*
 * Paints a picture at a whole zoom and the frame boxes, and hands their mouse input to callbacks
 * set by the owner. One picture pixel covers Zoom by Zoom view pixels. FitToPicture has to follow
 * a change of picture size or zoom, since painting never resizes the control. Mouse positions are
 * passed on in the control's own pixels, not divided by Zoom.
 */
#include "editing/paint/PaintView.h"

#include "platform/forms/Forms.h"

#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <algorithm>

namespace {

// An unset handler is skipped, because calling an empty std::function throws; a set one runs
// inside HandleExceptions.
template <class Handler, class... Arguments>
void Call(const Handler& handler, Arguments... arguments)
{
    if (handler)
        Application->HandleExceptions([&] { handler(arguments...); });
}

}  // namespace

// --- TPaintView ------------------------------------------------------------------

TPaintView::TPaintView(QWidget* parent) : QWidget(parent)
{
    // Qt then leaves the background alone, so paintEvent must fill the whole exposed area itself,
    // even for an empty picture.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setMouseTracking(true);
    setCursor(Qt::CrossCursor);
}

void TPaintView::FitToPicture() { resize(std::max(1, Picture.Width() * Zoom), std::max(1, Picture.Height() * Zoom)); }

void TPaintView::RefreshPixels(const TRect& pixels)
{
    // Right and Bottom are exclusive: Left 2 and Right 5 at zoom 4 give x 8 and width 12.
    update(QRect(pixels.Left * Zoom, pixels.Top * Zoom, (pixels.Right - pixels.Left) * Zoom,
                 (pixels.Bottom - pixels.Top) * Zoom));
}

void TPaintView::paintEvent(QPaintEvent* event)
{
    QPainter painter(this);
    const QRect exposed = event->rect();
    painter.fillRect(exposed, Qt::gray);
    if (Picture.Empty())
        return;
    const int zoom = std::max(1, Zoom);
    // The picture pixels under the exposed view pixels, drawn by nearest pixel.
    const QRect source = QRect(QPoint(exposed.left() / zoom, exposed.top() / zoom),
                               QPoint(exposed.right() / zoom, exposed.bottom() / zoom))
                             .intersected(QRect(0, 0, Picture.Width(), Picture.Height()));
    if (source.isEmpty())
        return;
    // Partly exposed picture pixels are redrawn whole: view columns 5 to 10 at zoom 4 take source
    // columns 1 and 2 and fill 4 to 11.
    const QRect target(source.left() * zoom, source.top() * zoom, source.width() * zoom, source.height() * zoom);
    painter.drawImage(target, Picture.RowImage(), source);
}

void TPaintView::mousePressEvent(QMouseEvent* event)
{
    const QPoint at = event->position().toPoint();
    Call(OnMouseDown, event->button(), at.x(), at.y());
}

void TPaintView::mouseMoveEvent(QMouseEvent* event)
{
    const QPoint at = event->position().toPoint();
    Call(OnMouseMove, at.x(), at.y());
}

void TPaintView::mouseReleaseEvent(QMouseEvent* event)
{
    const QPoint at = event->position().toPoint();
    Call(OnMouseUp, event->button(), at.x(), at.y());
}

// --- TFrameBox -------------------------------------------------------------------

TFrameBox::TFrameBox(QWidget* parent) : QWidget(parent) { setCursor(Qt::SizeAllCursor); }

void TFrameBox::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    if (Content && ShowContent && !Content->Empty())
        painter.drawImage(rect(), Content->ToQImage());
    if (Dotted) {
        // The inverting dotted frame: each dot the inverse of what lies under it.
        painter.setCompositionMode(QPainter::RasterOp_NotDestination);
        painter.setPen(QPen(Qt::black, 1, Qt::DotLine));
    } else {
        painter.setPen(QPen(FrameColor, 1));
    }
    painter.setBrush(Qt::NoBrush);
    // A one pixel pen also covers the right and bottom lines, so the rectangle is one smaller to
    // stay inside the control.
    painter.drawRect(rect().adjusted(0, 0, -1, -1));
}

void TFrameBox::mousePressEvent(QMouseEvent* event)
{
    const QPoint at = event->position().toPoint();
    Call(OnMouseDown, event->button(), at.x(), at.y());
}

void TFrameBox::mouseMoveEvent(QMouseEvent* event)
{
    const QPoint at = event->position().toPoint();
    Call(OnMouseMove, at.x(), at.y());
}

void TFrameBox::mouseReleaseEvent(QMouseEvent* event)
{
    const QPoint at = event->position().toPoint();
    Call(OnMouseUp, event->button(), at.x(), at.y());
}
