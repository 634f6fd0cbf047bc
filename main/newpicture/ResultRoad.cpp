#include "main/newpicture/ResultRoad.h"

#include "main/catalogue/Catalogue.h"
#include "main/shared/MainWindowDoor.h"
#include "platform/classes/FileSearch.h"
#include "platform/core/SysUtils.h"
#include "platform/forms/Forms.h"
#include "platform/graphics/Bitmap.h"

#include <optional>

QString FreeResultName(const QString& folder, const QString& text, const QString& extension)
{
    QString name = text + extension;
    for (int n = 1; FileExists(folder + name); ++n)
        name = text + QString::number(n) + extension;
    return name;
}

QString ChooseResultFolder(ShownFolderDoor& folder, WorkDisplayDoor& work)
{
    QString chosen = folder.ShownCatalogue().CurrentFolder();
    folder.LockFolderTrees(true);
    if (!folder.ChooseDirectory(chosen)) {
        folder.LockFolderTrees(false);
        return QString();
    }
    for (int row = 0; row < folder.RowCount(); ++row)
        folder.SetRowSelected(row, false);
    folder.LockFolderTrees(false);
    work.ShowWorkPanel();
    return IncludeTrailingBackslash(chosen);
}

ResultEnd::ResultEnd(ShownFolderDoor& folder, WorkDisplayDoor& work, ViewerDoor& viewer)
    : folder_(folder), work_(work), viewer_(viewer)
{}

ResultEnd::~ResultEnd()
{
    work_.HideWorkPanel();
    folder_.ShownCatalogue().SortCatalogue(folder_.ShownCatalogue().SortType);
    if (!selectName_.isEmpty())
        FocusEntryNamed(folder_, selectName_);
    Application->HandleExceptions([this] {
        viewer_.ReloadViewer();
        folder_.ThumbListViewClick();
    });
}

bool WriteResultPicture(MainWindowDoor& form, const TBitmap& result, const QString& folder, const QString& name)
{
    // A 24-bit result is written as it is: a large scan is not copied whole
    // on its way to the file. Another format is copied to 24 bits.
    std::optional<TBitmap> converted;
    if (result.PixelFormat() != pf24bit) {
        converted.emplace(result);
        converted->SetPixelFormat(pf24bit);
    }
    const TBitmap& picture = converted ? *converted : result;
    // The preview and the processing panel show it at the size they draw it.
    form.FitPreviewTo(picture.Width(), picture.Height());
    form.ShowWorkPicture(form.ShowInPreviewAtDrawnSize(picture));
    form.KeepViewerInStep(QStringLiteral("Processing..."));
    // The writers only read the picture.
    form.SaveBitmapByExtension(const_cast<TBitmap&>(picture), folder + name);
    // The preview names the file once it is written, not before.
    form.SetPreviewCaption(name);
    const bool shown = folder == form.ShownCatalogue().CurrentFolder();
    // Another folder's cache makes its cell of the picture in place.
    if (!shown && !converted)
        converted.emplace(result);
    form.EnterWrittenPicture(folder, name, converted ? *converted : const_cast<TBitmap&>(result));
    // The preview takes the picture written where the file holds it as it is;
    // the file is not read back for it.
    if (shown && HoldsPictureAsGiven(folder + name))
        form.ShowWrittenInPreview(picture, folder + name);
    return shown;
}

void SaveResultPicture(MainWindowDoor& form, const TBitmap& result, const QString& folder, const QString& name)
{
    ResultEnd end(form, form, form);
    if (WriteResultPicture(form, result, folder, name))
        end.Select(name);
}

void FocusEntryNamed(ShownFolderDoor& folder, const QString& name)
{
    for (int row = 0; row < folder.RowCount(); ++row) {
        if (folder.RowText(row) == name) {
            folder.SetItemIndex(row);
            folder.SetRowSelected(row, true);
            return;
        }
    }
}

bool EnterWrittenClip(ShownFolderDoor& shown, PictureSavingDoor& saving, const QString& path)
{
    Catalogue& catalogue = shown.ShownCatalogue();
    const QString name = ExtractFileName(path);
    const QString folder = IncludeTrailingBackslash(ExtractFilePath(path));
    if (!FileExists(path))
        return false;
    if (folder != catalogue.CurrentFolder()) {
        TBitmap video;
        saving.GetVideoPicture(video);
        catalogue.AddEntryToFolderCache(folder, name, video);
        return true;
    }
    // A clip written over one of the list replaces its entry.
    for (int row = 0; row < shown.RowCount(); ++row) {
        if (shown.RowText(row) == name) {
            shown.SetItemIndex(row);
            if (!catalogue.DeleteCurrentEntry())
                return false;
            break;
        }
    }
    for (int row = 0; row < shown.RowCount(); ++row)
        shown.SetRowSelected(row, false);
    if (!catalogue.AddCatalogueEntry(path))
        return false;
    catalogue.SortCatalogue(catalogue.SortType);
    FocusEntryNamed(shown, name);
    shown.ThumbListViewClick();
    return false;
}
