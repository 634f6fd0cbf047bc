/*
 * Guards the way to the two print windows: a command does nothing while the shown list is empty,
 * and otherwise opens its form modally. PrintCommands holds only references, so the window and
 * both forms must outlive the attached handlers.
 */
#include "output/print/PrintCommands.h"

#include "main/shared/MainWindowDoor.h"
#include "output/print/PrintImageForm.h"
#include "output/print/PrintThumbForm.h"
#include "platform/forms/Dialogs.h"

#include <memory>

void PrintCommands::ToolButton30Click()
{
    if (folder_.RowCount() == 0)
        return;
    thumbnails_.ShowModal();
}

void PrintCommands::ToolButton37Click()
{
    if (folder_.RowCount() == 0)
        return;
    // Lowercasing lets "CLIP.AVI" match too. One video refuses the whole selection.
    for (const SelectedEntry& entry : folder_.SelectedEntries())
        if (entry.name.toLower().endsWith(QLatin1String(".avi"))) {
            ShowMessage(
                QStringLiteral("The selected items contains video files.\rDeselect item with video file and try "
                               "again, please!"));
            return;
        }
    images_.ShowModal();
}

void AttachPrintCommands(MainWindowDoor& form, TPrintForm& thumbnails, TPrintImageForm& images)
{
    const auto commands = std::make_shared<PrintCommands>(form, thumbnails, images);
    form.AttachCommand(QStringLiteral("ToolButton30Click"), [commands] { commands->ToolButton30Click(); });
    form.AttachCommand(QStringLiteral("ToolButton37Click"), [commands] { commands->ToolButton37Click(); });
}
