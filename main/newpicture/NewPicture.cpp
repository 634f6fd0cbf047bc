/*
 * Carries a picture from a closed dialog to a file in a chosen folder. The road object brackets
 * the work: its constructor empties the work picture, ChooseFolder opens the way for Write, and
 * its destructor restores the window on every exit. SaveNewPicture runs these steps in order for a
 * single picture.
 */
#include "main/newpicture/NewPicture.h"

#include "main/catalogue/Catalogue.h"
#include "main/dialogs/DialogShared.h"
#include "main/folders/FolderGuards.h"
#include "main/shared/MainWindowDoor.h"
#include "platform/classes/FileSearch.h"
#include "platform/graphics/Bitmap.h"

#include <QComboBox>
#include <QLineEdit>

#include <stdexcept>

NewPictureRoad::NewPictureRoad(MainWindowDoor& form) : form_(form) { form_.ClearWorkPicture(); }

NewPictureRoad::~NewPictureRoad()
{
    form_.LockFolderTrees(false);
    form_.HideWorkPanel();
    // Empty when no folder was chosen, in which case reset does nothing.
    end_.reset();
}

bool NewPictureRoad::ChooseFolder()
{
    folder_ = ChooseResultFolder(form_, form_);
    if (folder_.isEmpty())
        return false;
    // Doubles as the sign that a folder was chosen; Write throws without it.
    end_.emplace(form_, form_, form_);
    return true;
}

void NewPictureRoad::Write(const TBitmap& picture, const QString& name)
{
    if (!end_)
        throw std::logic_error("a new picture is written only after its folder was chosen");
    // The name is handed on for selection only if the writing reports success.
    if (WriteResultPicture(form_, picture, folder_, name))
        end_->Select(name);
}

QString NewPictureName(const QString& folder, const QString& text, const QString& proposed, const QString& extension)
{
    return FreeResultName(folder, text.trimmed().isEmpty() ? proposed : text, extension);
}

QString SaveNewPicture(MainWindowDoor& form, int modalResult, const TBitmap& picture, const QString& text,
                       const QString& proposed, int extensionIndex)
{
    // Built before the result is looked at, so a cancelled dialog also gets the clean-up. The
    // conditions below run left to right: a name is judged only on saving, and the folder dialog
    // opens only for an accepted name.
    NewPictureRoad road(form);
    // An emptied name field is refused as every name field refuses it.
    if (modalResult != mrSaveTo || FileNameRefused(text) || !road.ChooseFolder())
        return QString();
    const QString name = NewPictureName(road.Folder(), text, proposed, FileExtensionOf(extensionIndex));
    road.Write(picture, name);
    return name;
}

ChosenFileName ChosenFileNameOf(const QLineEdit* edit, const QComboBox* extensions)
{
    return {edit->text(), extensions->currentIndex()};
}
