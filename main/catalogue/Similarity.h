#pragma once
// Comparing thumbnails for "Find Duplicate" and "Sort by Similarity": each
// 134 x 134 cell is reduced to a 4-bit comparison cell in the 16 VGA colours
// with its surroundings blacked out, and two comparison cells differ by the
// number of differing bytes in 134 overlapping windows of their pixel buffers.

#include "platform/graphics/Types.h"

#include <QByteArray>
#include <array>
#include <functional>
#include <vector>

class TBitmap;

// The comparison cell's pixel buffer: 134 rows of 68 bytes (134 pixels of 4
// bits, padded to 4 bytes), bottom row first.
constexpr int ComparisonCellSide = 134;
constexpr int ComparisonRowBytes = 68;
constexpr int ComparisonCellBytes = ComparisonCellSide * ComparisonRowBytes;  // 9,112
// Each window: 536 bytes (134 x 4) from the first byte of a row on.
constexpr int ComparisonWindowBytes = 536;

// The colour index nearest to an RGB colour by squared distance in the colour
// table (black, maroon, green, olive, navy, purple, teal, grey, silver, red,
// lime, yellow, blue, fuchsia, aqua, white); the lowest index among equals.
int NearestComparisonColour(TColor rgb);

// Draws the thumbnail at (0, 0) of a new 134 x 134 4-bit cell in the comparison
// colours, then for k = 0, 1, 2 flood-fills with black the area of the colour
// found at (k, k). Returns the cell's pixel buffer as its DIB gives it.
QByteArray PrepareComparisonCell(const TBitmap& thumbnail);

// The difference of two comparison cells: over the 134 windows (row 0 at the
// top to 133), each cut short at the buffer's end, the count of byte positions
// whose bytes differ. The sum stops once it reaches limit: the result is below
// limit exactly when the difference is, and then it is the difference.
int CellDifferenceUpTo(const QByteArray& a, const QByteArray& b, int limit);

// The levels of the "Level Difference" combo box, by item index, and its items.
constexpr std::array<int, 6> DifferenceLevels = {3500, 7000, 14000, 21000, 28000, 36000};
const std::array<const char*, 6>& DifferenceLevelItems();
// The level of an item index; item 0's for an index out of range.
int DifferenceLevel(int itemIndex);

// The order "Sort by Similarity" makes: for each position i in turn the entry
// then at i is the reference, and every later entry closer to it than level
// is moved to position i, the last found ending first. order[k] is the index
// (in cells) of the entry that ends at position k; moved[e] tells whether
// entry e was moved at least once. progress(i) runs after each pass and
// returns false to stop (the order so far is returned).
struct SimilarityOrder {
    std::vector<int> order;
    std::vector<bool> moved;
};
SimilarityOrder SortBySimilarityOrder(const std::vector<QByteArray>& cells, int level,
                                      const std::function<bool(int)>& progress = {});
