#pragma once
// The cells of a folder shown from its cache, left where they lie in its strip
// "BMPThumb.bmp" until one is asked for (the list paints it, a sort or a
// command reads it): then that cell alone is read from the file, re-framed in
// the colours of the load, as a cell loaded whole would be, and kept among the
// last cells asked for; the ones asked for longest ago give their memory back.
//
// The strip is read through a file it keeps open, so a save that replaces the
// strip, or a removal of the cache, leaves the cells this object reads as they
// were. A strip that another process cut short or wrote over in place is
// found out before any of its bytes is shown (its size or time of change no
// longer those of the open, a cell without its white outer ring): the cells
// asked for from then on are blank, and OnDamaged is called once, so that the
// folder is built again from its files. Everything is on the window's thread.

#include "main/catalogue/ThumbCell.h"
#include "main/catalogue/ThumbStrip.h"
#include "platform/core/FileHandle.h"
#include "platform/graphics/Bitmap.h"

#include <QString>
#include <ctime>
#include <functional>
#include <memory>
#include <vector>

class StripCells : public std::enable_shared_from_this<StripCells> {
public:
    // How many cells stay in memory at least: a screenful of the list and
    // more. A cell handed out stays as it is until this many others are asked for.
    static constexpr int Kept = 256;

    // Opens the strip of a cache of count entries whose cells are re-framed in
    // colours. Raises the platform's file error when the strip cannot be
    // opened and EReadError when it is no strip, too narrow, or its top or
    // bottom row shows a cell without its white outer ring (wiped pixels).
    static std::shared_ptr<StripCells> Open(const QString& fileName, int count, const ThumbColours& colours);
    StripCells(const StripCells&) = delete;
    StripCells& operator=(const StripCells&) = delete;

    int Count() const { return int(slots_.size()); }
    // The object that stands for cell index in the catalogue's list: a
    // TBitmap, empty until Bring fills it, that shares this object's life.
    std::shared_ptr<void> Object(int index);
    // When cell is one of the objects: fills it when it is empty, and counts
    // it as the cell asked for last. False for any other bitmap.
    bool Bring(TBitmap* cell);
    // Whether the strip was found changed under it.
    bool Damaged() const { return damaged_; }
    // Called once when the strip is found changed.
    std::function<void()> OnDamaged;

    // While a Hold lives, no cell gives its memory back: for work that keeps
    // several cells at hand at once for longer than Kept cells.
    class Hold {
    public:
        explicit Hold(std::shared_ptr<StripCells> cells);
        ~Hold();
        Hold(const Hold&) = delete;
        Hold& operator=(const Hold&) = delete;

    private:
        std::shared_ptr<StripCells> cells_;
    };

private:
    StripCells(const QString& fileName, int count, const ThumbColours& colours);
    struct Slot {
        TBitmap cell;
        // Neighbours in the order the cells were asked for (-1: none).
        int older = -1;
        int newer = -1;
        bool kept = false;
    };
    // Reads cell index of the file into cell; false when the file changed or
    // the cell is no whole cell.
    bool Read(int index, TBitmap& cell) const;
    bool Unchanged() const;
    void Unlink(int index);
    void PushNewest(int index);
    void GiveBack();

    FileHandle file_;
    ThumbStripLayout layout_;
    int64_t size_ = 0;
    timespec changed_{};
    ThumbColours colours_;
    std::vector<Slot> slots_;
    int newest_ = -1;
    int oldest_ = -1;
    int keptCount_ = 0;
    int holds_ = 0;
    bool damaged_ = false;
};
