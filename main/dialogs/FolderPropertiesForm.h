#pragma once
// "Folder Properties...": the desktop's file manager shows the folder's
// properties where it offers that; elsewhere this small window of our own
// shows the folder's place, size, contents and date.

#include "platform/forms/Forms.h"

#include <QString>

class QLabel;

class TFolderPropertiesForm : public TForm {
    Q_OBJECT
public:
    explicit TFolderPropertiesForm(QWidget* parent = nullptr);

    QLabel* NameLabel;
    QLabel* PathLabel;      // "Location: ..."
    QLabel* SizeLabel;      // "Size: ..."
    QLabel* ContentsLabel;  // "Contains: n Files, m Folders"
    QLabel* ModifiedLabel;  // "Modified: ..."
    TButton* OKButton;

    // Fills the window with what the folder holds.
    void ShowFolder(const QString& path);
};

// The properties of a folder (a drive path): the file manager's sheet, or our
// window. A path without a drive (the desktop or computer node) shows nothing.
void ShowFolderProperties(const QString& path);
