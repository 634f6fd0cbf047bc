#pragma once
// The files the open dialog offers, and their type icons.

#include <QImage>
#include <QPixmap>
#include <QString>
#include <QStringList>

// The icon index of an openable extension (any case, with its dot): ".avi" 0,
// ".bmp" 2, ".jpg" and ".jpeg" 3, ".png" 4, ".gif" 5, ".ico" 6, ".emf" and
// ".wmf" 7, ".psd" 8, ".tga" 9, ".tif" 10; -1 for any other.
int OpenableIconIndex(const QString& extension);

// The openable entries of a folder (a drive path ending in a backslash),
// folders whose names end in such an extension included, sorted by name
// without regard to case.
QStringList OpenableFiles(const QString& folder);

// The 16 x 16 type icon of an icon index.
QPixmap TypeIcon(int index);
// The 133 x 133 picture that stands for a video file in the preview.
QImage VideoPicture();
