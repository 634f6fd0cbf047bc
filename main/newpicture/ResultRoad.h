#pragma once
// The end of every command that writes a new picture into a folder the user
// chose: the folder dialog, the free name of the result, its writing with the
// catalogue kept in step, and the entry of the result focused afterwards.

#include <QString>

class TBitmap;
class MainWindowDoor;
class PictureSavingDoor;
class ShownFolderDoor;
class ViewerDoor;
class WorkDisplayDoor;

// The modal result of the dialogs' "Save To..." button ("Owerwrite" is 1,
// Cancel 2).
constexpr int mrSaveTo = 10;

// text + extension; while a file of that name exists in folder (which ends in
// a backslash), text + n + extension with n = 1, 2, 3 ...
QString FreeResultName(const QString& folder, const QString& text, const QString& extension);

// The folder dialog on CurrentFolder with the folder trees locked. On OK the
// list's selection is cleared, the processing panel shown and the chosen
// folder returned with a trailing backslash; else empty text. The trees are
// unlocked in either case.
QString ChooseResultFolder(ShownFolderDoor& folder, WorkDisplayDoor& work);

// The end of a save into a chosen folder, run when it is destroyed, also
// when the save raised: the processing panel hidden, the catalogue sorted, the
// entry named by Select (if any) focused and selected, the full-screen viewer
// reloaded and the preview showing the focused entry.
class ResultEnd {
public:
    ResultEnd(ShownFolderDoor& folder, WorkDisplayDoor& work, ViewerDoor& viewer);
    ~ResultEnd();
    ResultEnd(const ResultEnd&) = delete;
    ResultEnd& operator=(const ResultEnd&) = delete;
    void Select(const QString& name) { selectName_ = name; }

private:
    ShownFolderDoor& folder_;
    WorkDisplayDoor& work_;
    ViewerDoor& viewer_;
    QString selectName_;
};

// Shows the result in the preview with its name, writes a 24-bit copy of it
// by extension into folder (ending in a backslash) and enters it into the
// shown catalogue or into that folder's cache; keeps the full-screen viewer's
// info in step. True when it went into the shown catalogue.
bool WriteResultPicture(MainWindowDoor& form, const TBitmap& result, const QString& folder, const QString& name);

// WriteResultPicture with its ResultEnd: the new entry is selected when it is
// in the shown folder.
void SaveResultPicture(MainWindowDoor& form, const TBitmap& result, const QString& folder, const QString& name);

// Focuses and selects the entry of that name.
void FocusEntryNamed(ShownFolderDoor& folder, const QString& name);

// Enters a video clip just written (a drive path), when the file is there: in
// the shown folder it replaces an entry of its name, is entered as the only
// selection, sorted in, focused and previewed; in another folder it goes into
// that folder's cache with the video picture. True when it went into another
// folder's cache.
bool EnterWrittenClip(ShownFolderDoor& folder, PictureSavingDoor& saving, const QString& path);
