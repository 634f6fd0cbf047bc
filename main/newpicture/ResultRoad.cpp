#include "main/newpicture/ResultRoad.h"

#include "main/viewer/ViewForm.h"
#include "main/window/Unit1.h"
#include "platform/classes/FileSearch.h"
#include "platform/core/SysUtils.h"
#include "platform/graphics/Bitmap.h"

QString FreeResultName(const QString& folder, const QString& text, const QString& extension)
{
    QString name = text + extension;
    for (int n = 1; FileExists(folder + name); ++n)
        name = text + QString::number(n) + extension;
    return name;
}

QString ChooseResultFolder(TForm1& form)
{
    QString folder = form.Cat.CurrentFolder;
    form.TreeChangeLocked = true;
    const bool chosen = form.ChooseDirectory(folder);
    if (!chosen) {
        form.TreeChangeLocked = false;
        return QString();
    }
    for (int row = 0; row < form.RowCount(); ++row)
        form.SetRowSelected(row, false);
    form.TreeChangeLocked = false;
    form.Panel19->show();
    form.Panel19->raise();
    form.Panel19->repaint();
    return IncludeTrailingBackslash(folder);
}

ResultEnd::ResultEnd(TForm1& form) : form_(form) {}

ResultEnd::~ResultEnd()
{
    form_.Panel19->hide();
    form_.Cat.SortCatalogue(form_.Cat.SortType);
    if (!selectName_.isEmpty())
        FocusEntryNamed(form_, selectName_);
    Application->HandleExceptions([this] {
        if (ViewForm && ViewForm->isVisible())
            ViewForm->LoadBitmap();
        form_.ThumbListViewClick();
    });
}

bool WriteResultPicture(TForm1& form, const TBitmap& result, const QString& folder, const QString& name)
{
    form.Image1->Picture.Bitmap() = result;
    form.Image1->repaint();
    form.Panel24->SetCaption(name);
    TBitmap picture = result;
    picture.SetPixelFormat(pf24bit);
    form.Image2->Picture.Bitmap() = picture;
    if (ViewForm)
        ViewForm->ShowCommandProgress(QStringLiteral("Processing..."));
    form.SaveBitmapByExtension(picture, folder + name);
    form.EnterWrittenPicture(folder, name, picture);
    return folder == form.Cat.CurrentFolder;
}

void SaveResultPicture(TForm1& form, const TBitmap& result, const QString& folder, const QString& name)
{
    ResultEnd end(form);
    if (WriteResultPicture(form, result, folder, name))
        end.Select(name);
}

void FocusEntryNamed(TForm1& form, const QString& name)
{
    for (int row = 0; row < form.RowCount(); ++row) {
        if (form.RowText(row) == name) {
            form.SetItemIndex(row);
            form.SetRowSelected(row, true);
            return;
        }
    }
}

bool EnterWrittenClip(TForm1& form, const QString& path)
{
    Catalogue& catalogue = form.Cat;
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
