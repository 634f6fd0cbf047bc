#pragma once
// The layout of "Create Image List": the grid a number of pictures takes, the
// sheet's height, and the size a picture is shrunk to in its cell.

#include <QSize>

struct ImageListGrid {
    int Columns;
    int Rows;
};

// Columns Round(sqrt(count)), rows count / columns rounded up; a count below 1
// counts as 1.
ImageListGrid GridForCount(int count);
// Rows for count pictures in columns (at least 1 column): count / columns rounded up.
int RowsFor(int count, int columns);
// Round(width / columns * rows).
int SheetHeight(int width, int columns, int rows);

// The size a picture of the given size takes in a cell: shrunk (never
// enlarged), its proportions kept, first to the cell's width minus half the
// gap, then to the cell's height minus half the gap and, with captions, 40
// more. Never below 1 x 1.
QSize FitInSheetCell(QSize picture, QSize cell, int gap, bool captions);
