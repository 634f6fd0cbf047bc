#pragma once
// The camera data of a JPEG photo (its EXIF block and its IPTC block) taken
// from the file an edit starts from and carried into the JPEG the edit writes,
// so the camera, the date taken and the place stay with the photo.

#include <QByteArray>
#include <QString>

struct CameraData {
    QByteArray Exif;  // the APP1 block's bytes after its length: "Exif\0\0" and the TIFF data
    QByteArray Iptc;  // the APP13 block's bytes after its length: "Photoshop 3.0\0" and its resources
    bool Empty() const { return Exif.isEmpty() && Iptc.isEmpty(); }
};

// The first EXIF and IPTC blocks in front of the picture data of a JPEG file
// (a drive path; a JPEG by its content). Empty for any other file and for a
// file that cannot be read; never raises.
CameraData ReadCameraData(const QString& fileName);

// The orientation (1 to 8, platform/graphics/Orientation.h) a JPEG photo is
// shown in, from its EXIF block (as CameraData::Exif holds it) and the size
// its frame header stores: the block's orientation tag when it holds one of
// the eight values, else 1. A tag that swaps the sides counts as 1 too where
// the block's camera pixel sizes are the stored picture's swapped: a program
// turned the pixels and kept the tag, so the picture already stands as meant.
int ExifOrientation(const QByteArray& exif, int storedWidth, int storedHeight);
// The same for a JPEG file (a drive path; a JPEG by its content): 1 for any
// other file and for a file that cannot be read. Never raises.
int ReadExifOrientation(const QString& fileName);

// The EXIF block as it belongs to a picture of width x height written upright:
// the pixel sizes set to these, the orientation set to 1, the embedded
// thumbnail dropped (its bytes cleared, and cut off where they end the block).
// Empty when the block's directories do not lie within it.
QByteArray ExifForWrittenPicture(const QByteArray& exif, int width, int height);

// The camera data as the blocks of a JPEG file of a picture of width x
// height (markers and lengths included), the EXIF block made to fit it.
QByteArray CameraBlocks(const CameraData& camera, int width, int height);
// Where the blocks go in JPEG file bytes: after SOI and a leading JFIF block;
// -1 when the bytes do not start as a JPEG file.
qsizetype CameraBlocksPlace(const char* jpeg, qsizetype size);
