#pragma once
// A 6000 x 4000 baseline JPEG with the detail of a photograph, written once
// under the catalogue benchmarks' folder (its path), and libjpeg's reduced
// decode that the benchmarks measure beside their own.

#include <QByteArray>
#include <QString>
#include <vector>

QString CameraJpeg();

// libjpeg-turbo's own decode of a file (a native path) at 1/denominator of its
// size, as `djpeg -scale 1/denominator` makes it, row by row into row.
void LibjpegDecodeScaled(const QByteArray& native, int denominator, std::vector<unsigned char>& row);
