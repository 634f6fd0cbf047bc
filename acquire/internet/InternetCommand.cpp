#include "acquire/internet/InternetCommand.h"

#include "acquire/internet/InternetSearchForm.h"
#include "editing/SingleImageRoad.h"
#include "main/ThumbList.h"
#include "main/Unit1.h"
#include "main/dialogs/DialogShared.h"
#include "platform/classes/FileSearch.h"

#include <QComboBox>
#include <QLineEdit>
#include <QProgressBar>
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
    search_.Edit2->setText(QStringLiteral("Image"));
    CollectedImageList collected;
    search_.CollectedImages = &collected;
    const auto detach = qScopeGuard([this] { search_.CollectedImages = nullptr; });
    const int result = search_.ShowModal();
    if (collected.empty())
        return;
    if (!form_.Cat.CurrentFolder.isEmpty())
        form_.Cat.CurrentFolder = IncludeTrailingBackslash(form_.Cat.CurrentFolder);
    form_.Image2->ClearPicture();
    if (result != 10)
        return;
    QString folder;
    if (!ChooseTargetFolder(form_, folder))
        return;
    const QString text = search_.Edit2->text();
    const QString extension = FileExtensionOf(search_.ComboBox3->currentIndex());

    form_.ThumbListView->clearSelection();
    form_.Panel19->show();
    form_.ProgressBar->setMaximum(int(collected.size()));
    form_.ProgressBar->show();
    // A picture that cannot be written ends the batch with its error; the busy
    // panel and the gauge then go away too.
    auto failed = qScopeGuard([this] {
        form_.Panel19->hide();
        form_.ProgressBar->setValue(0);
        form_.ProgressBar->hide();
    });
    int collisions = 0;
    QString lastName;
    form_.Cat.WithDeferredSaves([&] {
        for (int i = 0; i < int(collected.size()); ++i) {
            form_.ProgressBar->setValue(i + 1);
            lastName = FreePictureName(folder, text, i + 1, extension, collisions);
            form_.Panel24->SetCaption(lastName);
            TBitmap copy(*collected[size_t(i)].picture);
            copy.SetPixelFormat(pf24bit);
            form_.Image2->Picture.Assign(&copy);
            form_.Image2->update();
            form_.SaveBitmapByExtension(copy, folder + lastName);
            form_.EnterWrittenPicture(folder, lastName, copy);
            Application->ProcessMessages();
        }
        form_.Panel19->hide();
        form_.Cat.SortCatalogue(form_.Cat.SortType);
    });
    failed.dismiss();
    if (folder == form_.Cat.CurrentFolder)
        FocusEntryNamed(form_, lastName);
    form_.ProgressBar->setValue(0);
    form_.ProgressBar->hide();
    form_.ThumbListViewClick();
}

void AttachInternetCommands(TForm1& form, TInternetSearchForm& search)
{
    auto command = std::make_shared<InternetCommand>(form, search);
    form.AttachCommand(QStringLiteral("InternetButtonClick"), [command] { command->InternetButtonClick(); });
}
