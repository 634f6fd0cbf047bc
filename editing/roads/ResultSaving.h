#pragma once
// What the editing dialogs share: the "File Name:" row and the Overwrite,
// "Save To..." and Cancel buttons they are built with, colour swatches, and
// the end of the mask and series commands after their dialog (the result's
// road itself is the main window's, in main/newpicture/ResultRoad.h).

#include "main/newpicture/ResultRoad.h"
#include "platform/graphics/Types.h"

#include <QString>
#include <Qt>
#include <functional>

class TBitmap;
class MainWindowDoor;

class QBoxLayout;
class QComboBox;
class QLineEdit;
class QWidget;
class TButton;

class TImage;

// A 24-bit bitmap of the size (at least 1 x 1) filled with the colour.
TBitmap FilledBitmap(int width, int height, TColor colour);

// The end of the mask and series commands after their dialog closed with
// modalResult: on "Save To..." with a result in the dialog's result control,
// a folder is chosen and the result saved under the free name of text and the
// extension of the list's index. The result control is emptied in any case,
// and source too when the folder dialog is cancelled.
void SaveDialogResult(MainWindowDoor& form, int modalResult, TImage& result, TImage* source, const QString& text,
                      int extensionIndex);

class QLabel;
// Fills a colour sample label with the colour.
void ShowSwatch(QLabel* label, TColor colour);

// Enter pressed inside an edit box of the window ends the edit there and
// never reaches a button of the window, so no keystroke in a box writes a file.
void KeepEnterInEditBoxes(QWidget* window);

// The name row of these dialogs: "File Name:" with its field (key-filtered as
// file names are), "File Extensions:" with the nine formats (the first
// chosen), "Save To..." (result 10, named BitBtn8, off until a result exists)
// and Cancel (result 2, named cancelName); Enter stays in the window's boxes.
struct ResultNameControls {
    QLineEdit* Edit;
    QComboBox* ComboBox1;
    TButton* BitBtn8;
    TButton* Cancel;
};
ResultNameControls AddResultNameControls(QBoxLayout* layout, QWidget* parent, const QString& title,
                                         const char* editName, const char* cancelName);

// The Overwrite (result OK, the default button), "Save To..." (result 10)
// and Cancel (result 2, named BitBtn1) buttons of a dialog that writes the
// pictures it changed, made on parent and added to row in that order; Enter
// stays in the window's boxes.
struct ResultButtons {
    TButton* Overwrite;
    TButton* SaveTo;
    TButton* Cancel;
};
ResultButtons AddResultButtons(QBoxLayout* row, QWidget* parent, const QString& overwriteCaption,
                               const char* overwriteName, const char* saveToName);

// Runs handler with the button after a mouse button is released on the
// control, once the control has taken the release (a bar then holds its new
// position). Errors escaping the handler are shown as the platform shows them.
void WhenReleased(QWidget* control, std::function<void(Qt::MouseButton)> handler);
