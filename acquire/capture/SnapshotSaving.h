#pragma once
// The saving of the frames the snapshot commands collected (the frames
// grabber and the capture as images): each frame as a numbered picture file,
// or all of them on one screen-list sheet of captioned thumbnails, written
// into a chosen folder and entered in the catalogue. Also the sizes both
// dialogs fit a picture into their 320 x 240 panes by.

#include "main/shared/Snapshots.h"

#include <QSize>
#include <QString>
#include <functional>

class MainWindowDoor;

// A w x h picture fitted into 320 x 240: 320 wide when it is landscape, else
// 240 high, never more than 240 high (halves rounded to even). keepSmall
// leaves a picture that fits already at its size.
QSize FitInto320x240(int width, int height, bool keepSmall);

// The screen-list sheet of the frames: five 180 x 180 cells a row, black,
// each frame's thumbnail (its longer side at most 160) framed and centred in
// the upper 160 x 160 of its cell, its caption below in white. shown is
// called with each frame's index as it is drawn.
TBitmap ScreenListSheet(const SnapshotFrames& frames, const std::function<void(int)>& shown = {});

// The file name of frame i (from 1) of a numbered save: base + "00"/"0"/"" +
// i + extension, or base + "_" + c + "_" + ... while that exists in folder
// (ending in a backslash), c counting on for the whole save.
QString SnapshotFileName(const QString& folder, const QString& base, int i, const QString& extension, int& counter);

// The end of a snapshot command after its dialog closed with result: on "Save
// To..." (10) a folder is chosen and the frames saved there under base and the
// extension of the "File Extensions:" index, as one sheet when screenList; on
// any result the frames are freed and clearPicture clears the dialog's
// picture. A write that fails ends the save with its text, shown once; the
// files written before it stay entered and sorted in the catalogue.
void SaveSnapshots(MainWindowDoor& form, int result, const QString& base, int extensionIndex, bool screenList,
                   const std::function<void()>& clearPicture);

// Whether another frame of this size can be kept beside those held, within
// half of the machine's memory; false also at MaxSnapshots frames.
bool RoomForSnapshot(const SnapshotFrames& frames, int width, int height);
