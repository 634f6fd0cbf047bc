#include "output/pack/CreateExe.h"

#include "main/window/ThumbList.h"
#include "main/window/Unit1.h"
#include "output/pack/PackFile.h"
#include "platform/classes/FileSearch.h"
#include "platform/core/Paths.h"
#include "platform/core/TempFiles.h"
#include "platform/forms/Dialogs.h"
#include "platform/forms/SaveDialog.h"
#include "platform/win/Shell.h"

#include <QFile>
#include <QProgressBar>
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
    if (TakesNewFile(ToNativePath(program)))
        return program;
    const QString data = Win::AppDataFolder();
    ForceDirectories(data);
    return data + '\\';
}

CreateExeCommand::CreateExeCommand(TForm1& form) : SaveDialog2(std::make_unique<TSaveDialog>()), form_(form)
{
    SaveDialog2->setObjectName(QStringLiteral("SaveDialog2"));
    SaveDialog2->DefaultExt = QStringLiteral("exe");
    SaveDialog2->Filter = QStringLiteral("Executable Files (*.exe)|*.exe");
    SaveDialog2->OverwritePrompt = true;
}

CreateExeCommand::~CreateExeCommand() = default;

void CreateExeCommand::ToolButton67Click()
{
    TThumbList& list = *form_.ThumbListView;
    if (list.count() == 0)
        return;
    QString& folder = form_.Cat.CurrentFolder;
    SaveDialog2->InitialDir = folder;
    SaveDialog2->FileName = QStringLiteral("My Packet");
    if (!SaveDialog2->Execute())
        return;
    folder = IncludeTrailingBackslash(folder);
    form_.ProgressBar->show();
    QStringList files;
    for (int i = 0; i < list.count(); ++i)
        if (list.item(i)->isSelected())
            files << folder + list.item(i)->text();

    const QString packFolder = PackFolder();
    const QString pack = packFolder + QStringLiteral("Pack.kfx");
    QFile::remove(ToNativePath(pack));
    form_.ProgressBar->setMaximum(int(files.size()));
    WritePackFile(files, pack, [this](int index) {
        Application->ProcessMessages();
        form_.ProgressBar->setValue(index);
    });

    const QString program = Win::ProgramFolder();
    const QString loader = program + QStringLiteral("Rendal.exe");
    const QString viewer = program + QStringLiteral("File Rendal.exe");
    if (!FileExists(loader)) {
        ShowMessage(QStringLiteral("Not find Rendal.exe"));
        return;
    }
    if (!FileExists(pack)) {
        ShowMessage(QStringLiteral("Not find Pack.kfx"));
        return;
    }
    if (!FileExists(viewer)) {
        ShowMessage(QStringLiteral("Not find Files Rendal.exe"));
        return;
    }
    WritePackedExecutable(SaveDialog2->FileName, loader, pack, viewer);
    QFile::remove(ToNativePath(pack));
    form_.ProgressBar->hide();
    form_.ProgressBar->setValue(0);
    ShowMessage(QStringLiteral("  File ") + SaveDialog2->FileName + QStringLiteral(" created"));
}

void AttachCreateExeCommand(TForm1& form)
{
    const auto command = std::make_shared<CreateExeCommand>(form);
    form.AttachCommand(QStringLiteral("ToolButton67Click"), [command] { command->ToolButton67Click(); });
}
