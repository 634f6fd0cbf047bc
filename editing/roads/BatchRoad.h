#pragma once
// The road every batch command of the main window follows: refuse a focused
// video, show the command's dialog, then overwrite the selected pictures or
// write numbered copies into a chosen folder, one file at a time with Break
// read after each, and give the window back as it was before, whatever ends
// the batch.

#include "editing/batch/BatchFrames.h"
#include "main/newpicture/ResultRoad.h"

#include <QString>
#include <functional>

class CommandProgressDoor;
class TBitmap;
class TGraphic;
class MainWindowDoor;

// The three wordings of the video refusal.
extern const QString VideoFilesRefusal;      // the batch commands and most others
extern const QString VideoFileRefusal;       // set wallpaper
extern const QString VideoFileRefusalShort;  // red-eye reduction

// What a command brings to the road.
struct BatchCommand {
    // The code of the copy names ("_FV").
    QString Code;
    // Sets up the dialog, shows it modally and returns its result.
    std::function<int()> ShowDialog;
    // Changes the working copy in place (it may change its size); none: the
    // picture is written as it was loaded.
    std::function<void(TBitmap&)> Process;
    // How Process moves a picture's pixels, so that the frames of an animated
    // GIF follow it; Whole: a picture of several frames is left as it was and
    // named.
    FrameGeometry Frames = FrameGeometry::Whole;
    // Save To takes the work list from its first element (highest index first).
    bool SaveToFromFirst = false;
    // The focused entry being a video stops the command before its dialog.
    bool RefuseFocusedVideo = true;
    // Selected videos are selected again at the end.
    bool ReselectVideos = true;
    // The processing panel's gauge is shown.
    bool ShowsPictureGauge = true;
    // Save To's name of the copy of a file in a folder (which ends in a
    // backslash); counter is the batch's copy counter. None: the base name,
    // the code, the counter and the extension, the counter raised while a file
    // of that name exists.
    std::function<QString(const QString& name, const QString& folder, int& counter)> CopyName;
    // The viewer that follows the work while it shows (none: no viewer).
    CommandProgressDoor* Viewer = nullptr;
};

// Whether the file is a video clip (an .avi file, in any case).
bool IsVideo(const QString& name);

// A 24-bit bitmap copy of a picture at its full size.
TBitmap Bitmap24Of(const TGraphic& picture);

// Runs a command on the selected entries of the main window's catalogue.
void RunBatchCommand(MainWindowDoor& form, const BatchCommand& command);
