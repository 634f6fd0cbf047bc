/*
 * Keeps an undo history of pictures, newest first, in which entries share the pixels they have in
 * common. A picture is cut into tiles, and the tiles are grouped into blocks; both are immutable
 * and held by shared pointers, so a new entry can point at the old entry's parts wherever nothing
 * changed. Push captures a bitmap against the entry shown and puts it at the head. Undo and Redo
 * move the position, then compare pointers between the two entries and write only the tiles that
 * differ. That works only while the caller's bitmap still holds the entry shown.
 */
#include "editing/pixels/TiledHistory.h"

#include "platform/graphics/Bitmap.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>

namespace {

// Any other format throws. Push captures before it inserts, so a throw there leaves the history as
// it was.
int BytesPerPixel(const TBitmap& bitmap)
{
    switch (bitmap.PixelFormat()) {
    case pf24bit: return 3;
    case pf32bit: return 4;
    default: throw std::logic_error("The history keeps 24- and 32-bit pictures only");
    }
}

// The smallest rectangle holding both (an empty one counts as none).
TRect Union(const TRect& a, const TRect& b)
{
    // Only a is tested: RestoreChanges starts with an empty a and passes tile rectangles as b,
    // which cover at least one pixel.
    if (a.Width() <= 0 || a.Height() <= 0)
        return b;
    return Rect(std::min(a.Left, b.Left), std::min(a.Top, b.Top), std::max(a.Right, b.Right),
                std::max(a.Bottom, b.Bottom));
}

}  // namespace

// --- The tiled picture -------------------------------------------------------------

TiledPicture TiledPicture::Sized(int width, int height)
{
    // Only the grid's measures are set here; TileAt can't be used until a Capture has filled
    // blocks_.
    TiledPicture picture;
    picture.width_ = width;
    picture.height_ = height;
    if (picture.Empty())
        return picture;
    // Rounding up gives a partial tile its own column: a width of TileSide + 1 makes two, the
    // second one pixel wide.
    picture.columns_ = (width + TileSide - 1) / TileSide;
    picture.rows_ = (height + TileSide - 1) / TileSide;
    picture.blockColumns_ = (picture.columns_ + BlockSide - 1) / BlockSide;
    picture.blockRows_ = (picture.rows_ + BlockSide - 1) / BlockSide;
    return picture;
}

TRect TiledPicture::TileRect(int column, int row) const
{
    return Rect(column * TileSide, row * TileSide, std::min(width_, (column + 1) * TileSide),
                std::min(height_, (row + 1) * TileSide));
}

TRect TiledPicture::BlockTiles(int blockColumn, int blockRow) const
{
    // Measured in tiles, not pixels. Blocks at the right and bottom edges may hold fewer tiles, so
    // this width is also the row stride inside the block.
    return Rect(blockColumn * BlockSide, blockRow * BlockSide, std::min(columns_, (blockColumn + 1) * BlockSide),
                std::min(rows_, (blockRow + 1) * BlockSide));
}

const TiledPicture::TilePtr& TiledPicture::TileAt(int column, int row) const
{
    // With a BlockSide of 8 and 10 tile columns, column 9 of row 1 is in the second block, which
    // starts at column 8 and is 2 wide, so its index there is 1 x 2 + 1 = 3. The reference
    // returned lives only as long as the block.
    const TRect tiles = BlockTiles(column / BlockSide, row / BlockSide);
    const Block& block = *blocks_[size_t(row / BlockSide) * size_t(blockColumns_) + size_t(column / BlockSide)];
    return block[size_t(row - tiles.Top) * size_t(tiles.Width()) + size_t(column - tiles.Left)];
}

TiledPicture::TilePtr TiledPicture::ReadTile(const TBitmap& bitmap, int column, int row, std::vector<uint8_t>& scratch,
                                             const TilePtr& same) const
{
    const TRect place = TileRect(column, row);
    const int step = BytesPerPixel(bitmap);
    const size_t rowBytes = size_t(place.Width()) * 3;
    // The buffer is reused from tile to tile and resized to the exact tile, so the comparison
    // below covers its size as well as its bytes.
    scratch.resize(rowBytes * size_t(place.Height()));
    uint8_t* to = scratch.data();
    for (int y = place.Top; y < place.Bottom; ++y, to += rowBytes) {
        const uint8_t* from = bitmap.ScanLine(y) + size_t(place.Left) * size_t(step);
        if (step == 3) {
            std::memcpy(to, from, rowBytes);
            continue;
        }
        // Tiles hold three bytes a pixel whatever the bitmap's format. The fourth byte is dropped,
        // so a change in it alone doesn't make a new tile.
        for (size_t x = 0; x < rowBytes; x += 3, from += 4) {
            to[x] = from[0];
            to[x + 1] = from[1];
            to[x + 2] = from[2];
        }
    }
    // Handing back the old pointer for equal bytes is what lets later code compare tiles by
    // address instead of by content.
    if (same && *same == scratch)
        return same;
    return std::make_shared<const Tile>(scratch);
}

void TiledPicture::WriteTile(TBitmap& bitmap, int column, int row) const
{
    const TRect place = TileRect(column, row);
    const int step = BytesPerPixel(bitmap);
    const size_t rowBytes = size_t(place.Width()) * 3;
    const uint8_t* from = TileAt(column, row)->data();
    for (int y = place.Top; y < place.Bottom; ++y, from += rowBytes) {
        uint8_t* to = bitmap.ScanLine(y) + size_t(place.Left) * size_t(step);
        if (step == 3) {
            std::memcpy(to, from, rowBytes);
            continue;
        }
        for (size_t x = 0; x < rowBytes; x += 3, to += 4) {
            to[0] = from[x];
            to[1] = from[x + 1];
            to[2] = from[x + 2];
            // The tile has no fourth byte to give back, so it is set to 255.
            to[3] = 0xFF;
        }
    }
}

TiledPicture TiledPicture::Capture(const TBitmap& bitmap, const TiledPicture* like)
{
    TiledPicture picture = Sized(bitmap.Width(), bitmap.Height());
    if (picture.Empty())
        return picture;
    // Tile and block indexes mean the same place only in grids of the same size, so a picture of
    // another size is captured without sharing.
    if (like && (like->width_ != picture.width_ || like->height_ != picture.height_))
        like = nullptr;
    static const TilePtr none;
    std::vector<uint8_t> scratch;
    picture.blocks_.reserve(size_t(picture.blockColumns_) * size_t(picture.blockRows_));
    for (int blockRow = 0; blockRow < picture.blockRows_; ++blockRow) {
        for (int blockColumn = 0; blockColumn < picture.blockColumns_; ++blockColumn) {
            const TRect tiles = picture.BlockTiles(blockColumn, blockRow);
            Block block;
            block.reserve(size_t(tiles.Width()) * size_t(tiles.Height()));
            bool allShared = like != nullptr;
            for (int row = tiles.Top; row < tiles.Bottom; ++row) {
                for (int column = tiles.Left; column < tiles.Right; ++column) {
                    const TilePtr& before = like ? like->TileAt(column, row) : none;
                    block.push_back(picture.ReadTile(bitmap, column, row, scratch, before));
                    allShared = allShared && block.back() == before;
                }
            }
            // When each tile was kept, the old block itself is reused, which lets RestoreChanges
            // skip it with one comparison. The number of blocks stored so far is the index of the
            // one being built, as both pictures go row by row.
            if (allShared)
                picture.blocks_.push_back(like->blocks_[picture.blocks_.size()]);
            else
                picture.blocks_.push_back(std::make_shared<const Block>(std::move(block)));
        }
    }
    return picture;
}

// Only tiles under changed are read from the bitmap; elsewhere the entry keeps like's pixels. The
// caller's rectangle must therefore cover every pixel that was edited.
TiledPicture TiledPicture::Capture(const TBitmap& bitmap, const TiledPicture& like, const TRect& changed)
{
    if (bitmap.Width() != like.width_ || bitmap.Height() != like.height_)
        return Capture(bitmap);
    // This copies block pointers, not pixels. The blocks touched below are replaced, never
    // altered, so like stays as it was.
    TiledPicture picture = like;
    // Right and bottom are exclusive. With a TileSide of 64, a change from 60 to 130 covers tile
    // columns 60 / 64 = 0 up to, not including, 129 / 64 + 1 = 3.
    const int left = std::max(0, changed.Left), top = std::max(0, changed.Top);
    const int right = std::min(like.width_, changed.Right), bottom = std::min(like.height_, changed.Bottom);
    if (left >= right || top >= bottom)
        return picture;
    // The tiles under changed, and the blocks that hold them.
    const TRect tiles = Rect(left / TileSide, top / TileSide, (right - 1) / TileSide + 1, (bottom - 1) / TileSide + 1);
    // No old tile is offered for comparison, so a tile under changed is stored anew even when its
    // bytes are equal, and RestoreChanges will count it as different.
    static const TilePtr none;
    std::vector<uint8_t> scratch;
    for (int blockRow = tiles.Top / BlockSide; blockRow <= (tiles.Bottom - 1) / BlockSide; ++blockRow) {
        for (int blockColumn = tiles.Left / BlockSide; blockColumn <= (tiles.Right - 1) / BlockSide; ++blockColumn) {
            const size_t index = size_t(blockRow) * size_t(like.blockColumns_) + size_t(blockColumn);
            const TRect inBlock = like.BlockTiles(blockColumn, blockRow);
            // A copy of the block's tile pointers; those outside changed go on pointing at the
            // shared tiles.
            Block block = *like.blocks_[index];
            for (int row = std::max(tiles.Top, inBlock.Top); row < std::min(tiles.Bottom, inBlock.Bottom); ++row)
                for (int column = std::max(tiles.Left, inBlock.Left); column < std::min(tiles.Right, inBlock.Right);
                     ++column)
                    block[size_t(row - inBlock.Top) * size_t(inBlock.Width()) + size_t(column - inBlock.Left)]
                        = like.ReadTile(bitmap, column, row, scratch, none);
            picture.blocks_[index] = std::make_shared<const Block>(std::move(block));
        }
    }
    return picture;
}

void TiledPicture::Restore(TBitmap& bitmap) const
{
    // WriteTile handles 24 and 32 bits only, so a 32-bit bitmap keeps its format and any other is
    // made 24-bit.
    if (bitmap.PixelFormat() != pf32bit)
        bitmap.SetPixelFormat(pf24bit);
    if (bitmap.Width() != width_ || bitmap.Height() != height_)
        bitmap.SetSize(width_, height_);
    for (int row = 0; row < rows_; ++row)
        for (int column = 0; column < columns_; ++column)
            WriteTile(bitmap, column, row);
}

// The bitmap must hold the picture shown, because tiles the two entries share are not written. If
// any size differs, everything is written.
TRect TiledPicture::RestoreChanges(TBitmap& bitmap, const TiledPicture& shown) const
{
    if (shown.width_ != width_ || shown.height_ != height_ || bitmap.Width() != width_ || bitmap.Height() != height_) {
        Restore(bitmap);
        return Rect(0, 0, width_, height_);
    }
    TRect written{};
    for (int blockRow = 0; blockRow < blockRows_; ++blockRow) {
        for (int blockColumn = 0; blockColumn < blockColumns_; ++blockColumn) {
            const size_t index = size_t(blockRow) * size_t(blockColumns_) + size_t(blockColumn);
            // The same block means the same tiles throughout. Different blocks may still share
            // tiles, so those are compared one by one.
            if (blocks_[index] == shown.blocks_[index])
                continue;
            const TRect tiles = BlockTiles(blockColumn, blockRow);
            for (int row = tiles.Top; row < tiles.Bottom; ++row) {
                for (int column = tiles.Left; column < tiles.Right; ++column) {
                    if (TileAt(column, row) == shown.TileAt(column, row))
                        continue;
                    WriteTile(bitmap, column, row);
                    // The result is one bounding rectangle, so it can also take in tiles between
                    // the changed ones that were not written.
                    written = Union(written, TileRect(column, row));
                }
            }
        }
    }
    return written;
}

bool TiledPicture::SharesTile(const TiledPicture& other, size_t index) const
{
    if (other.width_ != width_ || other.height_ != height_ || index >= TileCount())
        return false;
    // The index runs row by row over the whole picture, not block by block: with 10 columns, 23 is
    // column 3 of row 2.
    const int column = int(index % size_t(columns_)), row = int(index / size_t(columns_));
    return TileAt(column, row) == other.TileAt(column, row);
}

void TiledPicture::CountTiles(std::unordered_set<const void*>& seen, size_t& bytes) const
{
    for (const BlockPtr& block : blocks_) {
        // One set holds the addresses of both blocks and tiles. A block met before has had its
        // tiles counted, so it is passed over whole.
        if (!seen.insert(block.get()).second)
            continue;
        for (const TilePtr& tile : *block)
            if (seen.insert(tile.get()).second)
                bytes += tile->size();
    }
}

// --- The history ---------------------------------------------------------------------

void TiledHistory::Clear()
{
    entries_.clear();
    position_ = 0;
}

void TiledHistory::Insert(TiledPicture picture)
{
    // The oldest entry goes even if it is the one shown; the new picture already holds its own
    // pointers to any tiles they share.
    if (Count() >= MaxEntries)
        entries_.pop_back();
    entries_.insert(entries_.begin(), std::move(picture));
    // Undone entries are kept. With A, B, C and C shown, pushing D gives D, A, B, C, and the next
    // Undo shows A, not C.
    position_ = 0;
}

void TiledHistory::Push(const TBitmap& picture)
{
    // Shown() needs an entry, so the first picture is captured with nothing to share.
    Insert(TiledPicture::Capture(picture, entries_.empty() ? nullptr : &Shown()));
}

void TiledHistory::Push(const TBitmap& picture, const TRect& changed)
{
    Insert(entries_.empty() ? TiledPicture::Capture(picture) : TiledPicture::Capture(picture, Shown(), changed));
}

bool TiledHistory::Older()
{
    // Positions grow towards older entries. An empty history has position 0 and a last index of
    // -1, so it also refuses here.
    if (position_ >= Count() - 1)
        return false;
    ++position_;
    return true;
}

bool TiledHistory::Newer()
{
    if (position_ < 1)
        return false;
    --position_;
    return true;
}

TRect TiledHistory::Move(bool older, TBitmap& picture)
{
    // The old position is noted before the move, since the entry it names is what the bitmap still
    // shows. At either end nothing moves and the rectangle is empty.
    const int before = position_;
    if (!(older ? Older() : Newer()))
        return TRect{};
    return Shown().RestoreChanges(picture, Picture(before));
}

TRect TiledHistory::Undo(TBitmap& picture) { return Move(true, picture); }

TRect TiledHistory::Redo(TBitmap& picture) { return Move(false, picture); }

size_t TiledHistory::StoredBytes() const
{
    // The set is shared by all entries, so a tile held by several of them is counted once. Only
    // pixel bytes are added, not the pointers.
    std::unordered_set<const void*> seen;
    size_t bytes = 0;
    for (const TiledPicture& entry : entries_)
        entry.CountTiles(seen, bytes);
    return bytes;
}
