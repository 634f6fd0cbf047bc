/*
 * Runs the film clip window from the main window. The handler checks the selection, shows the
 * window and, depending on FilmClipCreated and the modal result, clears the work picture and
 * passes the clip's path on to EnterWrittenClip.
 */
#include "output/film/FilmClipCommand.h"

#include "editing/roads/BatchRoad.h"
#include "main/catalogue/Catalogue.h"
#include "main/newpicture/ResultRoad.h"
#include "main/shared/MainWindowDoor.h"
#include "output/film/FilmClipUnit.h"
#include "platform/classes/FileSearch.h"
#include "platform/forms/Dialogs.h"

namespace {

class FilmClipCommands {
public:
    FilmClipCommands(ShownFolderDoor& folder, WorkDisplayDoor& work, PictureSavingDoor& saving, TFilmClipForm& window)
        : folder_(folder), work_(work), saving_(saving), window_(window)
    {}

    void ToolButton55Click();

private:
    ShownFolderDoor& folder_;
    WorkDisplayDoor& work_;
    PictureSavingDoor& saving_;
    TFilmClipForm& window_;
};

void FilmClipCommands::ToolButton55Click()
{
    if (folder_.RowCount() == 0)
        return;
    for (const SelectedEntry& entry : folder_.SelectedEntries()) {
        if (ExtractFileExt(entry.name).toLower() == QLatin1String(".avi")) {
            ShowMessage(VideoFilesRefusal);
            return;
        }
    }
    const int result = window_.ShowModal();
    if (!FilmClipCreated)
        return;
    // Happens for a created clip even when the window was not left with mrOk; only entering the
    // clip depends on that.
    work_.ClearWorkPicture();
    if (result != mrOk)
        return;
    EnterWrittenClip(folder_, saving_, window_.ClipPath);
}

}  // namespace

void AttachFilmClipCommands(MainWindowDoor& form, TFilmClipForm& window)
{
    // The lambda's shared pointer keeps the object alive, but it holds mere references: form and
    // window must outlive the attached command.
    auto commands = std::make_shared<FilmClipCommands>(form, form, form, window);
    form.AttachCommand(QStringLiteral("ToolButton55Click"), [commands] { commands->ToolButton55Click(); });
}
