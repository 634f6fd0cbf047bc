#include "main/catalogue/CachedCells.h"

#include "main/catalogue/CacheFiles.h"
#include "platform/classes/FileSearch.h"
#include "platform/classes/Texts.h"
#include "platform/core/SysUtils.h"
#include "platform/graphics/Bitmap.h"

CachedCells::CachedCells(const QString& cacheFolder)
{
    try {
        if (!CacheFiles::Exists(cacheFolder + CacheFiles::BitMap))
            return;
        CacheFiles::LoadLists(cacheFolder, lists_);
        strip_.emplace(cacheFolder + CacheFiles::Strip);
    } catch (const Exception&) {
        return;
    }
    if (strip_->Width() / ThumbCellSize < lists_.Count())
        return;  // a strip too narrow for its lists is damaged
    for (int i = lists_.Count() - 1; i >= 0; --i)
        entries_.insert(lists_.slBitMap[i], i);
}

std::optional<ReadyCell> CachedCells::Find(const QString& path)
{
    const auto entry = entries_.constFind(ExtractFileName(path));
    if (entry == entries_.constEnd())
        return std::nullopt;
    const int index = *entry;
    TSearchRec rec;
    if (!FindEntry(path, rec) || rec.Attr == faDirectory || rec.Name != lists_.slBitMap[index]
        || FileSizeText(rec.Size) != lists_.slFileSize[index]
        || DateTimeToStr(rec.Time) != lists_.slFileDateTime[index])
        return std::nullopt;
    ReadyCell ready;
    ready.cell = TBitmap(ThumbCellSize, ThumbCellSize, pf24bit, TBitmap::RowsToFollow());
    try {
        strip_->ReadCell(index, ready.cell);
    } catch (const Exception&) {
        return std::nullopt;
    }
    // A cell wiped or never written has no white ring.
    if (!ThumbStripRowFramed(ready.cell.ScanLine(0), 1)
        || !ThumbStripRowFramed(ready.cell.ScanLine(ThumbCellSize - 1), 1))
        return std::nullopt;
    ready.width = lists_.slImageWidth[index];
    ready.height = lists_.slImageHeight[index];
    return ready;
}
