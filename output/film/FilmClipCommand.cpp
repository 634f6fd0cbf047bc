#include "output/film/FilmClipCommand.h"

#include "editing/batch/BatchRoad.h"
#include "main/catalogue/Catalogue.h"
#include "main/newpicture/ResultRoad.h"
#include "main/window/MainWindowDoor.h"
#include "output/film/FilmClipUnit.h"
#include "platform/classes/FileSearch.h"
#include "platform/forms/Dialogs.h"

namespace {

class FilmClipCommands {
public:
    explicit FilmClipCommands(MainWindowDoor& form) : form_(form) {}

    void ToolButton55Click();

private:
    MainWindowDoor& form_;
};

void FilmClipCommands::ToolButton55Click()
{
    if (form_.RowCount() == 0 || !FilmClipForm)
        return;
    for (int row = 0; row < form_.RowCount(); ++row) {
        if (form_.RowSelected(row) && ExtractFileExt(form_.RowText(row)).toLower() == QLatin1String(".avi")) {
            ShowMessage(VideoFilesRefusal);
            return;
        }
    }
    const int result = FilmClipForm->ShowModal();
    if (!FilmClipCreated)
        return;
    Catalogue& catalogue = form_.ShownCatalogue();
    catalogue.CurrentFolder = IncludeTrailingBackslash(catalogue.CurrentFolder);
    form_.ClearWorkPicture();
    if (result != mrOk)
        return;
    EnterWrittenClip(form_, form_, FilmClipForm->ClipPath);
}

}  // namespace

void AttachFilmClipCommands(MainWindowDoor& form)
{
    auto commands = std::make_shared<FilmClipCommands>(form);
    form.AttachCommand(QStringLiteral("ToolButton55Click"), [commands] { commands->ToolButton55Click(); });
}
