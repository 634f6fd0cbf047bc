// Entries entering and leaving the catalogue, and entries written into the
// cache of another folder.

#include "main/catalogue/CacheFiles.h"
#include "main/catalogue/Catalogue.h"
#include "main/catalogue/FolderDelete.h"
#include "main/catalogue/HeaderSizes.h"
#include "main/catalogue/StretchGraphic.h"
#include "main/catalogue/ThumbStrip.h"
#include "platform/classes/FileSearch.h"
#include "platform/classes/Texts.h"
#include "platform/core/SysUtils.h"
#include "platform/graphics/Bitmap.h"

#include <algorithm>
#include <cstring>
#include <optional>

namespace {

// Keeps seven parallel string lists and the rows of the thumbnail list in step, so that one index
// means the same file in all of them. An added entry passes through AddMarkedEntry, which appends
// it and then saves the cache; a renewal is a delete followed by such an add. Entries meant for
// another folder go to AppendToFolderCache instead and leave the shown lists alone. Several entry
// points ask RefusedWhileBuilding first and return false, changing nothing, while a load or
// thumbnail build runs.
const QString NoFilesCaption = QStringLiteral("No supported files in the selected folder");

}  // namespace

// A load counts only while the generation it recorded is still the current one; once generation_
// has moved on, that load no longer blocks changes.
bool Catalogue::CatalogueBusy() const { return loadingGeneration_ == generation_ || ThumbnailBuildRunning(); }

bool Catalogue::RefusedWhileBuilding()
{
    if (!CatalogueBusy())
        return false;
    view_.ShowMessage(QStringLiteral("Thumbnails are being built. Please wait until they are done."));
    return true;
}

// True means only that the request was not refused: a missing file or one of another folder adds
// nothing and still gives true.
bool Catalogue::AddCatalogueEntry(const QString& path, const TBitmap* written)
{
    if (RefusedWhileBuilding())
        return false;
    AddMarkedEntry(path, QStringLiteral("0"), QString(), written ? WrittenPictureCell(path, *written) : std::nullopt);
    return true;
}

// The stored folder ends in a backslash because HoldsFileOf compares it with ExtractFilePath,
// which keeps the one before the file name. Empty stays empty and stands for no folder.
void Catalogue::SetCurrentFolder(const QString& folder)
{
    currentFolder_ = folder.isEmpty() ? folder : IncludeTrailingBackslash(folder);
}

void Catalogue::FollowRenamedFolder(const QString& oldFolder, const QString& newFolder)
{
    if (CurrentFolder().startsWith(oldFolder))
        SetCurrentFolder(newFolder + CurrentFolder().mid(oldFolder.size()));
}

bool Catalogue::HoldsFileOf(const QString& path) const
{
    return !CurrentFolder().isEmpty() && ExtractFilePath(path) == CurrentFolder();
}

// The renewed entry moves to the end of the catalogue, because it is deleted and appended again
// with its tick and comment carried over.
bool Catalogue::RenewCurrentEntry(const QString& path, const TBitmap* written)
{
    if (RefusedWhileBuilding())
        return false;
    const int index = view_.ItemIndex();
    const FolderCatalogue& lists = *lists_;
    const bool known = index >= 0 && index < Count();
    // Only the focused entry of this very file is renewed: another folder's
    // file, or another entry, stays out of this folder's cache.
    if (!HoldsFileOf(path) || !known || lists.slBitMap[index] != ExtractFileName(path))
        return false;
    // Both marks are copied before the delete, after which this index belongs to the following
    // entry.
    const QString tick = known && index < lists.slFavorites.Count() ? lists.slFavorites[index] : QStringLiteral("0");
    const QString comment = known && index < lists.slComment.Count() ? lists.slComment[index] : QString();
    DeleteCurrentEntry();
    AddMarkedEntry(path, tick, comment, written ? WrittenPictureCell(path, *written) : std::nullopt);
    return true;
}

void Catalogue::AddMarkedEntry(const QString& path, const QString& tick, const QString& comment,
                               std::optional<ReadyCell> ready)
{
    if (!AppendMarkedEntry(path, tick, comment, std::move(ready)))
        return;
    const QString cache = CacheFolderOf(CurrentFolder());
    ForceDirectories(cache);
    SaveCatalogue(cache);
    if (Count() > 0)
        view_.SetListVisible(true);
}

// Changes the lists and the view but saves nothing; AddMarkedEntry writes the cache afterwards.
bool Catalogue::AppendMarkedEntry(const QString& path, const QString& tick, const QString& comment,
                                  std::optional<ReadyCell> ready)
{
    if (!HoldsFileOf(path))
        return false;  // a file of another folder never enters this folder's cache
    // The old count serves twice: an unchanged count shows that nothing was appended, and
    // otherwise it is the index of the new entry.
    const int before = Count();
    AppendFileEntry(*lists_, path);
    if (Count() == before)
        return false;  // no such file: nothing is added and the lists stay aligned
    lists_->slFavorites.SetString(before, tick);
    lists_->slComment.SetString(before, comment);
    view_.SetListVisible(true);
    view_.BeginUpdate();
    TBitmap cell;
    EnterCell(path, std::move(ready), cell);
    const int last = Count() - 1;
    // The cell hangs on the file name's list item, so deleting that item drops the picture with
    // it.
    lists_->slBitMap.SetObject(last, std::make_shared<TBitmap>(std::move(cell)));
    view_.AddRow(lists_->slBitMap[last]);
    ShowCount();
    view_.EndUpdate();
    return true;
}

// Having no focused entry counts as success. Nothing is saved here, so the change reaches the disk
// only with a later save.
bool Catalogue::DeleteCurrentEntry()
{
    if (RefusedWhileBuilding())
        return false;
    const int index = view_.ItemIndex();
    if (index < 0 || index >= Count())
        return true;
    view_.BeginUpdate();
    FolderCatalogue& lists = *lists_;
    for (TStringList* list : {&lists.slBitMap, &lists.slFileSize, &lists.slImageWidth, &lists.slImageHeight,
                              &lists.slFileDateTime, &lists.slFavorites, &lists.slComment})
        list->Delete(index);
    view_.DeleteRow(index);
    view_.EndUpdate();
    ShowCount();
    return true;
}

bool Catalogue::RemoveSelectedEntries(const QString& cacheFolder)
{
    if (RefusedWhileBuilding())
        return false;
    const int focused = view_.ItemIndex();
    const std::vector<int> selected = view_.SelectedRows();

    view_.BeginUpdate();
    FolderCatalogue& lists = *lists_;
    // Goes from the highest index down, since each delete shifts the later entries. With rows 1
    // and 3 selected, 3 goes first and 1 still fits; the other way round, index 3 would hit the
    // former entry 4.
    for (auto it = selected.rbegin(); it != selected.rend(); ++it) {
        const int index = *it;
        for (TStringList* list :
             {&lists.slBitMap, &lists.slFileSize, &lists.slImageWidth, &lists.slImageHeight, &lists.slFileDateTime})
            list->Delete(index);
        if (lists.slFavorites.Count() > 0)
            lists.slFavorites.Delete(index);
        if (lists.slComment.Count() > 0)
            lists.slComment.Delete(index);
        view_.DeleteRow(index);
    }
    view_.EndUpdate();
    SaveCatalogue(cacheFolder);

    if (Count() == 0) {
        view_.SetListVisible(false);
        view_.ClearPreview();
        for (CatalogueCaption caption : {CatalogueCaption::Panel24, CatalogueCaption::sPanel2,
                                         CatalogueCaption::sPanel3, CatalogueCaption::Label6})
            view_.SetCaption(caption, QString());
        view_.SetCaption(CatalogueCaption::Panel2, NoFilesCaption);
        return true;
    }
    // The focus stays at its old position where possible: 4 with three rows left becomes 2, and -1
    // becomes 0. The list is not empty here, so the upper bound is at least 0.
    const int row = std::clamp(focused, 0, view_.RowCount() - 1);
    view_.SetItemIndex(row);
    view_.SetRowSelected(row, true);
    ShowCount();
    view_.SetCaption(CatalogueCaption::sPanel3, QString());
    // Comes after the new focus is set, because it shows the focused entry.
    view_.ThumbListViewClick();
    return true;
}

void Catalogue::AddEntryToFolderCache(const QString& targetFolder, const QString& fileName, TBitmap& bitmap)
{
    const QString folder = IncludeTrailingBackslash(targetFolder);
    // The size texts are taken before StretchGraphic works on the bitmap, so they give the
    // picture's size and not the thumbnail's.
    QString width = IntToStr(bitmap.Width());
    QString height = IntToStr(bitmap.Height());
    if (ExtractFileExt(fileName) == QStringLiteral(".avi") && FileExists(folder + fileName)) {
        ReadAviFrameSize(folder + fileName);
        width = IntToStr(AviFrameWidth);
        height = IntToStr(AviFrameHeight);
    }
    TBitmap cell;
    MakeBlankCell(cell, Colours);
    const TPoint fitted = FitThumbnailSize(bitmap.Width(), bitmap.Height());
    // A bitmap one pixel wide or high, or one that cannot be scaled, leaves the cell blank, but
    // the entry is still passed on.
    if (bitmap.Width() > 1 && bitmap.Height() > 1 && StretchGraphic(bitmap, fitted.X, fitted.Y))
        DrawFramedCentred(cell, bitmap, Colours);
    AppendToFolderCache(targetFolder, fileName, cell, width, height, QStringLiteral("0"), QString());
}

// The index must be that of an existing entry; it is not checked here.
bool Catalogue::MergeIntoFolderCache(const QString& targetFolder, const QString& fileName, int index)
{
    if (RefusedWhileBuilding())
        return false;
    const FolderCatalogue& lists = *lists_;
    TBitmap blank;
    const TBitmap* cell = lists.Cell(index);
    // An entry without a picture gets a blank cell. The local bitmap may end with this call, as
    // AppendToFolderCache stores a copy.
    if (!cell) {
        MakeBlankCell(blank, Colours);
        cell = &blank;
    }
    AppendToFolderCache(targetFolder, fileName, *cell, lists.slImageWidth[index], lists.slImageHeight[index],
                        lists.slFavorites[index], lists.slComment[index]);
    return true;
}

bool Catalogue::DeleteCacheFolder(const QString& path)
{
    // The leading :: selects the free function, which the member of the same name would otherwise
    // hide.
    return ::DeleteCacheFolder(
        path, [this](const QString& fileName) { view_.ShowMessage(QStringLiteral("Could NOT delete ") + fileName); });
}
