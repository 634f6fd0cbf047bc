#pragma once
// The cache's strip file "BMPThumb.bmp": a 24-bit uncompressed Windows bitmap,
// 134 pixels high, one 134 x 134 cell per entry side by side. It is written and
// read a row at a time, so a large folder's strip is never held whole.

#include "platform/core/SafeWrite.h"
#include "platform/core/Streams.h"

#include <QString>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

class TBitmap;

constexpr int ThumbCellSize = 134;

// Where a strip's rows lie in its file.
struct ThumbStripLayout {
    int width = 0;           // in pixels
    bool bottomUp = true;    // the last file row is the top row
    int64_t dataOffset = 0;  // of the first file row
    int64_t stride = 0;      // bytes per file row

    // The file offset of row y (0 = top).
    int64_t RowOffset(int y) const { return dataOffset + stride * (bottomUp ? ThumbCellSize - 1 - y : y); }
};
// The bytes a strip's headers take.
constexpr int ThumbStripHeaderSize = 54;
// The layout the headers (ThumbStripHeaderSize bytes) of a strip file of
// fileSize bytes give. Raises EInvalidGraphic when the file is no 24-bit
// uncompressed bitmap 134 pixels high, or is cut short.
ThumbStripLayout ReadThumbStripLayout(const uint8_t* header, int64_t fileSize, const QString& fileName);

class ThumbStripReader {
public:
    // Raises EFOpenError when the file cannot be opened and EInvalidGraphic
    // when it is no 24-bit uncompressed bitmap 134 pixels high.
    explicit ThumbStripReader(const QString& fileName);

    int Width() const { return layout_.width; }
    // Copies row y (0 = top) of the strip, Width() x 3 blue-green-red bytes,
    // into dest. Raises EReadError when the file ends early.
    void ReadRow(int y, uint8_t* dest);
    // Hands the cells at the indices (0 = left; ascending, each once) row by
    // row to take(index, y, row), row pointing at the cell's 134 x 3 bytes of
    // row y (0 = top). Each run of neighbouring cells is read with one read
    // per row, unbuffered. Raises EReadError when the strip has no such cell
    // or ends early.
    void ReadCells(const std::vector<int>& indices,
                   const std::function<void(int index, int y, const uint8_t* row)>& take);

private:
    QString fileName_;
    std::unique_ptr<TFileStream> stream_;
    ThumbStripLayout layout_;
};

// True when row y (0 = top) of a strip shows, for each of its first cellCount
// cells, the white outer frame every cell is drawn with at both ends. A strip
// whose top or bottom row fails this was damaged (its pixels wiped).
bool ThumbStripRowFramed(const uint8_t* row, int cellCount);

// True when the strip file can be read, has room for cellCount cells, and its
// top and bottom rows are framed.
bool ThumbStripHolds(const QString& fileName, int cellCount);

// Writes a strip of cellCount cells. fillRow(y, row) fills row y (0 = top) with
// cellCount x 134 x 3 bytes. The file replaces the old one only when complete.
void WriteThumbStrip(const QString& fileName, int cellCount, const std::function<void(int y, uint8_t* row)>& fillRow);

// WriteThumbStrip's file made a run of neighbouring cells at a time, so that
// only the cells of one run need be at hand: cellAt(index) gives entry
// index's cell (none: white), which must stay as it is until 64 more cells
// are asked for. False, the old strip left as it was, when a write fails;
// WriteThumbStrip then says why. Raises as WriteThumbStrip when the file
// cannot take its place.
bool WriteThumbStripInRuns(const QString& fileName, int cellCount,
                           const std::function<const TBitmap*(int index)>& cellAt);

// The cell a strip shows of an entry's cell: the cell itself when it is a
// 134 x 134 24-bit bitmap, else none (its part of the strip stays white).
const TBitmap* StripCell(const TBitmap* cell);

// Fills row y (0 = top) of count cells side by side, 134 x 3 bytes each, from
// the cells StripCell gave (white for none).
void FillStripRow(uint8_t* row, const TBitmap* const* cells, size_t count, int y);

// A build's strip written while the build goes on: the cells, given one after
// another in catalogue order as the build enters them, go to their places in
// a new strip of cellCount cells by a thread of this object's own, in runs of
// several cells. The file is byte for byte the one WriteThumbStrip makes of
// the same cells, and it replaces the old strip only at Commit, through the
// platform's replace; until then, and when the object goes uncommitted (a
// cancelled build), the old strip stays as it was.
class ThumbStripAhead {
public:
    ThumbStripAhead(const QString& fileName, int cellCount);
    ~ThumbStripAhead();
    ThumbStripAhead(const ThumbStripAhead&) = delete;
    ThumbStripAhead& operator=(const ThumbStripAhead&) = delete;

    const QString& FileName() const { return fileName_; }
    // The next entry's cell (the catalogue shares it, so it stays as it is).
    void Add(std::shared_ptr<const TBitmap> cell);
    // Waits for the cells given to be written; true when the file holds
    // exactly cells (StripCell's of each entry, in order) and every write
    // went through. When false, WriteThumbStrip must write the strip.
    bool Holds(const std::vector<const TBitmap*>& cells);
    // Puts the strip in place as WriteThumbStrip would; raises as it does.
    void Commit();

private:
    // How many cells a run takes: each run costs a write per row.
    static constexpr size_t Run = 64;
    void Write(const std::stop_token& stop);

    QString fileName_;
    int cellCount_;
    PreparedReplace file_;
    std::vector<std::shared_ptr<const TBitmap>> given_;  // the window's thread's
    std::mutex mutex_;
    std::condition_variable_any changed_;
    std::vector<std::shared_ptr<const TBitmap>> waiting_;  // given, not yet taken by the writer
    size_t written_ = 0;                                   // cells the writer has taken
    bool writing_ = false;                                 // the writer holds a run
    bool finishing_ = false;                               // no more cells come: write every one
    bool failed_ = false;
    std::jthread writer_;  // last: it goes first
};
