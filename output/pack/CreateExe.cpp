/*
 * Gathers the selected files into a working pack and joins it with two sibling programs into the
 * executable the user names. A click runs straight through: save dialog, check for both programs,
 * WritePackFile, then WritePackedExecutable, with the window's progress gauge shown meanwhile.
 * PackFolder picks where the working pack lies.
 */
#include "output/pack/CreateExe.h"

#include "main/catalogue/Catalogue.h"
#include "main/shared/MainWindowDoor.h"
#include "output/pack/PackFile.h"
#include "platform/classes/FileSearch.h"
#include "platform/core/Paths.h"
#include "platform/core/TempFiles.h"
#include "platform/forms/Dialogs.h"
#include "platform/forms/SaveDialog.h"
#include "platform/win/Shell.h"

#include <QFile>
#include <QScopeGuard>
#include <unistd.h>

namespace {

// Whether a new file can be made in the native folder (tried, not asked:
// root passes every permission check).
bool TakesNewFile(const QString& nativeFolder)
{
    QByteArray path;
    const int descriptor = CreateTemporaryFile(nativeFolder, path);
    if (descriptor < 0)
        return false;
    ::close(descriptor);
    ::unlink(path.constData());
    return true;
}

}  // namespace

QString PackFolder()
{
    const QString program = Win::ProgramFolder();
    // The program folder already ends in a backslash and is returned as it is; the data folder
    // gets one added below, since callers append the file name directly.
    if (TakesNewFile(ToNativePath(program)))
        return program;
    const QString data = Win::AppDataFolder();
    ForceDirectories(data);
    return data + '\\';
}

CreateExeCommand::CreateExeCommand(ShownFolderDoor& folder, WorkDisplayDoor& work)
    : SaveDialog2(std::make_unique<TSaveDialog>()), folder_(folder), work_(work)
{
    SaveDialog2->setObjectName(QStringLiteral("SaveDialog2"));
    SaveDialog2->DefaultExt = QStringLiteral("exe");
    SaveDialog2->Filter = QStringLiteral("Executable Files (*.exe)|*.exe");
    SaveDialog2->OverwritePrompt = true;
}

CreateExeCommand::~CreateExeCommand() = default;

void CreateExeCommand::ToolButton67Click()
{
    if (folder_.RowCount() == 0)
        return;
    const QString& folder = folder_.ShownCatalogue().CurrentFolder();
    SaveDialog2->InitialDir = folder;
    SaveDialog2->FileName = QStringLiteral("My Packet");
    if (!SaveDialog2->Execute())
        return;
    work_.SetProgressVisible(true);
    // The gauge goes however the command ends, an error included.
    const auto gaugeOff = qScopeGuard([this] {
        work_.SetProgressVisible(false);
        work_.SetProgressPosition(0);
    });
    // Both sibling programs are looked for before anything is packed.
    const QString program = Win::ProgramFolder();
    const QString loader = program + QStringLiteral("Rendal.exe");
    const QString viewer = program + QStringLiteral("File Rendal.exe");
    if (!FileExists(loader)) {
        ShowMessage(QStringLiteral("Not find Rendal.exe"));
        return;
    }
    if (!FileExists(viewer)) {
        ShowMessage(QStringLiteral("Not find Files Rendal.exe"));
        return;
    }
    // Full paths are copied out before packing starts, so the list no longer depends on the
    // selection while ProcessMessages lets the window react.
    QStringList files;
    for (const SelectedEntry& entry : folder_.SelectedEntries())
        files << folder + entry.name;

    const QString packFolder = PackFolder();
    const QString pack = packFolder + QStringLiteral("Pack.kfx");
    // Removing an older pack first makes the FileExists check below speak for this run alone. With
    // nothing selected WritePackFile writes no file, and the check then ends the command.
    QFile::remove(ToNativePath(pack));
    work_.SetProgressMax(int(files.size()));
    WritePackFile(files, pack, [this](int index) {
        Application->ProcessMessages();
        // The index arrives before its file is packed: with 3 files the gauge goes 0, 1, 2 against
        // a maximum of 3.
        work_.SetProgressPosition(index);
    });
    if (!FileExists(pack)) {
        ShowMessage(QStringLiteral("Not find Pack.kfx"));
        return;
    }
    WritePackedExecutable(SaveDialog2->FileName, loader, pack, viewer);
    QFile::remove(ToNativePath(pack));
    // Cleared by hand here because the guard acts only once ShowMessage has returned.
    work_.SetProgressVisible(false);
    work_.SetProgressPosition(0);
    ShowMessage(QStringLiteral("  File ") + SaveDialog2->FileName + QStringLiteral(" created"));
}

void AttachCreateExeCommand(MainWindowDoor& form)
{
    // The handler's copy of the pointer keeps the command alive as long as the handler exists. The
    // window serves as both doors.
    const auto command = std::make_shared<CreateExeCommand>(form, form);
    form.AttachCommand(QStringLiteral("ToolButton67Click"), [command] { command->ToolButton67Click(); });
}
