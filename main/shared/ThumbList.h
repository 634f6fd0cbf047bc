#pragma once
// The thumbnail list: a list box that its owner draws cell by cell, in columns
// that share its width evenly, filled top to bottom and then to the right, with
// extended multiple selection.

#include "platform/graphics/Bitmap.h"
#include "platform/graphics/Canvas.h"
#include "platform/graphics/Types.h"

#include <QListWidget>
#include <functional>

// The columns of a list panel of that client width: one per 380 pixels with the
// attribute texts, one per 160 without (rounded, halves to even; may be 0).
int ThumbColumns(int clientWidth, bool attributes);
// "Pixels (MP): " value: width x height in megapixels to two decimals.
QString MegapixelText(int width, int height);
// The tick of a marked cell: the 16 x 16 tick picture at (left + 7, top + 7)
// of the cell and a black frame from (left + 6, top + 6) to (left + 24, top + 24).
void DrawCellTick(TCanvas& canvas, const TRect& cell);
// The tick picture (a green check on white) at a side of 16 or more pixels.
QImage TickPicture(int side);
// The row a click gives the focus: the first selected row at or after the
// focused one, else the first selected row; the focused row itself when none
// is selected (the caller then selects it).
int ClickFocusRow(int count, int focused, const std::function<bool(int)>& selected);
// Text clipped into r, a word that does not fit ending in an ellipsis.
void EllipsisText(TCanvas& canvas, const TRect& r, const QString& text);

class TThumbList : public QListWidget {
    Q_OBJECT
public:
    static constexpr int ItemHeight = 144;

    explicit TThumbList(QWidget* parent = nullptr);

    // Columns sharing the width; below 1 the list shows one.
    int Columns() const { return columns_; }
    void SetColumns(int columns);
    // The width one column takes now.
    int ColumnWidth() const;
    // The height of every cell (ItemHeight unless set).
    int RowHeight() const { return rowHeight_; }
    void SetRowHeight(int height);

    // Draws item index into rect (list coordinates) of the canvas.
    std::function<void(TCanvas& canvas, int index, const TRect& rect, bool selected)> OnDrawItem;
    // The font of the cells (the thumbnail list font).
    TFont ItemFont;
    // The list's own ground colour.
    void SetGround(const QColor& colour);

    // Lays out the rows added since the last layout at once. While rows keep
    // coming, Qt's own layout, postponed by every new row, can leave them
    // unpainted until the last one is in.
    void LayOutNewRows() { executeDelayedItemsLayout(); }

protected:
    void resizeEvent(QResizeEvent* event) override;
    // Lays out the rows added since the last layout before painting: every new
    // row drops the layout until Qt's postponed one runs, and a paint made in
    // between (a gauge repainted at once, a grab) would show no rows at all.
    void paintEvent(QPaintEvent* event) override;

private:
    void updateGrid();
    int columns_ = 2;
    int rowHeight_ = ItemHeight;
};
