#pragma once
// The undo history of red-eye reduction: at most 21 pictures, newest first,
// and the position of the one shown. The pictures share their unchanged
// parts: each is a grid of square tiles, and a new picture copies only the
// tiles its change touched, so a step costs about the area it changed.

#include "platform/graphics/Bitmap.h"
#include "platform/graphics/Types.h"

#include <QString>
#include <cstddef>
#include <memory>
#include <vector>

class RedEyeHistory {
public:
    static constexpr int MaxPictures = 21;
    static constexpr int TileSide = 64;

    // An empty history with the picture as its one entry ("Image0"), shown.
    explicit RedEyeHistory(const TBitmap& picture);

    // Adds picture at the head, shown: picture is the shown entry changed in
    // changed only (picture coordinates). Past 21 entries the oldest goes.
    // Entries that were undone stay behind the new one.
    void Push(const TBitmap& picture, const TRect& changed);
    // Shows the next older entry (not past the oldest) or the next newer (not
    // past the newest), writing into picture the tiles where it differs from
    // the entry shown before; returns the rectangle that changed (empty: none).
    TRect Undo(TBitmap& picture);
    TRect Redo(TBitmap& picture);

    int Count() const { return int(entries_.size()); }
    int Position() const { return position_; }
    // "Image" and the number of entries the history had when it came in.
    const QString& Name(int index) const { return entries_[size_t(index)].name; }
    // The entry as a whole picture.
    TBitmap Picture(int index) const;
    // The bytes of the distinct tiles all entries hold.
    size_t StoredBytes() const;

private:
    using Tile = std::shared_ptr<const TBitmap>;
    struct Entry {
        QString name;
        std::vector<Tile> tiles;  // row by row
    };
    Tile CutTile(const TBitmap& picture, int column, int row) const;
    TRect TileRect(int column, int row) const;
    TRect Show(int position, TBitmap& picture);

    int width_, height_, columns_, rows_;
    std::vector<Entry> entries_;
    int position_ = 0;
};
