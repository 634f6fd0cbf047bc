// Crop Board and Red Eye: the focused picture edited in its dialog and written
// over its file or as a copy, by the road of the single-image commands.
// Section Image: the focused picture cut into a grid, each piece saved under a
// numbered name into a chosen folder.
#include "editing/crop/CropCommands.h"

#include "editing/crop/CropForm.h"
#include "editing/crop/RedEyeForm.h"
#include "editing/crop/SectionForm.h"
#include "editing/roads/BatchRoad.h"
#include "editing/roads/SingleImageRoad.h"
#include "main/catalogue/Catalogue.h"
#include "main/dialogs/DialogShared.h"
#include "main/files/FreeNames.h"
#include "main/folders/FolderGuards.h"
#include "main/newpicture/ResultRoad.h"
#include "main/shared/MainWindowDoor.h"
#include "platform/classes/FileSearch.h"
#include "platform/core/SysUtils.h"
#include "platform/forms/Dialogs.h"

#include <QComboBox>
#include <QLineEdit>
#include <QScopeGuard>
#include <exception>
#include <memory>

namespace {

// The name of piece number (from 1) in folder: base + pad + number + extension,
// and while a file of that name exists base + "_" + c + "_" + pad + number +
// extension, with c the command's clash counter raised before each try.
QString SectionPieceName(const QString& folder, const QString& base, int number, const QString& extension, int& clashes)
{
    const QString pad = number <= 9 ? QStringLiteral("00") : number <= 99 ? QStringLiteral("0") : QString();
    const QString numbered = pad + QString::number(number) + extension;
    QString name = base + numbered;
    while (NameTaken(folder + name))
        name = base + QStringLiteral("_") + QString::number(++clashes) + QStringLiteral("_") + numbered;
    return name;
}

}  // namespace

void CropCommands::ToolButton19Click()
{
    Required(crop_);
    SingleImageCommand command;
    command.Code = QStringLiteral("_CR");
    command.VideoRefusal = VideoFilesRefusal;
    command.RefuseSelectedVideoOnly = true;
    command.ShowDialog = [this] {
        crop_->AllowOverwrite(!form_.ShownFolderReadOnly());
        return crop_->ShowModal();
    };
    command.Viewer = viewer_;
    RunSingleImageCommand(form_, command);
}

void CropCommands::ToolButton48Click()
{
    Required(redEye_);
    SingleImageCommand command;
    command.Code = QStringLiteral("_Re");
    command.VideoRefusal = VideoFileRefusalShort;
    command.ShowDialog = [this] {
        redEye_->AllowOverwrite(!form_.ShownFolderReadOnly());
        return redEye_->ShowModal();
    };
    command.Viewer = viewer_;
    RunSingleImageCommand(form_, command);
}

void CropCommands::ToolButton33Click()
{
    Required(section_);
    if (form_.ShownCatalogue().CurrentFolder().isEmpty())
        return;
    if (form_.RowCount() == 0) {
        form_.ShowMessage(NoPictureRefusal);
        return;
    }
    if (!SingleImageMayStart(form_, form_, VideoFilesRefusal, true))
        return;
    std::vector<SectionPiece> pieces;
    section_->SectionList = &pieces;
    const int result = section_->ShowModal();
    section_->SectionList = nullptr;
    if (pieces.empty())
        return;
    form_.ClearWorkPicture();
    if (result != mrSaveTo || FileNameRefused(section_->ResultName()))
        return;
    QString folder;
    if (!ChooseTargetFolder(form_, folder))
        return;
    for (int row = 0; row < form_.RowCount(); ++row)
        form_.SetRowSelected(row, false);
    const QString base = section_->ResultName();
    const QString extension = FileExtensionOf(section_->ExtensionIndex());
    const bool here = folder == form_.ShownCatalogue().CurrentFolder();
    QString lastName;
    std::exception_ptr failure;
    {
        // The processing panel and the status gauge while the pieces are
        // written, hidden again however the writing ends.
        form_.ShowWorkPanel();
        form_.SetProgressMax(int(pieces.size()));
        form_.SetProgressVisible(true);
        const auto progress = qScopeGuard([this] {
            form_.SetProgressPosition(0);
            form_.SetProgressVisible(false);
            form_.HideWorkPanel();
        });
        int clashes = 0;
        // A piece that cannot be written ends the writing; the pieces written so
        // far are sorted into the list and shown before the error is.
        try {
            form_.ShownCatalogue().WithDeferredSaves([&] {
                for (size_t i = 0; i < pieces.size(); ++i) {
                    form_.SetProgressPosition(int(i + 1));
                    form_.PaintProgress();
                    const QString name = SectionPieceName(folder, base, int(i + 1), extension, clashes);
                    form_.SetPreviewCaption(name);
                    TBitmap& piece = pieces[i].Picture;
                    form_.ShowWorkPicture(piece);
                    form_.SaveBitmapByExtension(piece, folder + name);
                    form_.EnterWrittenPicture(folder, name, piece);
                    lastName = name;
                    Application->ProcessMessages();
                }
            });
        } catch (...) {
            failure = std::current_exception();
        }
        form_.ShownCatalogue().SortCatalogue(form_.ShownCatalogue().SortType);
    }
    if (here && !lastName.isEmpty())
        FocusEntryNamed(form_, lastName);
    form_.ThumbListViewClick();
    if (failure)
        std::rethrow_exception(failure);
}

void AttachCropCommands(MainWindowDoor& form, const EditingWindows& windows)
{
    const auto commands = std::make_shared<CropCommands>(form, windows);
    form.AttachCommand(QStringLiteral("ToolButton19Click"), [commands] { commands->ToolButton19Click(); });
    form.AttachCommand(QStringLiteral("ToolButton48Click"), [commands] { commands->ToolButton48Click(); });
    form.AttachCommand(QStringLiteral("ToolButton33Click"), [commands] { commands->ToolButton33Click(); });
}
