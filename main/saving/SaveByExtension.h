#pragma once
// Writes a picture to a file in the format named by the file's extension (any
// case): ".bmp", ".jpg"/".jpeg", ".png", ".gif", ".tga", ".emf" and ".ico".
// Every file goes through the platform's atomic replace, so a writer failing
// halfway leaves an existing file as it was. Other extensions (".wmf", ".jpe",
// ".tiff", none) write nothing. The picture itself is never changed.

#include <QString>

class TGraphic;

struct CameraData;

// The preferences' saving values, read by the caller at each save, and the
// camera data of the photo the picture was made from.
struct SaveOptions {
    int JpegQuality = 96;       // 0..100, passed on as it stands
    int PngLevel = 7;           // deflate level 0..9
    bool PngKeyColour = false;  // key colour: the bottom-left pixel's
    // A JPEG target carries it, made to fit the picture written; the other
    // formats do not.
    const CameraData* Camera = nullptr;
};

// The side of the icons the program writes (the desktop's standard icon size).
constexpr int IconSize = 32;

// Raises the writer's error (a file that cannot be written, a picture that
// cannot be converted).
void SaveBitmapByExtension(TGraphic& graphic, const QString& fileName, const SaveOptions& options);

// False for the names SaveBitmapByExtension leaves alone (".wmf", none, ...):
// it writes nothing for them.
bool SavesByExtension(const QString& fileName);
