#include "formats/registration/Registration.h"

#include "formats/gif/GifImage.h"
#include "formats/imaging/ImagingRegistration.h"
#include "formats/png/PngObject.h"
#include "platform/graphics/Jpeg.h"
#include "platform/graphics/OleGraphic.h"
#include "platform/graphics/PngGraphic.h"

void RegisterPictureClasses()
{
    static bool done = false;
    if (done)
        return;
    done = true;
    RegisterImagingUnits();       // the Imaging formats in their detection order
    RegisterImagingComponents();  // TImagingGraphic and its family, by extension
    RegisterJPEGUnit();           // "jpeg", "jpg"
    RegisterPNGGraphicUnit();     // "png" of the skinned controls
    RegisterOleGraphicUnit();     // files with no extension
    RegisterPNGUnit();            // "PNG"
    RegisterGIFUnit();            // "GIF" and the "GIF Image" clipboard format
}
