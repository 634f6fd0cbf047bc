#include "acquire/internet/InternetCommand.h"

#include "acquire/internet/InternetSearchForm.h"
#include "main/catalogue/Catalogue.h"
#include "main/dialogs/DialogShared.h"
#include "main/newpicture/NewPicture.h"
#include "main/newpicture/ResultRoad.h"
#include "main/window/MainWindowDoor.h"
#include "platform/classes/FileSearch.h"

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
    NewPictureRoad road(form_);
    if (result != mrSaveTo || !road.ChooseFolder())
        return;
    const ChosenFileName chosen = search_.ChosenName();
    const QString text = chosen.Text;
    const QString extension = FileExtensionOf(chosen.Extension);
    form_.SetProgressMax(int(collected.size()));
    form_.SetProgressVisible(true);
    // Before the road's end shows the focused entry, also when a picture
    // that cannot be written ends the batch with its error.
    const auto gaugeOff = qScopeGuard([this] {
        form_.SetProgressPosition(0);
        form_.SetProgressVisible(false);
    });
    int collisions = 0;
    form_.ShownCatalogue().WithDeferredSaves([&] {
        for (int i = 0; i < int(collected.size()); ++i) {
            form_.SetProgressPosition(i + 1);
            road.Write(*collected[size_t(i)].picture,
                       FreePictureName(road.Folder(), text, i + 1, extension, collisions));
            Application->ProcessMessages();
        }
    });
}

void AttachInternetCommands(MainWindowDoor& form, TInternetSearchForm& search)
{
    auto command = std::make_shared<InternetCommand>(form, search);
    form.AttachCommand(QStringLiteral("InternetButtonClick"), [command] { command->InternetButtonClick(); });
}
