#pragma once
// "Create Exe": the selected files of the shown folder packed into
// "Pack.kfx" and joined with the two sibling programs that lie beside
// Pixvale ("Rendal.exe" before the pack, "File Rendal.exe" after it) into one
// executable file the user names.

#include <QString>
#include <memory>

class MainWindowDoor;
class ShownFolderDoor;
class WorkDisplayDoor;
class TSaveDialog;

class CreateExeCommand {
public:
    CreateExeCommand(ShownFolderDoor& folder, WorkDisplayDoor& work);
    ~CreateExeCommand();
    CreateExeCommand(const CreateExeCommand&) = delete;
    CreateExeCommand& operator=(const CreateExeCommand&) = delete;

    void ToolButton67Click();

    // The save dialog for executables (".exe", asks before overwriting).
    std::unique_ptr<TSaveDialog> SaveDialog2;

private:
    ShownFolderDoor& folder_;
    WorkDisplayDoor& work_;
};

// The folder of the working "Pack.kfx": the program's folder, or the data
// folder where the program's folder takes no new file (ends in a backslash).
QString PackFolder();

void AttachCreateExeCommand(MainWindowDoor& form);
