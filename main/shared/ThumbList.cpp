/*
 * Lays out and paints a multi-column list whose cells the owner draws. TThumbList divides its
 * viewport into equal columns and makes that Qt's grid size, worked out again when the column
 * count, the row height or the widget's size changes. For a cell to be painted the delegate hands
 * OnDrawItem a canvas over Qt's painter, and the free functions supply ticks, clipped texts,
 * column counts and the row to focus.
 */
#include "main/shared/ThumbList.h"
#include "platform/forms/Controls.h"

#include "platform/classes/Texts.h"
#include "platform/forms/Controls.h"
#include "platform/graphics/Bitmap.h"

#include <QFontMetrics>

#include <QFontMetrics>
#include <QPainter>
#include <QStyledItemDelegate>
#include <algorithm>

namespace {

class CellDelegate : public QStyledItemDelegate {
public:
    explicit CellDelegate(TThumbList* list) : QStyledItemDelegate(list), list_(list) {}

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        const QRect r = option.rect;
        const bool selected = option.state & QStyle::State_Selected;
        if (list_->OnDrawItem) {
            painter->save();
            {
                TCanvas canvas(*painter);
                canvas.Font = list_->ItemFont;
                if (selected)
                    canvas.Font.Color = clHighlightText;
                canvas.Brush.Color = selected ? clHighlight : clWindow;
                // QRect's right() is the last pixel inside while the TRect ends one past it: a
                // cell 160 wide at x 0 has right() 159 and is passed as 0 to 160.
                list_->OnDrawItem(canvas, index.row(), Rect(r.left(), r.top(), r.right() + 1, r.bottom() + 1),
                                  selected);
            }
            painter->restore();
        }
        // Drawn after the owner's cell so that the dotted frame stays on top; the rectangle is one
        // smaller since a one pixel pen adds a pixel to each dimension.
        if (option.state & QStyle::State_HasFocus) {
            painter->save();
            QPen pen(Qt::black, 1, Qt::DotLine);
            painter->setPen(pen);
            painter->setBrush(Qt::NoBrush);
            painter->drawRect(r.adjusted(0, 0, -1, -1));
            painter->restore();
        }
    }

    QSize sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const override
    {
        return QSize(list_->ColumnWidth(), list_->RowHeight());
    }

private:
    TThumbList* list_;
};

}  // namespace

int ThumbColumns(int clientWidth, bool attributes)
{
    return int(Round(static_cast<long double>(clientWidth) / (attributes ? 380 : 160)));
}

QString MegapixelText(int width, int height)
{
    // The cast comes before the product, so large sizes do not overflow int. 1920 x 1080 is 2.0736
    // megapixels, rounded as 207 hundredths to 2.07.
    const long double pixels = static_cast<long double>(height) * width;
    return FloatToStr(Round(pixels / 1000000.0L * 100) / 100.0L);
}

QImage TickPicture(int side)
{
    QImage image(side, side, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.scale(side / 16.0, side / 16.0);
    painter.setPen(QPen(QColor(0, 150, 0), 2.6, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.drawPolyline(QPolygonF({QPointF(3, 8.5), QPointF(6.5, 12), QPointF(13, 4)}));
    return image;
}

void DrawCellTick(TCanvas& canvas, const TRect& cell)
{
    static const TBitmap tick = [] {
        TBitmap bitmap;
        bitmap.FromQImage(TickPicture(16));
        bitmap.SetPixelFormat(pf24bit);
        return bitmap;
    }();
    TBitmap shown(tick);
    canvas.Draw(cell.Left + 7, cell.Top + 7, shown);
    // A clear brush keeps the frame from filling over the tick; the solid style is put back for
    // what is drawn next.
    canvas.Brush.Style = bsClear;
    canvas.Pen.Color = clBlack;
    canvas.Pen.Width = 1;
    canvas.Rectangle(cell.Left + 6, cell.Top + 6, cell.Left + 24, cell.Top + 24);
    canvas.Brush.Style = bsSolid;
}

int ClickFocusRow(int count, int focused, const std::function<bool(int)>& selected)
{
    for (int row = focused; row < count; ++row) {
        if (selected(row))
            return row;
    }
    // Nothing selected from the focus down: start again at the top. With the focus on row 3 and
    // only row 1 selected the answer is 1.
    for (int row = 0; row < count; ++row) {
        if (selected(row))
            return row;
    }
    return focused;
}

void EllipsisText(TCanvas& canvas, const TRect& r, const QString& text)
{
    const QFontMetrics metrics(ToQFont(canvas.Font));
    canvas.TextRect(r, r.Left, r.Top, metrics.elidedText(text, Qt::ElideRight, std::max(0, r.Width())));
}

TThumbList::TThumbList(QWidget* parent) : QListWidget(parent)
{
    setItemDelegate(new CellDelegate(this));
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setViewMode(QListView::ListMode);
    setFlow(QListView::TopToBottom);
    // Wrapping with a downward flow starts a new column at the right when the height is used up,
    // so the list overflows sideways and needs no vertical bar.
    setWrapping(true);
    setResizeMode(QListView::Adjust);
    setUniformItemSizes(true);
    setSpacing(0);
    setMovement(QListView::Static);
    setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setFrameShape(QFrame::NoFrame);
    updateGrid();
}

void TThumbList::SetColumns(int columns)
{
    columns_ = columns;
    updateGrid();
}

int TThumbList::ColumnWidth() const
{
    const int shown = std::max(1, columns_);
    // Rounded down so that the columns fit side by side: 500 pixels in 3 columns give 166 each and
    // leave 2 over.
    return std::max(1, viewport()->width() / shown);
}

void TThumbList::SetRowHeight(int height)
{
    rowHeight_ = height;
    updateGrid();
}

void TThumbList::SetGround(const QColor& colour)
{
    QPalette colours = palette();
    colours.setColor(QPalette::Base, colour);
    colours.setColor(QPalette::Window, colour);
    setPalette(colours);
    viewport()->update();
}

void TThumbList::resizeEvent(QResizeEvent* event)
{
    QListWidget::resizeEvent(event);
    updateGrid();
}

void TThumbList::paintEvent(QPaintEvent* event)
{
    executeDelayedItemsLayout();
    QListWidget::paintEvent(event);
}

void TThumbList::updateGrid()
{
    setGridSize(QSize(ColumnWidth(), rowHeight_));
    doItemsLayout();
    viewport()->update();
}
