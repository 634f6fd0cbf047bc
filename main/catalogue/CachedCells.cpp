/*
 * Reads the thumbnails wanted from a cache folder's strip in one pass at construction, then gives
 * them out one by one through Find. The constructor maps names to list positions and keeps a cell
 * only for names asked for and found there. Find compares the saved name, size and time with the
 * file on disk before it hands a cell over. A missing or damaged cache leaves no cells, so Find
 * returns nothing.
 */
#include "main/catalogue/CachedCells.h"

#include "main/catalogue/CacheFiles.h"
#include "main/catalogue/ThumbStrip.h"
#include "platform/classes/FileSearch.h"
#include "platform/classes/Texts.h"
#include "platform/core/SysUtils.h"
#include "platform/graphics/Bitmap.h"

#include <algorithm>
#include <vector>

CachedCells::CachedCells(const QString& cacheFolder, const QStringList& names)
{
    try {
        if (!CacheFiles::Exists(cacheFolder + CacheFiles::BitMap))
            return;
        CacheFiles::LoadLists(cacheFolder, lists_);
        // Backwards, so the first of equal names wins: for one at 2 and 5, the insert of 2
        // replaces 5.
        for (int i = lists_.Count() - 1; i >= 0; --i)
            entries_.insert(lists_.slBitMap[i], i);
        std::vector<int> wanted;
        for (const QString& name : names)
            if (const auto entry = entries_.constFind(name); entry != entries_.constEnd())
                wanted.push_back(*entry);
        // Ascending and without repeats: 7, 2, 7 becomes 2, 7.
        std::sort(wanted.begin(), wanted.end());
        wanted.erase(std::unique(wanted.begin(), wanted.end()), wanted.end());
        if (wanted.empty())
            return;
        ThumbStripReader strip(cacheFolder + CacheFiles::Strip);
        if (strip.Width() / ThumbCellSize < lists_.Count())
            return;  // a strip too narrow for its lists is damaged
        for (const int index : wanted)
            cells_.insert(index, TBitmap(ThumbCellSize, ThumbCellSize, pf24bit, TBitmap::RowsToFollow()));
        strip.ReadCells(wanted, [&](int index, int y, const uint8_t* row) {
            std::copy_n(row, ThumbCellSize * 3, cells_[index].ScanLine(y));
        });
    } catch (const Exception&) {
        // A read that stopped midway may have left cells partly filled, so none is kept.
        cells_.clear();
        return;
    }
    // A cell wiped or never written has no white ring.
    for (auto cell = cells_.begin(); cell != cells_.end();) {
        if (ThumbStripRowFramed(cell->ScanLine(0), 1) && ThumbStripRowFramed(cell->ScanLine(ThumbCellSize - 1), 1))
            ++cell;
        else
            cell = cells_.erase(cell);
    }
}

std::optional<ReadyCell> CachedCells::Find(const QString& path)
{
    const auto entry = entries_.constFind(ExtractFileName(path));
    if (entry == entries_.constEnd() || !cells_.contains(*entry))
        return std::nullopt;
    const int index = *entry;
    TSearchRec rec;
    if (!FindEntry(path, rec) || rec.Attr == faDirectory || rec.Name != lists_.slBitMap[index]
        || FileSizeText(rec.Size) != lists_.slFileSize[index]
        || DateTimeToStr(rec.Time) != lists_.slFileDateTime[index])
        return std::nullopt;
    ReadyCell ready;
    // Taken out of the map: a second Find for the same name returns nothing.
    ready.cell = cells_.take(index);
    ready.width = lists_.slImageWidth[index];
    ready.height = lists_.slImageHeight[index];
    return ready;
}
