#pragma once
// How the commands write their pictures and enter them into the catalogues
// the main window keeps.

#include <QString>

class TBitmap;
class TGraphic;
struct CameraData;

class PictureSavingDoor {
public:
    virtual ~PictureSavingDoor() = default;

    // Writes the picture by its file's extension with the preferences' settings
    // and lets messages run once; camera: the data a JPEG target carries.
    virtual void SaveBitmapByExtension(TGraphic& graphic, const QString& fileName, const CameraData* camera = nullptr)
        = 0;
    // Enters a picture just written into folder: into the shown catalogue (its
    // cell made from picture where the file shows it as given), or into that
    // folder's cache (picture is then shrunk to the thumbnail in place).
    virtual void EnterWrittenPicture(const QString& folder, const QString& fileName, TBitmap& picture) = 0;
    // The picture standing for a video in its cell.
    virtual void GetVideoPicture(TBitmap& picture) = 0;
};
