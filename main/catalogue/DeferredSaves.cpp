// Entries written into the cache of another folder, and the saves a command
// holds back so that each cache is written once at its end.

#include "main/catalogue/CacheFiles.h"
#include "main/catalogue/CachedCells.h"
#include "main/catalogue/Catalogue.h"
#include "main/catalogue/ThumbStrip.h"
#include "platform/classes/FileSearch.h"
#include "platform/core/SysUtils.h"
#include "platform/graphics/Bitmap.h"

#include <QObject>
#include <algorithm>
#include <cstring>
#include <exception>
#include <optional>
#include <utility>

// The entries waiting for one cache folder: the cache's lists as read once,
// with the new entries appended, and the new entries' cells.
struct Catalogue::PendingCache {
    FolderCatalogue lists;
    int oldCount = 0;  // entries whose cells are in the strip on disk
    std::vector<TBitmap> cells;
    // The cache could not be read: it is left as it is (a damaged cache is
    // rebuilt when its folder is shown).
    bool damaged = false;
};

Catalogue::Catalogue(CatalogueView& view)
    : view_(view), lists_(std::make_unique<FolderCatalogue>()), laterContext_(std::make_unique<QObject>())
{}

Catalogue::~Catalogue()
{
    if (lists_->strip)
        lists_->strip->OnDamaged = nullptr;
}

void Catalogue::AppendToFolderCache(const QString& targetFolder, const QString& fileName, const TBitmap& cell,
                                    const QString& width, const QString& height, const QString& tick,
                                    const QString& comment)
{
    const QString cache = CacheFolderOf(targetFolder);
    const QString path = IncludeTrailingBackslash(targetFolder) + fileName;
    if (!FileExists(path) || !CacheFiles::FitsOneLine(fileName))
        return;  // nothing to enter, and the target's lists stay aligned
    if (cache == pendingShownCache_) {
        // The shown catalogue's held-back save comes first, as it came first.
        pendingShownCache_.clear();
        WriteCatalogue(cache);
    }
    std::unique_ptr<PendingCache>& slot = pendingCaches_[cache];
    if (!slot) {
        ForceDirectories(cache);
        slot = std::make_unique<PendingCache>();
        if (FileExists(cache + CacheFiles::BitMap)) {
            try {
                CacheFiles::LoadLists(cache, slot->lists);
            } catch (const Exception&) {
                slot->damaged = true;
            }
        }
        slot->oldCount = slot->lists.Count();
    }
    PendingCache& pending = *slot;
    if (!pending.damaged) {
        FolderCatalogue& work = pending.lists;
        const int count = work.Count();
        AppendFileEntry(work, path);
        work.slImageWidth.Add(width);
        work.slImageHeight.Add(height);
        work.slFavorites.SetString(count, tick);
        work.slComment.SetString(count, comment);
        pending.cells.push_back(cell);
    }
    if (deferDepth_ > 0 && !notedArrivals_.remove(cache + fileName))
        CacheFiles::NoteArrivedMarks(cache, fileName, tick, comment);
    if (deferDepth_ == 0)
        FlushDeferredSaves();
}

void Catalogue::NoteArrivingMarks(const QString& targetFolder, const QString& fileName, int index)
{
    const FolderCatalogue& lists = *lists_;
    if (index < 0 || index >= lists.slFavorites.Count() || index >= lists.slComment.Count())
        return;
    const QString& tick = lists.slFavorites[index];
    const QString& comment = lists.slComment[index];
    if ((tick.isEmpty() || tick == QLatin1String("0")) && comment.isEmpty())
        return;
    const QString cache = CacheFolderOf(targetFolder);
    ForceDirectories(cache);
    CacheFiles::NoteArrivedMarks(cache, fileName, tick, comment);
    notedArrivals_.insert(cache + fileName);
}

void Catalogue::ForgetArrivingMarks(const QString& targetFolder, const QString& fileName)
{
    const QString cache = CacheFolderOf(targetFolder);
    if (notedArrivals_.remove(cache + fileName))
        CacheFiles::ForgetArrivedMarks(cache, fileName);
}

bool Catalogue::HoldBackSave(const QString& cacheFolder)
{
    if (deferDepth_ == 0)
        return false;
    // This save replaces the whole cache: the entries waiting for it are in it.
    pendingCaches_.erase(cacheFolder);
    pendingShownCache_ = cacheFolder;
    return true;
}

void Catalogue::WritePendingCache(const QString& cacheFolder, const PendingCache& pending)
{
    if (pending.damaged || pending.cells.empty())
        return;
    ForceDirectories(cacheFolder);  // again: it may have gone since the first entry came
    // The old strip is copied row by row; what it lacks stays white.
    std::optional<ThumbStripReader> oldStrip;
    try {
        oldStrip.emplace(cacheFolder + CacheFiles::Strip);
    } catch (const Exception&) {}
    const int oldCount = pending.oldCount;
    const int total = oldCount + int(pending.cells.size());
    const size_t cellRowBytes = ThumbCellSize * 3;
    const size_t oldBytes
        = oldStrip ? std::min<size_t>(size_t(oldStrip->Width()), size_t(oldCount) * ThumbCellSize) * 3 : 0;
    std::vector<uint8_t> oldRow(oldStrip ? size_t(oldStrip->Width()) * 3 : 0);
    CacheFiles::SaveLists(cacheFolder, pending.lists, [&] {
        WriteThumbStrip(cacheFolder + CacheFiles::Strip, total, [&](int y, uint8_t* row) {
            std::memset(row, 0xFF, cellRowBytes * oldCount);
            if (oldStrip) {
                oldStrip->ReadRow(y, oldRow.data());
                std::memcpy(row, oldRow.data(), oldBytes);
            }
            uint8_t* next = row + cellRowBytes * oldCount;
            for (const TBitmap& cell : pending.cells) {
                std::memcpy(next, cell.ScanLine(y), cellRowBytes);
                next += cellRowBytes;
            }
        });
    });
}

void Catalogue::FlushDeferredSaves()
{
    notedArrivals_.clear();
    // Everything held back is taken out first, so a failing write is not tried again.
    const QString shown = std::exchange(pendingShownCache_, QString());
    std::map<QString, std::unique_ptr<PendingCache>> caches = std::exchange(pendingCaches_, {});
    std::exception_ptr first;
    auto attempt = [&first](const std::function<void()>& write) {
        try {
            write();
        } catch (...) {
            if (!first)
                first = std::current_exception();
        }
    };
    if (!shown.isEmpty())
        attempt([&] { WriteCatalogue(shown); });
    for (const auto& entry : caches)
        attempt([&] { WritePendingCache(entry.first, *entry.second); });
    if (first)
        std::rethrow_exception(first);
}

void Catalogue::WithDeferredSaves(const std::function<void()>& work)
{
    ++deferDepth_;
    try {
        work();
    } catch (...) {
        if (--deferDepth_ == 0) {
            try {
                FlushDeferredSaves();
            } catch (...) {
                // the command's own error is the one reported
            }
        }
        throw;
    }
    if (--deferDepth_ == 0)
        FlushDeferredSaves();
}
