#include "acquire/internet/InternetCommand.h"

#include "acquire/internet/InternetSearchForm.h"
#include "main/catalogue/Catalogue.h"
#include "main/dialogs/DialogShared.h"
#include "main/newpicture/NewPicture.h"
#include "main/newpicture/ResultRoad.h"
#include "main/shared/MainWindowDoor.h"
#include "platform/classes/FileSearch.h"
#include "platform/forms/Dialogs.h"

#include <QScopeGuard>

namespace {

// The name of picture number (1-based) in folder: text + the number with at
// least three digits + extension; while that file exists, text + "_" + the
// batch's collision counter (raised first) + "_" + number + extension.
QString FreePictureName(const QString& folder, const QString& text, int number, const QString& extension,
                        int& collisions)
{
    const QString digits = QStringLiteral("%1").arg(number, 3, 10, QLatin1Char('0'));
    QString name = text + digits + extension;
    while (FileExists(folder + name))
        name = text + QStringLiteral("_") + QString::number(++collisions) + QStringLiteral("_") + digits + extension;
    return name;
}

}  // namespace

void InternetCommand::InternetButtonClick()
{
    search_.ProposeName(QStringLiteral("Image"));
    CollectedImageList collected;
    search_.CollectedImages = &collected;
    const auto detach = qScopeGuard([this] { search_.CollectedImages = nullptr; });
    const int result = search_.ShowModal();
    if (collected.empty())
        return;
    if (result != mrSaveTo) {
        const NewPictureRoad road(form_);
        return;
    }
    const ChosenFileName chosen = search_.ChosenName();
    Batch batch{collected, chosen.Text, FileExtensionOf(chosen.Extension)};
    // A picture that cannot be written keeps it and those after it: they are
    // offered another folder until they are written or the folder dialog is
    // cancelled.
    for (;;) {
        try {
            SaveBatch(batch);
            return;
        } catch (const std::exception& error) {
            ShowMessage(MessageOf(error)
                        + QStringLiteral("\r\r%1 picture(s) not saved stay collected: choose another folder "
                                         "for them, or Cancel to discard them.")
                              .arg(collected.size() - batch.next));
        }
    }
}

void InternetCommand::SaveBatch(Batch& batch)
{
    NewPictureRoad road(form_);
    if (!road.ChooseFolder())
        return;
    form_.SetProgressMax(int(batch.pictures.size()));
    form_.SetProgressVisible(true);
    // Before the road's end shows the focused entry, also when a picture
    // that cannot be written ends the attempt with its error.
    const auto gaugeOff = qScopeGuard([this] {
        form_.SetProgressPosition(0);
        form_.SetProgressVisible(false);
    });
    form_.ShownCatalogue().WithDeferredSaves([&] {
        for (; batch.next < batch.pictures.size(); ++batch.next) {
            const int number = int(batch.next) + 1;
            form_.SetProgressPosition(number);
            road.Write(*batch.pictures[batch.next].picture,
                       FreePictureName(road.Folder(), batch.text, number, batch.extension, batch.collisions));
            Application->ProcessMessages();
        }
    });
}

void AttachInternetCommands(MainWindowDoor& form, TInternetSearchForm& search)
{
    auto command = std::make_shared<InternetCommand>(form, search);
    form.AttachCommand(QStringLiteral("InternetButtonClick"), [command] { command->InternetButtonClick(); });
}
