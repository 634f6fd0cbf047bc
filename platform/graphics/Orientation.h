#pragma once
// The eight orientations a camera records for its picture (the TIFF and EXIF
// orientation field, 1 to 8): how the picture stored row by row becomes the
// picture the camera meant, turned, mirrored or both.

class TBitmap;

// The stored picture is the meant one.
constexpr int OrientationNormal = 1;

// True for the field's eight values.
bool IsExifOrientation(int tag);
// True where the meant picture has the stored one's width as its height
// (5 to 8).
bool OrientationSwapsSides(int tag);

// The stored picture as the tag says the camera meant it: 2 mirrored left to
// right, 3 turned half round, 4 mirrored top to bottom, 5 mirrored along its
// main diagonal, 6 turned a quarter clockwise, 7 mirrored along its other
// diagonal, 8 turned a quarter counter-clockwise. Any other tag gives the
// picture unchanged. Pictures of 8, 15, 16, 24 and 32 bits keep their format (and
// palette), those of 1 and 4 bits become 24-bit.
TBitmap ApplyExifOrientation(const TBitmap& picture, int tag);
