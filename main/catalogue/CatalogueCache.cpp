// The catalogue's lists, the folder listing, the cache files and their validation.

#include "main/catalogue/CacheFiles.h"
#include "main/catalogue/Catalogue.h"
#include "main/catalogue/ThumbStrip.h"
#include "platform/classes/FileSearch.h"
#include "platform/classes/Texts.h"
#include "platform/core/Paths.h"
#include "platform/core/SysUtils.h"
#include "platform/core/TempFiles.h"
#include "platform/graphics/Bitmap.h"

#include <QFile>
#include <QHash>
#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <optional>
#include <utility>

#include <dirent.h>

const std::array<QString, 12> SupportedExtensions = {
    QStringLiteral(".jpg"), QStringLiteral(".jpeg"), QStringLiteral(".bmp"), QStringLiteral(".gif"),
    QStringLiteral(".png"), QStringLiteral(".wmf"),  QStringLiteral(".emf"), QStringLiteral(".psd"),
    QStringLiteral(".tga"), QStringLiteral(".tif"),  QStringLiteral(".ico"), QStringLiteral(".avi"),
};

namespace {

bool IsSupportedFile(const QString& name)
{
    if (!CacheFiles::FitsOneLine(name))
        return false;  // the cache could never hold it, so the folder would never validate
    const QString extension = ExtractFileExt(name).toLower();
    for (const QString& supported : SupportedExtensions)
        if (extension == supported)
            return true;
    return false;
}

// Calls visit for every supported file of the folder, in the file system's order.
template <class Visit>
void ForEachSupportedFile(const QString& folder, Visit visit)
{
    TSearchRec rec;
    for (int found = FindFirst(IncludeTrailingBackslash(folder) + QStringLiteral("*.*"), faAnyFile, rec);
         found == frFound; found = FindNext(rec)) {
        if (rec.Attr != faDirectory && IsSupportedFile(rec.Name))
            visit(rec);
    }
    FindClose(rec);
}

// Lines of a list file, or -1 when it cannot be read.
int LineCountOf(const QString& fileName)
{
    try {
        TStringList list;
        CacheFiles::LoadList(fileName, list);
        return list.Count();
    } catch (const Exception&) {
        return -1;
    }
}

}  // namespace

QString FolderReadError(const QString& folder)
{
    // Opening is where a listing fails (no permission, gone, no folder); the
    // listing itself is left to the file search.
    DIR* dir = ::opendir(QFile::encodeName(ToNativePath(folder)).constData());
    if (!dir)
        return QString::fromLocal8Bit(std::strerror(errno));
    ::closedir(dir);
    return QString();
}

QString CannotReadFolderText(const QString& folder, const QString& cause)
{
    return QStringLiteral("Cannot read the folder \"%1\". %2").arg(folder, cause);
}

QString UnlistedFilesText(const QStringList& shownNames)
{
    return QStringLiteral("Not listed, as their names are not valid UTF-8 text: \"")
        + shownNames.join(QStringLiteral("\", \"")) + QLatin1Char('"');
}

void Catalogue::ReportUnlistedFiles(const QString& folder)
{
    QStringList fresh;
    for (const QString& shown : UnlistedNames(folder)) {
        const qsizetype dot = shown.lastIndexOf(QLatin1Char('.'));
        const QString extension = dot < 0 ? QString() : shown.mid(dot).toLower();
        if (std::find(SupportedExtensions.begin(), SupportedExtensions.end(), extension) == SupportedExtensions.end())
            continue;
        if (!reportedUnlisted_.contains(folder + shown)) {
            reportedUnlisted_.insert(folder + shown);
            fresh.append(shown);
        }
    }
    if (!fresh.isEmpty()) {
        fresh.sort();
        view_.ShowMessage(UnlistedFilesText(fresh));
    }
}

TBitmap* FolderCatalogue::Cell(int index) const
{
    TBitmap* cell = slBitMap.ObjectAs<TBitmap>(index);
    if (cell && strip)
        strip->Bring(cell);
    return cell;
}

QString FileSizeText(int64_t bytes) { return FloatToStr(Round(static_cast<long double>(bytes) / 1024 * 100) / 100.0L); }

QString Catalogue::CacheFolderOf(const QString& folder) const
{
    QString key = IncludeTrailingBackslash(folder);
    key.remove(1, 1);
    return ThumbCacheFolder + key;
}

std::unique_ptr<FolderCatalogue> Catalogue::ClearCatalogue()
{
    if (!pendingShownCache_.isEmpty()) {
        // The shown catalogue's held-back save is written before its lists go.
        WriteCatalogue(std::exchange(pendingShownCache_, QString()));
    }
    ++generation_;
    // No cell of this folder reaches the next one.
    StopBuildAhead();
    DropLandedFiles();
    std::unique_ptr<FolderCatalogue> old = std::exchange(lists_, std::make_unique<FolderCatalogue>());
    if (old->strip)
        old->strip->OnDamaged = nullptr;
    return old;
}

void Catalogue::ShowCount()
{
    view_.SetCaption(CatalogueCaption::sPanel2,
                     QStringLiteral("  ") + IntToStr(Count()) + QStringLiteral(" image file(s)"));
}

void Catalogue::ListFolderFiles(const QString& folder, TStringList& names, TStringList& sizes) const
{
    ForEachSupportedFile(folder, [&](const TSearchRec& rec) {
        names.Add(rec.Name);
        sizes.Add(FileSizeText(rec.Size));
    });
}

void Catalogue::FillCatalogueFromFolder(const QString& folder)
{
    FolderCatalogue& lists = *lists_;
    bool added = false;
    ForEachSupportedFile(folder, [&](const TSearchRec& rec) {
        lists.slBitMap.Add(rec.Name);
        lists.slFileDateTime.Add(DateTimeToStr(rec.Time));
        lists.slFileSize.Add(FileSizeText(rec.Size));
        lists.slFavorites.Add(QStringLiteral("0"));
        lists.slComment.Add(QString());
        added = true;
    });
    // No message runs during the listing, so the count shown once at its end
    // is all a user could see of it.
    if (added)
        ShowCount();
}

void Catalogue::AppendFileEntry(FolderCatalogue& lists, const QString& path) const
{
    const QString name = ExtractFileName(path);
    if (!CacheFiles::FitsOneLine(name))
        return;  // left out of the catalogue, as the folder listing leaves it out
    // The file of exactly that name, described as the folder listing would.
    TSearchRec rec;
    if (!FindEntry(path, rec) || rec.Attr == faDirectory)
        return;
    lists.slBitMap.Add(rec.Name);
    lists.slFileDateTime.Add(DateTimeToStr(rec.Time));
    lists.slFileSize.Add(FileSizeText(rec.Size));
    lists.slFavorites.Add(QStringLiteral("0"));
    lists.slComment.Add(QString());
}

bool Catalogue::CacheIsCurrent(const QString& folder) const
{
    const QString cache = CacheFolderOf(folder);
    if (!DirectoryExists(cache))
        return false;  // a first visit: the folder need not be listed
    TStringList names, sizes, cachedNames, cachedSizes;
    ListFolderFiles(folder, names, sizes);
    const bool hasNameList = CacheFiles::Exists(cache + CacheFiles::BitMap);
    try {
        if (hasNameList)
            CacheFiles::LoadList(cache + CacheFiles::BitMap, cachedNames);
        if (CacheFiles::Exists(cache + CacheFiles::FileSize))
            CacheFiles::LoadList(cache + CacheFiles::FileSize, cachedSizes);
    } catch (const Exception&) {
        return false;  // a list that cannot be read, or no regular file
    }
    names.Sort();
    sizes.Sort();
    cachedNames.Sort();
    cachedSizes.Sort();
    const auto same = [](const TStringList& a, const TStringList& b) {
        if (a.Count() != b.Count())
            return false;
        for (int i = 0; i < a.Count(); ++i)
            if (a[i] != b[i])
                return false;
        return true;
    };
    if (!same(names, cachedNames) || !same(sizes, cachedSizes))
        return false;
    if (!hasNameList)
        return true;  // no files and no lists: nothing to show

    // A cache that cannot be shown whole is not current.
    const int count = cachedNames.Count();
    for (const QString& list : {CacheFiles::ImageWidth, CacheFiles::ImageHeight, CacheFiles::FileDateTime})
        if (LineCountOf(cache + list) != count)
            return false;
    for (const QString& list : {CacheFiles::Favorites, CacheFiles::Comment})
        if (CacheFiles::Exists(cache + list) && LineCountOf(cache + list) != count)
            return false;
    return ThumbStripHolds(cache + CacheFiles::Strip, count);
}

bool Catalogue::LoadCatalogue(const QString& cacheFolder)
{
    if (!CacheFiles::Exists(cacheFolder + CacheFiles::BitMap))
        return false;
    const unsigned generation = generation_;
    FolderCatalogue& lists = *lists_;
    try {
        CacheFiles::LoadLists(cacheFolder, lists);
        CacheFiles::RequireRegularFile(cacheFolder + CacheFiles::Strip);
        // The cells stay in the strip until they are asked for.
        lists.strip = StripCells::Open(cacheFolder + CacheFiles::Strip, lists.Count(), Colours);
    } catch (const Exception&) {
        lists_ = std::make_unique<FolderCatalogue>();
        return false;
    }
    lists.strip->OnDamaged = [this, generation] { StripFoundDamaged(generation); };

    loadingGeneration_ = generation;
    for (int i = 0; i < lists.Count(); ++i) {
        lists.slBitMap.SetObject(i, lists.strip->Object(i));
        ShowCount();
        view_.ProcessMessages();
        if (generation != generation_)
            return false;  // a folder change replaced this catalogue
    }
    loadingGeneration_.reset();
    return true;
}

void Catalogue::SaveCatalogue(const QString& cacheFolder)
{
    if (!HoldBackSave(cacheFolder))
        WriteCatalogue(cacheFolder);
}

void Catalogue::WriteCatalogue(const QString& cacheFolder)
{
    const FolderCatalogue& lists = *lists_;
    const int count = lists.Count();
    CacheFiles::SaveLists(cacheFolder, lists, [&] {
        const QString strip = cacheFolder + CacheFiles::Strip;
        // The entries' cells, looked up once.
        std::vector<const TBitmap*> cells(size_t(count), nullptr);
        std::optional<StripCells::Hold> hold;
        if (lists.strip) {
            // Cells that lie in the shown strip are read a run at a time.
            const auto cellAt = [&](int index) {
                const TBitmap* cell = StripCell(lists.Cell(index));
                // The blank stand-ins of a strip changed under it are never saved.
                if (lists.strip->Damaged())
                    throw EReadError(
                        QStringLiteral("The thumbnail strip of %1 was changed while it was shown").arg(cacheFolder));
                return cell;
            };
            if (WriteThumbStripInRuns(strip, count, cellAt))
                return;
            // A write failed: the whole strip is written, which says why.
            hold.emplace(lists.strip);
            for (int i = 0; i < count; ++i)
                cells[size_t(i)] = cellAt(i);
        } else {
            for (int i = 0; i < count; ++i)
                cells[size_t(i)] = StripCell(lists.Cell(i));
            // A build's strip written ahead of these very cells only takes its place.
            if (buildStrip_ && buildStrip_->strip && buildStrip_->strip->FileName() == strip
                && buildStrip_->strip->Holds(cells)) {
                buildStrip_->strip->Commit();
                return;
            }
        }
        WriteThumbStrip(strip, count, [&](int y, uint8_t* row) { FillStripRow(row, cells.data(), cells.size(), y); });
    });
}

void Catalogue::CarryOverMarks(const QString& cacheFolder)
{
    // No old cache, or one that cannot be read: the marks start afresh.
    TakeMarksByName(CacheFiles::LoadSavedMarks(cacheFolder, lists_->slBitMap));
    // Then those of the files that arrived after that save.
    TakeMarksByName(CacheFiles::LoadArrivedMarks(cacheFolder, lists_->slBitMap));
}

void Catalogue::TakeMarksByName(const QHash<QString, CacheFiles::SavedMark>& saved)
{
    FolderCatalogue& lists = *lists_;
    for (int i = 0; i < lists.Count(); ++i) {
        const auto found = saved.constFind(lists.slBitMap[i]);
        if (found == saved.constEnd())
            continue;
        lists.slFavorites.SetString(i, found->tick);
        lists.slComment.SetString(i, found->comment);
    }
}

void Catalogue::CarryOverMarks(const FolderCatalogue& old)
{
    QHash<QString, CacheFiles::SavedMark> saved;
    // From the last entry up, so the first entry of a name wins.
    for (int i = old.Count() - 1; i >= 0; --i) {
        if (i < old.slFavorites.Count() && i < old.slComment.Count())
            saved.insert(old.slBitMap[i], CacheFiles::SavedMark{old.slFavorites[i], old.slComment[i]});
    }
    TakeMarksByName(saved);
}

FolderShow Catalogue::LoadOrBuildFolder(const QString& folder, bool lookForCommandLineFile)
{
    view_.SetTimer1Enabled(false);  // a folder change ends the build of the previous folder
    SetCurrentFolder(folder);
    const QString cache = CacheFolderOf(CurrentFolder());
    if (const QString cause = FolderReadError(CurrentFolder()); !cause.isEmpty()) {
        ClearCatalogue();
        view_.SetCaption(CatalogueCaption::Panel2, CannotReadFolderText(CurrentFolder(), cause));
        return FolderShow::Unreadable;
    }
    // What a killed write or copy left in the folder goes before it is listed.
    SweepTemporaryFiles(ToNativePath(CurrentFolder()));
    ReportUnlistedFiles(CurrentFolder());
    if (CacheIsCurrent(CurrentFolder())) {
        ClearCatalogue();
        const unsigned loadGeneration = generation_;
        if (LoadCatalogue(cache)) {
            if (Count() == 0)
                return FolderShow::NoFiles;
            view_.SetListVisible(true);
            view_.BeginUpdate();
            for (int i = 0; i < Count(); ++i)
                view_.AddRow(lists_->slBitMap[i]);
            view_.EndUpdate();
            SortCatalogue(SortType);
            if (generation_ != loadGeneration)
                return FolderShow::Superseded;
            SelectAfterLoad(lookForCommandLineFile);
            view_.ThumbListViewClick();
            return FolderShow::FromCache;
        }
        if (generation_ != loadGeneration)
            return FolderShow::Superseded;
        if (!CacheFiles::Exists(cache + CacheFiles::BitMap))
            return FolderShow::NoFiles;
    }
    ClearCatalogue();
    FillCatalogueFromFolder(CurrentFolder());
    if (Count() == 0)
        return FolderShow::NoFiles;
    CarryOverMarks(cache);
    StartThumbnailBuild();
    return FolderShow::Building;
}
