/*
 * Keeps a picture's undo steps as grids of shared tiles, newest first. The constructor cuts the
 * whole picture once; each push then copies the tile pointers of the entry shown and cuts anew
 * only the tiles under the changed rectangle. Undo and redo both go through Show, which pastes
 * just the tiles whose pointers differ and returns the rectangle around them. This works only
 * while the caller's picture matches the entry at the current position.
 */
#include "editing/pixels/RedEyeHistory.h"

#include "editing/pixels/AreaPixels.h"

#include <algorithm>
#include <unordered_set>

RedEyeHistory::RedEyeHistory(const TBitmap& picture)
    : width_(picture.Width()),
      height_(picture.Height()),
      columns_((picture.Width() + TileSide - 1) / TileSide),
      rows_((picture.Height() + TileSide - 1) / TileSide)
{
    // This entry means the list is never empty, so the other methods index it without a check.
    Entry first{QStringLiteral("Image0"), {}};
    first.tiles.reserve(size_t(columns_) * size_t(rows_));
    for (int row = 0; row < rows_; ++row)
        for (int column = 0; column < columns_; ++column)
            first.tiles.push_back(CutTile(picture, column, row));
    entries_.push_back(std::move(first));
}

TRect RedEyeHistory::TileRect(int column, int row) const
{
    return Rect(column * TileSide, row * TileSide, std::min(width_, (column + 1) * TileSide),
                std::min(height_, (row + 1) * TileSide));
}

RedEyeHistory::Tile RedEyeHistory::CutTile(const TBitmap& picture, int column, int row) const
{
    return std::make_shared<const TBitmap>(CopyArea(picture, TileRect(column, row)));
}

void RedEyeHistory::Push(const TBitmap& picture, const TRect& changed)
{
    // Tiles outside changed are taken from the entry shown, so an edit beyond that rectangle would
    // not be recorded.
    Entry entry{QString(), entries_[size_t(position_)].tiles};
    const int left = std::max(0, changed.Left) / TileSide;
    const int top = std::max(0, changed.Top) / TileSide;
    // Right is exclusive, so one is taken off before dividing; otherwise a change ending exactly
    // on a tile's edge would cut the next tile as well.
    const int right = std::min(columns_ - 1, (std::min(width_, changed.Right) - 1) / TileSide);
    const int bottom = std::min(rows_ - 1, (std::min(height_, changed.Bottom) - 1) / TileSide);
    for (int row = top; row <= bottom; ++row)
        for (int column = left; column <= right; ++column)
            entry.tiles[size_t(row) * size_t(columns_) + size_t(column)] = CutTile(picture, column, row);
    if (int(entries_.size()) >= MaxPictures)
        entries_.pop_back();
    // Set after the drop, so names repeat once the list is full.
    entry.name = QStringLiteral("Image") + QString::number(entries_.size());
    entries_.insert(entries_.begin(), std::move(entry));
    position_ = 0;
}

TRect RedEyeHistory::Show(int position, TBitmap& picture)
{
    // Must be bound before position_ changes, as it stands for what the picture holds now.
    const std::vector<Tile>& from = entries_[size_t(position_)].tiles;
    const std::vector<Tile>& to = entries_[size_t(position)].tiles;
    position_ = position;
    TRect changed{};
    bool any = false;
    for (int row = 0; row < rows_; ++row) {
        for (int column = 0; column < columns_; ++column) {
            const size_t i = size_t(row) * size_t(columns_) + size_t(column);
            // Compares pointers, not pixels: a tile cut again with equal content still counts as
            // different and is pasted.
            if (from[i] == to[i])
                continue;
            const TRect place = TileRect(column, row);
            PasteArea(picture, place.Left, place.Top, *to[i]);
            // The first tile sets the rectangle by itself; joining it with the zero one would
            // stretch the result to the top-left corner.
            changed = any ? Rect(std::min(changed.Left, place.Left), std::min(changed.Top, place.Top),
                                 std::max(changed.Right, place.Right), std::max(changed.Bottom, place.Bottom))
                          : place;
            any = true;
        }
    }
    return changed;
}

TRect RedEyeHistory::Undo(TBitmap& picture)
{
    // At the oldest entry the position stays, Show finds no differing tile and the result is an
    // empty rectangle. Redo does the same at the newest.
    return Show(std::min(position_ + 1, Count() - 1), picture);
}

TRect RedEyeHistory::Redo(TBitmap& picture)
{
    return Show(std::max(position_ - 1, 0), picture);
}

TBitmap RedEyeHistory::Picture(int index) const
{
    // The tiles cover the full width and height, so the loops write every pixel of the new bitmap.
    TBitmap picture(width_, height_, pf24bit, TBitmap::RowsToFollow{});
    const std::vector<Tile>& tiles = entries_[size_t(index)].tiles;
    for (int row = 0; row < rows_; ++row) {
        for (int column = 0; column < columns_; ++column) {
            const TRect place = TileRect(column, row);
            PasteArea(picture, place.Left, place.Top, *tiles[size_t(row) * size_t(columns_) + size_t(column)]);
        }
    }
    return picture;
}

size_t RedEyeHistory::StoredBytes() const
{
    // Entries share tiles, so each is counted once, by its address.
    std::unordered_set<const TBitmap*> seen;
    size_t bytes = 0;
    for (const Entry& entry : entries_)
        for (const Tile& tile : entry.tiles)
            if (seen.insert(tile.get()).second)
                bytes += size_t(tile->BytesPerRow()) * size_t(tile->Height());
    return bytes;
}
