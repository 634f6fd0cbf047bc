#include "main/newpicture/ResultRoad.h"

#include "main/catalogue/Catalogue.h"
#include "main/viewer/ViewForm.h"
#include "main/window/MainWindowDoor.h"
#include "platform/classes/FileSearch.h"
#include "platform/core/SysUtils.h"
#include "platform/forms/Forms.h"
#include "platform/graphics/Bitmap.h"

QString FreeResultName(const QString& folder, const QString& text, const QString& extension)
{
    QString name = text + extension;
    for (int n = 1; FileExists(folder + name); ++n)
        name = text + QString::number(n) + extension;
    return name;
}

QString ChooseResultFolder(MainWindowDoor& form)
{
    QString folder = form.ShownCatalogue().CurrentFolder;
    form.LockFolderTrees(true);
    const bool chosen = form.ChooseDirectory(folder);
    if (!chosen) {
        form.LockFolderTrees(false);
        return QString();
    }
    for (int row = 0; row < form.RowCount(); ++row)
        form.SetRowSelected(row, false);
    form.LockFolderTrees(false);
    form.ShowWorkPanel();
    return IncludeTrailingBackslash(folder);
}

ResultEnd::ResultEnd(MainWindowDoor& form) : form_(form) {}

ResultEnd::~ResultEnd()
{
    form_.HideWorkPanel();
    form_.ShownCatalogue().SortCatalogue(form_.ShownCatalogue().SortType);
    if (!selectName_.isEmpty())
        FocusEntryNamed(form_, selectName_);
    Application->HandleExceptions([this] {
        if (ViewForm && ViewForm->isVisible())
            ViewForm->LoadBitmap();
        form_.ThumbListViewClick();
    });
}

bool WriteResultPicture(MainWindowDoor& form, const TBitmap& result, const QString& folder, const QString& name)
{
    form.ShowInPreview(result);
    form.SetPreviewCaption(name);
    TBitmap picture = result;
    picture.SetPixelFormat(pf24bit);
    form.ShowWorkPicture(picture);
    if (ViewForm)
        ViewForm->ShowCommandProgress(QStringLiteral("Processing..."));
    form.SaveBitmapByExtension(picture, folder + name);
    form.EnterWrittenPicture(folder, name, picture);
    return folder == form.ShownCatalogue().CurrentFolder;
}

void SaveResultPicture(MainWindowDoor& form, const TBitmap& result, const QString& folder, const QString& name)
{
    ResultEnd end(form);
    if (WriteResultPicture(form, result, folder, name))
        end.Select(name);
}

void FocusEntryNamed(MainWindowDoor& form, const QString& name)
{
    for (int row = 0; row < form.RowCount(); ++row) {
        if (form.RowText(row) == name) {
            form.SetItemIndex(row);
            form.SetRowSelected(row, true);
            return;
        }
    }
}

bool EnterWrittenClip(MainWindowDoor& form, const QString& path)
{
    Catalogue& catalogue = form.ShownCatalogue();
    catalogue.CurrentFolder = IncludeTrailingBackslash(catalogue.CurrentFolder);
    const QString name = ExtractFileName(path);
    const QString folder = IncludeTrailingBackslash(ExtractFilePath(path));
    if (!FileExists(path))
        return false;
    if (folder != catalogue.CurrentFolder) {
        TBitmap video;
        form.GetVideoPicture(video);
        catalogue.AddEntryToFolderCache(folder, name, video);
        return true;
    }
    // A clip written over one of the list replaces its entry.
    for (int row = 0; row < form.RowCount(); ++row) {
        if (form.RowText(row) == name) {
            form.SetItemIndex(row);
            if (!catalogue.DeleteCurrentEntry())
                return false;
            break;
        }
    }
    for (int row = 0; row < form.RowCount(); ++row)
        form.SetRowSelected(row, false);
    if (!catalogue.AddCatalogueEntry(path))
        return false;
    catalogue.SortCatalogue(catalogue.SortType);
    FocusEntryNamed(form, name);
    form.ThumbListViewClick();
    return false;
}
