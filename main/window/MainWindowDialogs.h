#pragma once
// The windows the main window opens, made after it: the program's wiring
// gives them to it once all exist. Each is given as the narrowest type the
// main window needs of it (a window it only shows modally as a TForm).

class QWidget;
class TButManager;
class TCreateFolderForm;
class TExifForm;
class TFileNameForm;
class TForm;
class TViewForm;

struct MainWindowDialogs {
    TForm& about;                     // "About"
    TForm& preferences;               // "Program..."
    TButManager& quickSaveManager;    // "Edit Quick Save Manager...", the category boxes
    TForm& calendar;                  // "Calendar..."
    TForm& findOnDisk;                // "Find on Disk..."
    TViewForm& viewer;                // the full-screen viewer
    TForm& compare;                   // "Compare Images"
    TCreateFolderForm& archiveDrive;  // the drive of "Create New Archive"
    TExifForm& exif;                  // "View Exif"
    TFileNameForm& fileName;          // "Rename File(s)..."
    TForm& openFile;                  // "Open..."
    TForm& saveAs;                    // "Save As..."
    // The splash, hidden once the start-up has shown the window (none when
    // the program was started without one).
    QWidget* splash = nullptr;
};
