/*
 * Cuts a picture into square tiles of 3-byte pixels, rebuilds bitmaps from them, and runs an undo
 * list on top. A push compares the picture tile by tile with the entry now shown and takes over
 * the pointers of equal tiles, so those pixels are held once. The position ties the list together:
 * a push sets it to the head, undo moves it towards the older end and redo back, and both then
 * write the whole picture into the view.
 */
#include "editing/pixels/PaintHistory.h"

#include "platform/graphics/Bitmap.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>

namespace {

int BytesPerPixel(const TBitmap& bitmap)
{
    switch (bitmap.PixelFormat()) {
    case pf24bit: return 3;
    case pf32bit: return 4;
    default: throw std::logic_error("The history keeps 24- and 32-bit pictures only");
    }
}

// One tile's rows, 3 bytes a pixel, read from the bitmap.
void ReadTile(const TBitmap& bitmap, int left, int top, int width, int height, std::vector<uint8_t>& tile)
{
    const int step = BytesPerPixel(bitmap);
    tile.resize(size_t(width) * height * 3);
    uint8_t* to = tile.data();
    for (int y = 0; y < height; ++y) {
        const uint8_t* from = bitmap.ScanLine(top + y) + size_t(left) * step;
        if (step == 3) {
            std::memcpy(to, from, size_t(width) * 3);
            to += size_t(width) * 3;
        } else {
            // The fourth byte is dropped, so tiles from 24- and 32-bit bitmaps compare equal when
            // their colours do.
            for (int x = 0; x < width; ++x, from += 4, to += 3) {
                to[0] = from[0];
                to[1] = from[1];
                to[2] = from[2];
            }
        }
    }
}

}  // namespace

TiledPicture TiledPicture::Capture(const TBitmap& bitmap, const TiledPicture* like)
{
    TiledPicture picture;
    picture.width_ = bitmap.Width();
    picture.height_ = bitmap.Height();
    if (picture.Empty())
        return picture;
    // Tile indexes match only between pictures of one size; this also keeps like->tiles_[index] in
    // range below.
    if (like && (like->width_ != picture.width_ || like->height_ != picture.height_))
        like = nullptr;
    // Rounded up so that a narrower tile takes the remainder: 300 pixels give (300 + 127) / 128 =
    // 3 columns, 128, 128 and 44 wide.
    const int columns = (picture.width_ + TileSide - 1) / TileSide;
    const int rows = (picture.height_ + TileSide - 1) / TileSide;
    picture.tiles_.reserve(size_t(columns) * rows);
    std::vector<uint8_t> scratch;
    for (int row = 0; row < rows; ++row) {
        for (int column = 0; column < columns; ++column) {
            const int left = column * TileSide;
            const int top = row * TileSide;
            ReadTile(bitmap, left, top, std::min(TileSide, picture.width_ - left), std::min(TileSide, picture.height_ - top),
                     scratch);
            const size_t index = picture.tiles_.size();
            // Compared by content. An unequal tile gets its own copy of scratch, because the next
            // round overwrites that buffer.
            if (like && *like->tiles_[index] == scratch)
                picture.tiles_.push_back(like->tiles_[index]);
            else
                picture.tiles_.push_back(std::make_shared<const Tile>(scratch));
        }
    }
    return picture;
}

void TiledPicture::Restore(TBitmap& bitmap) const
{
    if (bitmap.PixelFormat() != pf32bit)
        bitmap.SetPixelFormat(pf24bit);
    if (bitmap.Width() != width_ || bitmap.Height() != height_)
        bitmap.SetSize(width_, height_);
    if (Empty())
        return;
    const int step = BytesPerPixel(bitmap);
    const int columns = (width_ + TileSide - 1) / TileSide;
    for (size_t index = 0; index < tiles_.size(); ++index) {
        // Tiles lie row by row, as Capture pushed them: with 3 columns, index 4 is column 1 of row
        // 1, at (128, 128).
        const int left = int(index % columns) * TileSide;
        const int top = int(index / columns) * TileSide;
        const int width = std::min(TileSide, width_ - left);
        const int height = std::min(TileSide, height_ - top);
        const uint8_t* from = tiles_[index]->data();
        for (int y = 0; y < height; ++y) {
            uint8_t* to = bitmap.ScanLine(top + y) + size_t(left) * step;
            if (step == 3) {
                std::memcpy(to, from, size_t(width) * 3);
                from += size_t(width) * 3;
            } else {
                for (int x = 0; x < width; ++x, from += 3, to += 4) {
                    to[0] = from[0];
                    to[1] = from[1];
                    to[2] = from[2];
                    // The tiles hold no fourth byte, so a 32-bit bitmap gets 0xFF here whatever it
                    // held when captured.
                    to[3] = 0xFF;
                }
            }
        }
    }
}

bool TiledPicture::SharesTile(const TiledPicture& other, size_t index) const
{
    return index < tiles_.size() && index < other.tiles_.size() && tiles_[index] == other.tiles_[index];
}

void PaintUndoList::PushUndo(const TBitmap& picture)
{
    const TiledPicture* shown = entries_.empty() ? nullptr : &entries_[size_t(position_)].picture;
    // Captured before the list changes: shown points into entries_, and dropping or inserting an
    // entry could leave it dangling.
    TiledPicture copy = TiledPicture::Capture(picture, shown);
    if (Count() > MaxEntries - 1)
        entries_.pop_back();
    // Counted after the drop, so once the list is full each further entry is named "Image20".
    const QString name = QStringLiteral("Image") + QString::number(Count());
    entries_.insert(entries_.begin(), Entry{name, std::move(copy)});
    position_ = 0;
}

bool PaintUndoList::Undo(TBitmap& view)
{
    if (entries_.empty())
        return false;
    position_ = std::min(position_ + 1, Count() - 1);
    entries_[size_t(position_)].picture.Restore(view);
    return true;
}

bool PaintUndoList::Redo(TBitmap& view)
{
    // An empty list has position 0, so this covers it too.
    if (position_ < 1)
        return false;
    --position_;
    entries_[size_t(position_)].picture.Restore(view);
    return true;
}

void PaintUndoList::Clear()
{
    entries_.clear();
    // Redo checks only the position; one left above 0 would make it index an empty list.
    position_ = 0;
}
