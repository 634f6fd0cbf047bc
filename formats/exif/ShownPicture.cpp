/*
 * Loads a picture file and applies its EXIF orientation: a JPEG graphic is only given the tag,
 * while another kind is copied to a bitmap whose turned version replaces it.
 */
#include "formats/exif/ShownPicture.h"

#include "formats/exif/CameraData.h"
#include "platform/graphics/Bitmap.h"
#include "platform/graphics/Jpeg.h"
#include "platform/graphics/Orientation.h"
#include "platform/graphics/Picture.h"

#include <memory>

void LoadShownPicture(TPicture& picture, const QString& fileName)
{
    picture.LoadFromFile(fileName);
    TGraphic* graphic = picture.Graphic();
    if (!graphic)
        return;
    const int tag = ReadExifOrientation(fileName);
    // Nothing to turn, so the loaded graphic stays untouched.
    if (tag == OrientationNormal)
        return;
    if (auto* jpeg = dynamic_cast<TJPEGImage*>(graphic)) {
        jpeg->SetOrientation(tag);
        return;
    }
    // JPEG data in a file another reader took by its content.
    TBitmap stored;
    stored.Assign(*graphic);
    picture.SetGraphic(std::make_unique<TBitmap>(ApplyExifOrientation(stored, tag)));
}
