#pragma once
// The road of a new picture that comes from outside the catalogue (a scan,
// the clipboard, an area of the screen, the internet search) once the dialog
// that offered it has closed: a folder is chosen, a free name taken, the
// picture written by its extension as a fresh 24-bit bitmap and entered into
// the shown catalogue or into the chosen folder's cache.

#include "main/newpicture/ResultRoad.h"

#include <QString>
#include <optional>

class QComboBox;
class QLineEdit;
class TBitmap;
class MainWindowDoor;

// A dialog's file name row as it closed: the name box's text and the index in
// the "File Extensions:" list.
struct ChosenFileName {
    QString Text;
    int Extension = 0;
};
ChosenFileName ChosenFileNameOf(const QLineEdit* edit, const QComboBox* extensions);

class NewPictureRoad {
public:
    // Taken once the dialog has closed, whatever its result: CurrentFolder
    // ends in a backslash and the processing panel's picture is emptied.
    explicit NewPictureRoad(MainWindowDoor& form);
    // However the road ends, an error included: the folder trees are free
    // again and the processing panel hidden; after a folder was chosen the
    // catalogue is sorted, the last picture written into the shown folder
    // focused and selected, and the viewer and the preview kept in step.
    ~NewPictureRoad();
    NewPictureRoad(const NewPictureRoad&) = delete;
    NewPictureRoad& operator=(const NewPictureRoad&) = delete;

    // The folder dialog on CurrentFolder with the folder trees held still; on
    // OK the list's selection is cleared and the processing panel shown.
    // False when it is cancelled.
    bool ChooseFolder();
    // The chosen folder, ending in a backslash (empty before ChooseFolder).
    const QString& Folder() const { return folder_; }
    // Shows picture in the preview under name, writes it into the chosen
    // folder and enters it. An error of the writer passes to the caller.
    void Write(const TBitmap& picture, const QString& name);

private:
    MainWindowDoor& form_;
    QString folder_;
    std::optional<ResultEnd> end_;
};

// text + extension in folder (ending in a backslash), and while a file of that
// name exists text + n + extension, n = 1, 2, 3 ...: "Clipboard.png",
// "Clipboard1.png". A blank text takes proposed in its place.
QString NewPictureName(const QString& folder, const QString& text, const QString& proposed, const QString& extension);

// The whole road of one picture after its dialog closed with modalResult:
// on "Save To..." (10) a folder is chosen and the picture written under the
// free name of text and the extension of the "File Extensions:" list's index;
// a blank text is refused with "Enter a file name, please.". Returns the name
// written; empty when nothing was (another result, a refused name, a
// cancelled folder dialog).
QString SaveNewPicture(MainWindowDoor& form, int modalResult, const TBitmap& picture, const QString& text,
                       const QString& proposed, int extensionIndex);
