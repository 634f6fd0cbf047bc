#pragma once
// The road of the commands that edit the focused picture only (crop board, red
// eye, little painter): the picture comes from the preview pane, the command's
// dialog leaves its result there, and the road writes it over the focused file
// (result 1) or as a copy under a free name into a chosen folder (result 10).

#include "platform/graphics/Bitmap.h"

#include <QString>
#include <functional>

class CommandProgressDoor;
class MainWindowDoor;
class PreviewDoor;
class ShownFolderDoor;
class WorkDisplayDoor;

// What a command brings to the road.
struct SingleImageCommand {
    // The code of the copy's name ("_CR").
    QString Code;
    // The wording of the video refusal.
    QString VideoRefusal;
    // A focused video is refused only when it is also selected (else always).
    bool RefuseSelectedVideoOnly = false;
    // Sets up the dialog, shows it modally and returns its result; on 1 and 10
    // the dialog has put the edited picture into the preview pane.
    std::function<int()> ShowDialog;
    // The command runs whenever a folder is shown: on an empty list (its
    // dialog makes a picture of its own) and an empty preview too.
    bool RunsWithoutPicture = false;
    // The name the copy is made from; none: the focused entry's.
    std::function<QString()> SourceName;
    // The viewer that follows the work while it shows (none: no viewer).
    CommandProgressDoor* Viewer = nullptr;
};

// Shown when the preview pane holds no picture to work on.
extern const QString NoPictureRefusal;

// Runs the command on the main window's focused entry.
void RunSingleImageCommand(MainWindowDoor& form, const SingleImageCommand& command);

// Whether the command may start: the list has entries, the focused one is not
// a refused video, the thumbnails are not being built and the preview holds a
// picture. A refusal shows its message; an empty list shows none.
bool SingleImageMayStart(ShownFolderDoor& form, const PreviewDoor& preview, const QString& videoRefusal,
                         bool selectedVideoOnly);

// A 24-bit copy of the preview pane's picture at its full size (empty when the
// pane holds none).
TBitmap PreviewSource(const PreviewDoor& form);

// The copy's name in folder (ending in a backslash): base + code + extension,
// and while anything of that name exists base + code + n + extension, n = 1, 2 ...
QString SingleCopyName(const QString& folder, const QString& name, const QString& code);

// Asks for a folder, starting at the shown one, with the folder trees held
// still meanwhile; false when the dialog is cancelled. The folder chosen ends
// in a backslash.
bool ChooseTargetFolder(ShownFolderDoor& form, QString& folder);

// Shows the window's processing box while it lives, and hides it however the
// work ends.
class ProcessingBox {
public:
    ProcessingBox(WorkDisplayDoor& work, const QString& text);
    ~ProcessingBox();
    ProcessingBox(const ProcessingBox&) = delete;
    ProcessingBox& operator=(const ProcessingBox&) = delete;

private:
    WorkDisplayDoor& work_;
};
