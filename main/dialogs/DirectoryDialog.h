#pragma once
// The folder dialog "Select or Create Directory", reached through
// ChooseDirectory by every command that asks for a folder (the main window's,
// which the wiring gives the dialog).

#include "platform/forms/FirstShowForm.h"

#include <QString>

class QLabel;
class QLineEdit;
class QToolButton;
class QTreeWidgetItem;
class TShellTree;

// In: the folder to show selected (set by ChooseDirectory). Out: the chosen
// folder, a folder made with "Create Folder" included.
extern QString DirectoryDialogPath;

class TDirectoryDialogForm : public TFirstShowForm {
    Q_OBJECT
public:
    explicit TDirectoryDialogForm(QWidget* parent = nullptr);
    ~TDirectoryDialogForm() override;

    // The controls are made with the window's first show.
    TShellTree* DirectTree;
    QLabel* Label1;
    QLineEdit* Edit1;           // name of a new folder
    QToolButton* SpeedButton1;  // "Create Folder"
    TButton* OKButton;

    void FormShow() override;
    // OK returns the highlighted folder, whether it was chosen by mouse or keyboard.
    void FormCloseQuery(bool& canClose) override;
    void DirectTreeClick();
    void SpeedButton1Click();
    void Edit1KeyPress(QChar& key);

private:
    void BuildContents();
};

// Shows the folder dialog on path. OK: path becomes the chosen folder and the
// result is true. Cancel: path stays as it was and the result is false.
bool ChooseDirectory(TDirectoryDialogForm& dialog, QString& path);
