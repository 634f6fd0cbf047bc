#pragma once
// Pillow's crop as the oracle of the cut-outs and pieces the editing commands
// write, and our file read in the same form.

#include "tests/support/Tools.h"

#include <QImage>
#include <QRect>
#include <QString>

// Pillow's crop of a native picture file to box (left, top, right, bottom).
RgbImage PillowCrop(const QString& nativePath, const QRect& box);
// A picture as RGB pixels, as Pillow gives them.
RgbImage AsRgb(const QImage& image);

inline bool operator==(const RgbImage& a, const RgbImage& b)
{
    return a.width == b.width && a.height == b.height && a.pixels == b.pixels;
}
