#pragma once
// The names of the archive's category and album folders, as the quick save
// and the quick-save manager accept them.

#include <QString>

// Whether a caption names exactly one folder inside its parent: not empty,
// not "." or "..", and without "\", "/" or a null character, so that a path
// made from it cannot leave the archive.
bool IsOneFolderName(const QString& caption);

// Whether a new album caption can be both an album folder's name and a key
// of the settings file that reads back as the same caption: one folder name
// that holds no "=" and no line break, does not start with "[" or ";", does
// not begin or end with a blank (so is not only blanks) and is not wrapped in
// a pair of the same quotes. Other characters legal in file names ("?",
// "&", "*") pass.
bool IsAlbumCaption(const QString& caption);
