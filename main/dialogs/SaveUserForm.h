#pragma once
// The save dialog "Save File(s) As...": a folder, a base name and a picture
// format. Its results are read by the caller after OK.

#include "platform/forms/FirstShowForm.h"

#include <QString>

class QComboBox;
class QLabel;
class QLineEdit;
class QToolButton;
class TShellTree;

// In: the start folder. Out: the folder selected in the tree, no trailing backslash.
extern QString SaveUserFolder;
// Out: the base name (no extension).
extern QString SaveUserName;
// Out: the extension chosen, with its dot.
extern QString SaveUserExt;

class TSaveUserForm : public TFirstShowForm {
    Q_OBJECT
public:
    explicit TSaveUserForm(QWidget* parent = nullptr);
    ~TSaveUserForm() override;

    // The controls are made with the window's first show.
    TShellTree* DirectTree2;
    QLabel* Label1;
    QLineEdit* Edit1;           // name of a new folder
    QToolButton* SpeedButton1;  // "Create Folder"
    QLabel* Label2;             // "Select File Name from Templates:"
    QComboBox* ComboBox1;       // the name templates
    QLabel* Label3;             // "Enter New File Name:"
    QLineEdit* Edit2;           // the base name
    QLabel* Label4;             // "Choose File Extension:"
    QComboBox* ComboBox2;       // the "File Extensions:" list
    TButton* OKButton;

    void FormShow() override;
    // On every close, OK or Cancel, the three results are taken.
    void FormCloseQuery(bool& canClose) override;
    void DirectTree2Click();
    void SpeedButton1Click();
    void ComboBox1Click();
    void Edit1KeyPress(QChar& key);
    void Edit2KeyPress(QChar& key);

private:
    // The controls, made with the first show.
    void BuildContents();
};
