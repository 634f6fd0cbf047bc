/*
 * Works out grid, sheet height and picture sizes by plain arithmetic, raising counts and sizes to
 * at least 1 before dividing by them.
 */
#include "editing/pixels/ImageList.h"

#include "platform/classes/Texts.h"

#include <algorithm>
#include <cmath>

ImageListGrid GridForCount(int count)
{
    count = std::max(count, 1);
    // Seven pictures give Round(2.65) = 3 columns and 3 rows, the last row holding one.
    const int columns = std::max(1, int(Round(std::sqrt((long double)count))));
    return {columns, RowsFor(count, columns)};
}

int RowsFor(int count, int columns)
{
    columns = std::max(columns, 1);
    return count / columns + (count % columns != 0 ? 1 : 0);
}

int SheetHeight(int width, int columns, int rows)
{
    return int(Round((long double)width / std::max(columns, 1) * rows));
}

QSize FitInSheetCell(QSize picture, QSize cell, int gap, bool captions)
{
    int width = std::max(picture.width(), 1), height = std::max(picture.height(), 1);
    const int widest = std::max(1, cell.width() - gap / 2);
    if (width > widest) {
        // A 400 x 300 picture limited to 200 across becomes 200 x 150; the height step below can
        // only narrow it further.
        height = std::max(1, int(Round(widest / ((long double)width / height))));
        width = widest;
    }
    const int highest = std::max(1, cell.height() - gap / 2 - (captions ? 40 : 0));
    if (height > highest) {
        width = std::max(1, int(Round(highest / ((long double)height / width))));
        height = highest;
    }
    return {width, height};
}
