#pragma once
// The undo history of the red-eye dialog and of the little painter: at most
// 21 pictures, newest first, and the position of the one shown. The pictures
// share their unchanged parts. Each is a grid of square tiles of 24-bit rows,
// gathered into blocks of 8 x 8 tiles; a new picture copies only the tiles
// that changed and the blocks that hold them, and shares the rest, so a step
// costs about the area it changed however large the picture is.

#include "platform/graphics/Types.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <unordered_set>
#include <vector>

class TBitmap;

class TiledPicture {
public:
    // The side of a tile in pixels, and of a block in tiles.
    static constexpr int TileSide = 64;
    static constexpr int BlockSide = 8;

    TiledPicture() = default;
    // The pixels of a 24- or 32-bit bitmap; the tiles that hold the same
    // pixels as the same tile of like (when it has the bitmap's size) are
    // shared with it.
    static TiledPicture Capture(const TBitmap& bitmap, const TiledPicture* like = nullptr);
    // like with the tiles under changed (bitmap coordinates) taken again from
    // bitmap, the others shared without being compared. A bitmap of another
    // size than like's is captured whole.
    static TiledPicture Capture(const TBitmap& bitmap, const TiledPicture& like, const TRect& changed);

    // Writes the picture into bitmap, which takes its size and keeps its 24-
    // or 32-bit format (any other becomes 24-bit).
    void Restore(TBitmap& bitmap) const;
    // Writes into bitmap, which holds shown (a picture of the same size), the
    // tiles where this picture differs from it; returns the rectangle written
    // (empty: none).
    TRect RestoreChanges(TBitmap& bitmap, const TiledPicture& shown) const;

    bool Empty() const { return width_ == 0 || height_ == 0; }
    // The tiles, numbered row by row over the whole picture.
    size_t TileCount() const { return size_t(columns_) * size_t(rows_); }
    // Whether the tile numbered index is the same storage in both pictures.
    bool SharesTile(const TiledPicture& other, size_t index) const;
    // Adds to bytes the size of each tile not yet in seen, and puts it there.
    void CountTiles(std::unordered_set<const void*>& seen, size_t& bytes) const;

private:
    using Tile = std::vector<uint8_t>;  // rows of 3-byte pixels, the tile's own width
    using TilePtr = std::shared_ptr<const Tile>;
    using Block = std::vector<TilePtr>;  // row by row, the block's own width in tiles
    using BlockPtr = std::shared_ptr<const Block>;

    static TiledPicture Sized(int width, int height);
    TRect TileRect(int column, int row) const;
    TRect BlockTiles(int blockColumn, int blockRow) const;
    const TilePtr& TileAt(int column, int row) const;
    TilePtr ReadTile(const TBitmap& bitmap, int column, int row, std::vector<uint8_t>& scratch,
                     const TilePtr& same) const;
    void WriteTile(TBitmap& bitmap, int column, int row) const;

    int width_ = 0, height_ = 0;
    int columns_ = 0, rows_ = 0;            // in tiles
    int blockColumns_ = 0, blockRows_ = 0;  // in blocks
    std::vector<BlockPtr> blocks_;          // row by row
};

class TiledHistory {
public:
    static constexpr int MaxEntries = 21;

    void Clear();
    // Adds picture at the head, shown; past 21 entries the oldest goes first.
    // Entries that were undone stay behind the new one. Tiles equal to those
    // of the entry shown are shared with it.
    void Push(const TBitmap& picture);
    // The same for a picture that is the entry shown changed inside changed
    // only: the other tiles are shared without being compared.
    void Push(const TBitmap& picture, const TRect& changed);
    // The position one entry older (never past the oldest) or newer (never
    // past the newest); false when it did not move.
    bool Older();
    bool Newer();
    // Older and Newer on a picture that holds the entry shown: only the tiles
    // where the two entries differ are written into picture; returns the
    // rectangle written (empty: none).
    TRect Undo(TBitmap& picture);
    TRect Redo(TBitmap& picture);

    int Count() const { return int(entries_.size()); }
    int Position() const { return position_; }
    const TiledPicture& Picture(int index) const { return entries_[size_t(index)]; }
    const TiledPicture& Shown() const { return Picture(position_); }
    // The bytes of the distinct tiles all entries hold.
    size_t StoredBytes() const;

private:
    void Insert(TiledPicture picture);
    TRect Move(bool older, TBitmap& picture);

    std::vector<TiledPicture> entries_;  // newest first
    int position_ = 0;
};
