#pragma once
// What the commands that make one new picture (mask effects, image list,
// series in one) share after their dialog: the free name of the result and
// its saving into the chosen folder with the catalogue kept in step.

#include "platform/graphics/Types.h"

#include <QString>
#include <Qt>
#include <functional>

class TBitmap;
class TForm1;

// text + extension; while a file of that name exists in folder (which ends in
// a backslash), text + n + extension with n = 1, 2, 3 ...
QString FreeResultName(const QString& folder, const QString& text, const QString& extension);

// The folder dialog on CurrentFolder with the folder trees locked. On OK the
// list's selection is cleared, the processing panel shown and the chosen
// folder returned with a trailing backslash; else empty text. The trees are
// unlocked in either case.
QString ChooseResultFolder(TForm1& form);

// The end of a save into a chosen folder, run when it is destroyed, also
// when the save raised: the processing panel hidden, the catalogue sorted, the
// entry named by Select (if any) focused and selected, the full-screen viewer
// reloaded and the preview showing the focused entry.
class ResultEnd {
public:
    explicit ResultEnd(TForm1& form);
    ~ResultEnd();
    ResultEnd(const ResultEnd&) = delete;
    ResultEnd& operator=(const ResultEnd&) = delete;
    void Select(const QString& name) { selectName_ = name; }

private:
    TForm1& form_;
    QString selectName_;
};

// Shows the result in the preview with its name, writes a 24-bit copy of it
// by extension into folder (ending in a backslash) and enters it into the
// shown catalogue or into that folder's cache; keeps the full-screen viewer's
// info in step. True when it went into the shown catalogue.
bool WriteResultPicture(TForm1& form, const TBitmap& result, const QString& folder, const QString& name);

// WriteResultPicture with its ResultEnd: the new entry is selected when it is
// in the shown folder.
void SaveResultPicture(TForm1& form, const TBitmap& result, const QString& folder, const QString& name);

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
void SaveDialogResult(TForm1& form, int modalResult, TImage& result, TImage* source, const QString& text,
                      int extensionIndex);

class QLabel;
// Fills a colour sample label with the colour.
void ShowSwatch(QLabel* label, TColor colour);

// The name row of these dialogs: "File Name:" with its field (key-filtered as
// file names are), "File Extensions:" with the nine formats (the first
// chosen), "Save To..." (result 10, named BitBtn8, off until a result exists)
// and Cancel (result 2, named cancelName).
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
// pictures it changed, made on parent and added to row in that order. Enter
// pressed inside an edit box of that dialog ends the edit there and never
// reaches the default button, so no keystroke in a box replaces a file.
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
