/*
 * Runs the wallpaper dialog and carries out its result: writes or removes the bitmap file, stores
 * the wallpaper values, then sets the desktop colour. The dialog is modal, and its choices are
 * read from its fields after it closes with OK.
 */
#include "output/wallpaper/WallpaperCommand.h"

#include "main/shared/MainWindowDoor.h"
#include "output/wallpaper/WPForm.h"
#include "platform/classes/FileSearch.h"
#include "platform/core/Paths.h"
#include "platform/forms/Controls.h"
#include "platform/forms/Dialogs.h"
#include "platform/graphics/Canvas.h"
#include "platform/win/Desktop.h"

#include <QFile>
#include <QScopeGuard>
#include <memory>

void WallpaperCommand::ToolButton24Click()
{
    if (folder_.RowCount() == 0)
        return;
    // The name is lowered first, so "CLIP.AVI" is refused like "clip.avi".
    if (folder_.RowText(folder_.ItemIndex()).toLower().endsWith(QLatin1String(".avi"))) {
        ShowMessage(QStringLiteral("The selected item contains video file.\rDeselect item with video file and try "
                                   "again, please!"));
        return;
    }
    // The miniature goes and the list is repainted however the command ends.
    const auto finish = qScopeGuard([this] {
        window_.WallpaperBitmap = TBitmap();
        folder_.UpdateList();
    });
    if (window_.ShowModal() != mrOk)
        return;
    const QString file = WallpaperFileName();
    if (window_.ImageChosen()) {
        TGraphic* preview = preview_.PreviewGraphic();
        // Drawn afresh at the preview's full size, because the window's WallpaperBitmap is only
        // the miniature.
        TBitmap wallpaper(preview ? preview->Width() : 0, preview ? preview->Height() : 0);
        if (preview && !preview->Empty())
            wallpaper.Canvas().Draw(0, 0, *preview);
        ForceDirectories(ExtractFilePath(file));
        wallpaper.SaveToFile(file);
    } else {
        QFile::remove(ToNativePath(file));
        window_.TakePanelColor();
    }
    // Runs after the file is written or removed, since SetWallpaper receives only its path.
    const bool taken = TWPForm::SetWallpaper(file, window_.WallpaperPosition);
    Win::SetDesktopColor(window_.DesktopColor);
    // A desktop that takes no wallpaper from programs shows the file only
    // when it is chosen in its own settings.
    if (window_.ImageChosen() && !taken)
        ShowMessage(QStringLiteral("The wallpaper was written to %1.\rThis desktop does not take it from Pixvale: "
                                   "choose that file in the desktop's own settings to show it.")
                        .arg(ToNativePath(file)));
}

void AttachWallpaperCommand(MainWindowDoor& form, TWPForm& window)
{
    // The main window serves as both folder and preview. The lambda's shared pointer keeps the
    // command alive while it is attached, but the command holds plain references, so both windows
    // must outlive it.
    const auto command = std::make_shared<WallpaperCommand>(form, form, window);
    form.AttachCommand(QStringLiteral("ToolButton24Click"), [command] { command->ToolButton24Click(); });
}
