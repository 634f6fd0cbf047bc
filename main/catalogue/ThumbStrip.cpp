/*
 * Reads, checks and writes the bitmap file in which a catalogue's thumbnail cells stand side by
 * side. Reading starts from the headers, which give a layout, and every later row or cell offset
 * comes from that layout. WriteThumbStrip streams whole rows in file order, while
 * WriteThumbStripInRuns and ThumbStripAhead size the file first and then put blocks of
 * neighbouring cells at their own offsets. The writers share StripHeader and StrideOf, so their
 * files agree in layout. ThumbStripAhead expects Add for each cell, then Holds, and Commit only if
 * Holds returned true; between the first two, its thread and the caller share a queue under
 * mutex_.
 */
#include "main/catalogue/ThumbStrip.h"

#include "main/catalogue/CacheFiles.h"
#include "platform/core/ByteReader.h"
#include "platform/core/FileHandle.h"
#include "platform/core/Paths.h"
#include "platform/core/SafeWrite.h"
#include "platform/core/SysUtils.h"
#include "platform/graphics/Bitmap.h"

#include <QFile>
#include <QtEndian>
#include <algorithm>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>
#include <vector>

namespace {

constexpr int FileHeaderSize = 14;
constexpr int InfoHeaderSize = 40;

// Bitmap rows are padded to a multiple of four bytes: one cell is 134 x 3 = 402 bytes and takes
// 404, two cells are 804 and need no padding.
int64_t StrideOf(int64_t width) { return (width * 3 + 3) & ~int64_t(3); }

// A strip that is no regular file (a FIFO would block the open) is damaged.
std::unique_ptr<TFileStream> OpenStrip(const QString& fileName)
{
    CacheFiles::RequireRegularFile(fileName);
    return std::make_unique<TFileStream>(fileName, fmOpenRead | fmShareDenyWrite);
}

}  // namespace

ThumbStripLayout ReadThumbStripLayout(const uint8_t* header, int64_t fileSize, const QString& fileName)
{
    static_assert(ThumbStripHeaderSize == FileHeaderSize + InfoHeaderSize);
    if (header[0] != 'B' || header[1] != 'M')
        throw EInvalidGraphic(QStringLiteral("Thumbnail strip %1 is not a bitmap file").arg(fileName));
    const ByteReader<EInvalidGraphic> fields(header, ThumbStripHeaderSize, QStringLiteral("thumbnail strip header"));
    const uint32_t infoSize = fields.LE32At(FileHeaderSize);
    const auto width = int32_t(fields.LE32At(FileHeaderSize + 4));
    // Height is signed in the format: a negative one means that the file's first row is the top
    // row, which bottomUp records below.
    const auto height = int32_t(fields.LE32At(FileHeaderSize + 8));
    const uint16_t bitCount = fields.LE16At(FileHeaderSize + 14);
    const uint32_t compression = fields.LE32At(FileHeaderSize + 16);
    // An info header longer than 40 bytes is accepted, since the longer kinds begin with the same
    // fields; the pixels are found through the stored data offset, not by adding up header sizes.
    if (infoSize < InfoHeaderSize || width < 0 || (height != ThumbCellSize && height != -ThumbCellSize)
        || bitCount != 24 || compression != 0)
        throw EInvalidGraphic(QStringLiteral("Thumbnail strip %1 is not a 24-bit bitmap %2 pixels high")
                                  .arg(fileName)
                                  .arg(ThumbCellSize));
    ThumbStripLayout layout;
    layout.width = width;
    layout.bottomUp = height > 0;
    layout.dataOffset = fields.LE32At(10);
    layout.stride = StrideOf(width);
    // The pixels may not overlap the headers, and all 134 padded rows must be there. A strip of
    // one cell with its pixels at 54 needs 54 + 404 x 134 = 54190 bytes. The sum is done in 64
    // bits, so a huge width cannot wrap round and pass.
    if (layout.dataOffset < ThumbStripHeaderSize || fileSize < layout.dataOffset + layout.stride * ThumbCellSize)
        throw EInvalidGraphic(QStringLiteral("Thumbnail strip %1 is cut short").arg(fileName));
    return layout;
}

ThumbStripReader::ThumbStripReader(const QString& fileName) : fileName_(fileName), stream_(OpenStrip(fileName))
{
    uint8_t header[ThumbStripHeaderSize];
    if (stream_->Read(header, sizeof header) != int64_t(sizeof header))
        throw EInvalidGraphic(QStringLiteral("Thumbnail strip %1 is not a bitmap file").arg(fileName));
    layout_ = ReadThumbStripLayout(header, stream_->Size(), fileName);
}

// Leaves the row's padding unread, so dest needs just Width() x 3 bytes. y must lie in 0 to 133,
// as RowOffset computes an offset for whatever it is given.
void ThumbStripReader::ReadRow(int y, uint8_t* dest)
{
    stream_->SetPosition(layout_.RowOffset(y));
    stream_->ReadBuffer(dest, int64_t(layout_.width) * 3);
}

void ThumbStripReader::ReadCells(const std::vector<int>& indices,
                                 const std::function<void(int index, int y, const uint8_t* row)>& take)
{
    if (indices.empty())
        return;
    // The indices ascend, so checking the first and the last covers those between.
    if (indices.front() < 0 || int64_t(indices.back() + 1) * ThumbCellSize > layout_.width)
        throw EReadError(QStringLiteral("The thumbnail strip %1 has no cell %2").arg(fileName_).arg(indices.back()));
    // A buffered read would fill its buffer for each short piece of a row.
    const FileHandle file(::open(QFile::encodeName(ToNativePath(fileName_)).constData(), O_RDONLY | O_CLOEXEC));
    constexpr size_t cellBytes = ThumbCellSize * 3;
    std::vector<uint8_t> run;
    // Splits the indices into runs of consecutive cells: 2, 3, 7 gives a run of two cells (804
    // bytes a row) and a run of one (402 bytes), each taking 134 reads.
    for (size_t first = 0; first < indices.size();) {
        size_t last = first;
        while (last + 1 < indices.size() && indices[last + 1] == indices[last] + 1)
            ++last;
        run.resize((last - first + 1) * cellBytes);
        for (int y = 0; y < ThumbCellSize; ++y) {
            const int64_t at = layout_.RowOffset(y) + int64_t(indices[first]) * int64_t(cellBytes);
            // A file that did not open and a read that comes back short end in the same exception.
            // By then take may already have been handed some rows.
            if (file.fd() < 0 || ::pread(file.fd(), run.data(), run.size(), at) != ssize_t(run.size()))
                throw EReadError(QStringLiteral("The thumbnail strip %1 ends early").arg(fileName_));
            // The row pointers lead into run, which the next read overwrites, so take must copy
            // what it wants to keep.
            for (size_t i = first; i <= last; ++i)
                take(indices[i], y, run.data() + (i - first) * cellBytes);
        }
        first = last + 1;
    }
}

// Looks at the first and last pixel of each cell: for cell 1 those are pixels 134 and 267, at
// bytes 402 and 801. With no cells the answer is true.
bool ThumbStripRowFramed(const uint8_t* row, int cellCount)
{
    for (int64_t cell = 0; cell < cellCount; ++cell)
        for (const uint8_t* pixel : {row + cell * ThumbCellSize * 3, row + ((cell + 1) * ThumbCellSize - 1) * 3})
            if (pixel[0] != 0xFF || pixel[1] != 0xFF || pixel[2] != 0xFF)
                return false;
    return true;
}

bool ThumbStripHolds(const QString& fileName, int cellCount)
{
    try {
        ThumbStripReader strip(fileName);
        // Whole cells count, so a strip 267 pixels wide holds one. A strip with more cells than
        // asked for passes.
        if (strip.Width() / ThumbCellSize < cellCount)
            return false;
        std::vector<uint8_t> row(size_t(strip.Width()) * 3);
        for (int y : {0, ThumbCellSize - 1}) {
            strip.ReadRow(y, row.data());
            if (!ThumbStripRowFramed(row.data(), cellCount))
                return false;
        }
        return true;
    } catch (const Exception&) {
        // A strip that cannot be opened, parsed or read is simply one that does not hold the
        // cells.
        return false;
    }
}

namespace {

constexpr int64_t DataOffset = FileHeaderSize + InfoHeaderSize;
// Cells lie in a row without gaps, 402 bytes each; padding comes only after the last one, so a
// cell's place within a row is its index times this.
constexpr size_t CellRowBytes = ThumbCellSize * 3;

// The headers of a strip of cellCount cells, which start the file.
std::vector<uint8_t> StripHeader(int cellCount)
{
    const int64_t width = int64_t(cellCount) * ThumbCellSize;
    // Raises for a strip too wide to be a bitmap, which is why callers build the header before
    // they touch the file.
    CheckPixelCount(width, ThumbCellSize);
    const int64_t imageSize = StrideOf(width) * ThumbCellSize;
    // Fields not set below stay zero, among them the compression that ReadThumbStripLayout insists
    // on. For two cells the image takes 804 x 134 = 107736 bytes and the file 107790.
    std::vector<uint8_t> header(DataOffset, 0);
    header[0] = 'B';
    header[1] = 'M';
    qToLittleEndian<uint32_t>(uint32_t(DataOffset + imageSize), header.data() + 2);
    qToLittleEndian<uint32_t>(uint32_t(DataOffset), header.data() + 10);
    uint8_t* info = header.data() + FileHeaderSize;
    qToLittleEndian<uint32_t>(InfoHeaderSize, info);
    qToLittleEndian<int32_t>(int32_t(width), info + 4);
    qToLittleEndian<int32_t>(ThumbCellSize, info + 8);  // bottom-up rows
    qToLittleEndian<uint16_t>(1, info + 12);
    qToLittleEndian<uint16_t>(24, info + 14);
    qToLittleEndian<uint32_t>(uint32_t(imageSize), info + 20);
    return header;
}

}  // namespace

void WriteThumbStrip(const QString& fileName, int cellCount, const std::function<void(int y, uint8_t* row)>& fillRow)
{
    const std::vector<uint8_t> header = StripHeader(cellCount);
    const int64_t stride = StrideOf(int64_t(cellCount) * ThumbCellSize);
    ReplaceFile(
        fileName,
        [&](TStream& out) {
            out.WriteBuffer(header.data(), int64_t(header.size()));
            // One buffer serves all rows. fillRow must set every cell byte, or the previous row
            // shows through, and must stop before the padding, which stays zero from here.
            std::vector<uint8_t> row(size_t(stride), 0);
            for (int fileRow = 0; fileRow < ThumbCellSize; ++fileRow) {
                // The file runs bottom-up, so fillRow is asked for row 133 first and row 0 last.
                fillRow(ThumbCellSize - 1 - fileRow, row.data());
                out.WriteBuffer(row.data(), stride);
            }
        },
        ReplaceFlush::WrittenBack);
}

bool WriteThumbStripInRuns(const QString& fileName, int cellCount,
                           const std::function<const TBitmap*(int index)>& cellAt)
{
    constexpr int Run = 64;
    const std::vector<uint8_t> header = StripHeader(cellCount);
    const int64_t stride = StrideOf(int64_t(cellCount) * ThumbCellSize);
    PreparedReplace file(fileName);
    // The rows' padding stays as the resize leaves it: zero, as WriteThumbStrip writes it.
    bool ok = file.Open() && file.Resize(DataOffset + stride * ThumbCellSize)
        && file.WriteAt(0, header.data(), header.size());
    std::vector<const TBitmap*> cells;
    std::vector<uint8_t> row;
    // 130 cells go in runs of 64, 64 and 2, with one write per row for each run. The first failed
    // write ends both loops.
    for (int first = 0; ok && first < cellCount; first += Run) {
        cells.clear();
        for (int index = first; index < std::min(cellCount, first + Run); ++index)
            cells.push_back(StripCell(cellAt(index)));
        row.resize(cells.size() * CellRowBytes);
        for (int y = 0; ok && y < ThumbCellSize; ++y) {
            FillStripRow(row.data(), cells.data(), cells.size(), y);
            // Row 133 of the run starting at cell 64 goes to 54 + 0 + 64 x 402 = 25782; row 0 lies
            // 133 strides further on.
            ok = file.WriteAt(DataOffset + stride * (ThumbCellSize - 1 - y) + int64_t(first) * int64_t(CellRowBytes),
                              row.data(), row.size());
        }
    }
    if (!ok || !file.Linked())
        return false;
    file.Commit(ReplaceFlush::WrittenBack);
    return true;
}

const TBitmap* StripCell(const TBitmap* cell)
{
    // FillStripRow copies 402 bytes a row without checking, so it relies on this test of size and
    // format.
    return cell && cell->Width() == ThumbCellSize && cell->Height() == ThumbCellSize && cell->PixelFormat() == pf24bit
        ? cell
        : nullptr;
}

void FillStripRow(uint8_t* row, const TBitmap* const* cells, size_t count, int y)
{
    for (size_t i = 0; i < count; ++i, row += CellRowBytes) {
        if (cells[i])
            std::memcpy(row, cells[i]->ScanLine(y), CellRowBytes);
        else
            std::memset(row, 0xFF, CellRowBytes);
    }
}

ThumbStripAhead::ThumbStripAhead(const QString& fileName, int cellCount)
    : fileName_(fileName), cellCount_(cellCount), file_(fileName)
{
    given_.reserve(size_t(cellCount));
    try {
        const std::vector<uint8_t> header = StripHeader(cellCount);
        // Done before the thread starts, so neither file_ nor failed_ needs the lock here. After a
        // failure no thread runs, and Add merely records the cells.
        failed_ = !file_.Open()
            || !file_.Resize(DataOffset + StrideOf(int64_t(cellCount) * ThumbCellSize) * ThumbCellSize)
            || !file_.WriteAt(0, header.data(), header.size());
    } catch (const Exception&) {
        failed_ = true;  // too wide: WriteThumbStrip says so at the save
    }
    if (!failed_)
        writer_ = std::jthread([this](const std::stop_token& stop) { Write(stop); });
}

// Members are destroyed in reverse order, so the jthread requests a stop and joins while the
// mutex, queue and file that Write uses still exist.
ThumbStripAhead::~ThumbStripAhead() = default;

void ThumbStripAhead::Add(std::shared_ptr<const TBitmap> cell)
{
    // Recorded even after a failure. This list is touched only by the thread that calls Add and
    // Holds, so it needs no lock.
    given_.push_back(cell);
    if (!writer_.joinable())
        return;
    const std::lock_guard lock(mutex_);
    if (failed_)
        return;
    waiting_.push_back(std::move(cell));
    // Smaller batches do not wake the writer; the remainder is written once Holds sets finishing_,
    // so every Add must come before Holds.
    if (waiting_.size() >= Run)
        changed_.notify_all();
}

void ThumbStripAhead::Write(const std::stop_token& stop)
{
    const int64_t stride = StrideOf(int64_t(cellCount_) * ThumbCellSize);
    std::vector<uint8_t> row;
    std::vector<const TBitmap*> cells;
    std::unique_lock lock(mutex_);
    for (;;) {
        if (!changed_.wait(lock, stop, [&] { return waiting_.size() >= Run || (finishing_ && !waiting_.empty()); }))
            return;
        // Takes the whole queue, which can exceed 64 cells if the writer fell behind. run shares
        // ownership, keeping the bitmaps alive behind the raw pointers in cells.
        const std::vector<std::shared_ptr<const TBitmap>> run = std::exchange(waiting_, {});
        const size_t first = written_;
        written_ += run.size();
        writing_ = true;
        // The disk writes happen unlocked, so Add does not wait for them.
        lock.unlock();
        // Surplus cells would spill into the next file row: with 100 expected and 64 written, a
        // run of 40 fails here.
        bool ok = first + run.size() <= size_t(cellCount_);
        cells.clear();
        for (const std::shared_ptr<const TBitmap>& cell : run)
            cells.push_back(StripCell(cell.get()));
        row.resize(cells.size() * CellRowBytes);
        for (int y = 0; ok && y < ThumbCellSize; ++y) {
            FillStripRow(row.data(), cells.data(), cells.size(), y);
            ok = file_.WriteAt(DataOffset + stride * (ThumbCellSize - 1 - y) + int64_t(first * CellRowBytes),
                               row.data(), row.size());
        }
        lock.lock();
        // Both flags change under one lock before the notification, so Holds cannot see the run
        // finished without also seeing its failure.
        writing_ = false;
        failed_ = failed_ || !ok;
        changed_.notify_all();
        if (failed_)
            return;
    }
}

bool ThumbStripAhead::Holds(const std::vector<const TBitmap*>& cells)
{
    if (writer_.joinable()) {
        std::unique_lock lock(mutex_);
        finishing_ = true;
        changed_.notify_all();
        // An empty queue is not enough, because the writer empties it before writing; writing_
        // covers that gap. A failed writer leaves its queue behind, hence the separate way out.
        changed_.wait(lock, [&] { return failed_ || (waiting_.empty() && !writing_); });
    }
    if (failed_ || !file_.Linked() || cells.size() != size_t(cellCount_) || given_.size() != cells.size())
        return false;
    // Compares addresses, not pixels: a cell replaced since its Add makes the strip stale. given_
    // still owns the old bitmap, so a new one cannot have the same address.
    for (size_t i = 0; i < cells.size(); ++i)
        if (StripCell(given_[i].get()) != cells[i])
            return false;
    return true;
}

// Checks nothing itself, so Holds must have returned true first.
void ThumbStripAhead::Commit() { file_.Commit(ReplaceFlush::WrittenBack); }
