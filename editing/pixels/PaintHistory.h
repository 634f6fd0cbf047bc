#pragma once
// The little painter's history: pictures kept as tiles of 24-bit rows that the
// pictures share while a tile is unchanged, so a step stores about what it
// changed. The list runs newest first and holds at most 21 pictures.

#include <QString>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

class TBitmap;

class TiledPicture {
public:
    // The side of a tile in pixels.
    static constexpr int TileSide = 128;

    TiledPicture() = default;
    // The pixels of a 24- or 32-bit bitmap; tiles equal to the same tile of
    // like (a picture of the same size) are shared with it.
    static TiledPicture Capture(const TBitmap& bitmap, const TiledPicture* like = nullptr);
    // Writes the picture into bitmap, which takes its size and keeps its 24-
    // or 32-bit format.
    void Restore(TBitmap& bitmap) const;

    int Width() const { return width_; }
    int Height() const { return height_; }
    bool Empty() const { return width_ == 0 || height_ == 0; }
    // Whether the tile at (column, row) is the same storage in both pictures.
    bool SharesTile(const TiledPicture& other, size_t index) const;
    size_t TileCount() const { return tiles_.size(); }

private:
    using Tile = std::vector<uint8_t>;  // rows of 3-byte pixels, the tile's own width
    int width_ = 0;
    int height_ = 0;
    std::vector<std::shared_ptr<const Tile>> tiles_;
};

// The history (PaintUndoList with PaintUndoPosition): newest first.
class PaintUndoList {
public:
    static constexpr int MaxEntries = 21;

    // Inserts a copy of picture at the head, after dropping the oldest entry
    // when the list is full; the position goes to the head. Unchanged tiles
    // are shared with the entry shown.
    void PushUndo(const TBitmap& picture);
    // Shows the entry one further back, or the oldest again; false when the
    // list is empty.
    bool Undo(TBitmap& view);
    // One entry forward; false at the newest.
    bool Redo(TBitmap& view);
    void Clear();

    int Count() const { return int(entries_.size()); }
    int Position() const { return position_; }
    // "Image" followed by the count before the entry was inserted.
    const QString& Name(int index) const { return entries_[size_t(index)].name; }
    const TiledPicture& Picture(int index) const { return entries_[size_t(index)].picture; }
    // 21 minus the count: what "Undo Balance:" shows.
    int Balance() const { return MaxEntries - Count(); }

private:
    struct Entry {
        QString name;
        TiledPicture picture;
    };
    std::vector<Entry> entries_;
    int position_ = 0;
};
