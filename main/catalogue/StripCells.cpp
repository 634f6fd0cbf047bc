/*
 * Serves thumbnail cells from an open strip file on demand. Construction checks the file and makes
 * one empty slot per entry; Object hands out pointers into those slots, and Bring recognises such
 * a pointer, fills its bitmap and marks it newest. The slots form a linked list by last use, from
 * which GiveBack empties the oldest while no Hold is alive. Slot addresses serve as identities, so
 * slots_ must never be resized.
 */
#include "main/catalogue/StripCells.h"

#include "platform/core/Paths.h"
#include "platform/core/SysUtils.h"

#include <QFile>
#include <cstdint>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <utility>

namespace {

// Reads exactly size bytes at offset; false when the file ends before.
bool ReadAt(int fd, void* data, size_t size, int64_t offset)
{
    auto* bytes = static_cast<uint8_t*>(data);
    for (size_t done = 0; done < size;) {
        // pread may deliver fewer bytes than asked for, so the loop goes on from done. An
        // interrupted call is repeated; end of file or another error fails.
        const ssize_t n = ::pread(fd, bytes + done, size - done, offset + int64_t(done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        done += size_t(n);
    }
    return true;
}

}  // namespace

std::shared_ptr<StripCells> StripCells::Open(const QString& fileName, int count, const ThumbColours& colours)
{
    // The constructor is private, which rules out make_shared. The object must be owned by a
    // shared_ptr, because Object calls shared_from_this.
    return std::shared_ptr<StripCells>(new StripCells(fileName, count, colours));
}

StripCells::StripCells(const QString& fileName, int count, const ThumbColours& colours)
    :  // Without waiting: a FIFO put in the strip's place is refused below, not waited on.
      file_(::open(QFile::encodeName(ToNativePath(fileName)).constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK)),
      colours_(colours), slots_(size_t(count))
{
    struct stat st {};
    if (file_.fd() < 0 || ::fstat(file_.fd(), &st) != 0 || !S_ISREG(st.st_mode))
        throw EFOpenError(QStringLiteral("Cannot open file \"%1\". The thumbnail strip cannot be read").arg(fileName));
    // Size and modification time at opening are the reference for every later Unchanged check.
    size_ = st.st_size;
    changed_ = st.st_mtim;
    uint8_t header[ThumbStripHeaderSize];
    if (!ReadAt(file_.fd(), header, sizeof header, 0))
        throw EReadError(QStringLiteral("Thumbnail strip %1 is not a bitmap file").arg(fileName));
    layout_ = ReadThumbStripLayout(header, size_, fileName);
    if (layout_.width / ThumbCellSize < count)
        throw EReadError(QStringLiteral("The thumbnail strip of %1 is too narrow").arg(fileName));
    // Every cell's ring in the top and bottom rows, as the cache's validation checks it.
    std::vector<uint8_t> row(size_t(count) * ThumbCellSize * 3);
    for (int y : {0, ThumbCellSize - 1})
        if (!ReadAt(file_.fd(), row.data(), row.size(), layout_.RowOffset(y))
            || !ThumbStripRowFramed(row.data(), count))
            throw EReadError(QStringLiteral("The thumbnail strip of %1 is damaged").arg(fileName));
}

std::shared_ptr<void> StripCells::Object(int index)
{
    // Shares this object's life, points at the slot's bitmap.
    return std::shared_ptr<void>(shared_from_this(), &slots_.at(size_t(index)).cell);
}

bool StripCells::Unchanged() const
{
    struct stat st {};
    return ::fstat(file_.fd(), &st) == 0 && st.st_size == size_ && st.st_mtim.tv_sec == changed_.tv_sec
        && st.st_mtim.tv_nsec == changed_.tv_nsec;
}

bool StripCells::Read(int index, TBitmap& cell) const
{
    if (!Unchanged())
        return false;
    TBitmap read(ThumbCellSize, ThumbCellSize, pf24bit, TBitmap::RowsToFollow());
    constexpr size_t cellRowBytes = ThumbCellSize * 3;
    for (int y = 0; y < ThumbCellSize; ++y)
        if (!ReadAt(file_.fd(), read.ScanLine(y), cellRowBytes,
                    layout_.RowOffset(y) + int64_t(index) * int64_t(cellRowBytes)))
            return false;
    // Bytes read while the file was being changed are not taken either.
    if (!Unchanged() || !ThumbStripRowFramed(std::as_const(read).ScanLine(0), 1)
        || !ThumbStripRowFramed(std::as_const(read).ScanLine(ThumbCellSize - 1), 1))
        return false;
    // The caller's bitmap is replaced only after every check has passed; until then a failed read
    // leaves it as it was.
    cell = std::move(read);
    return true;
}

bool StripCells::Bring(TBitmap* cell)
{
    if (slots_.empty())
        return false;
    // The slot index comes from the address: a pointer two slot sizes past the first cell gives
    // index 2. The comparison with slot.cell then rejects addresses inside a slot that are not its
    // bitmap.
    const auto at = reinterpret_cast<uintptr_t>(cell);
    const auto first = reinterpret_cast<uintptr_t>(&slots_.front().cell);
    if (at < first || (at - first) / sizeof(Slot) >= slots_.size())
        return false;
    const auto index = int((at - first) / sizeof(Slot));
    Slot& slot = slots_[size_t(index)];
    if (&slot.cell != cell)
        return false;
    // A kept cell just moves to the newest end, without touching the file, even after damage was
    // found.
    if (slot.kept) {
        Unlink(index);
        PushNewest(index);
        return true;
    }
    if (damaged_ || !Read(index, slot.cell)) {
        // No byte of a changed strip is shown: the cell stays blank.
        MakeBlankCell(slot.cell, colours_);
        if (!damaged_) {
            // Set before the callback, so a nested Bring does not report the damage again.
            damaged_ = true;
            if (OnDamaged)
                OnDamaged();
        }
    } else {
        ReframeCell(slot.cell, colours_);
    }
    // Linked in before GiveBack runs, so the cell just asked for is the last one to be emptied.
    // Blank cells count as kept too.
    PushNewest(index);
    GiveBack();
    return true;
}

// Expects a kept slot. With 4, 7, 2 from oldest to newest, removing 7 joins 4 and 2; at either end
// oldest_ or newest_ is changed instead of a neighbour.
void StripCells::Unlink(int index)
{
    Slot& slot = slots_[size_t(index)];
    (slot.older >= 0 ? slots_[size_t(slot.older)].newer : oldest_) = slot.newer;
    (slot.newer >= 0 ? slots_[size_t(slot.newer)].older : newest_) = slot.older;
    slot.older = slot.newer = -1;
    slot.kept = false;
    --keptCount_;
}

void StripCells::PushNewest(int index)
{
    Slot& slot = slots_[size_t(index)];
    slot.older = newest_;
    slot.newer = -1;
    slot.kept = true;
    (newest_ >= 0 ? slots_[size_t(newest_)].newer : oldest_) = index;
    newest_ = index;
    ++keptCount_;
}

void StripCells::GiveBack()
{
    while (holds_ == 0 && keptCount_ > Kept && oldest_ >= 0) {
        const int index = oldest_;
        Unlink(index);
        // Only the pixels go. The bitmap object stays at its address, so pointers from Object
        // remain valid and the next Bring reads the cell again.
        slots_[size_t(index)].cell = TBitmap();
    }
}

StripCells::Hold::Hold(std::shared_ptr<StripCells> cells) : cells_(std::move(cells))
{
    if (cells_)
        ++cells_->holds_;
}

StripCells::Hold::~Hold()
{
    // Holds may overlap; the last one to end trims the list back to Kept cells.
    if (cells_ && --cells_->holds_ == 0)
        cells_->GiveBack();
}
