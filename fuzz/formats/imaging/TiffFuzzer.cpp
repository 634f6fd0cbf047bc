// The TIFF reader over libtiff: every directory of the file, then each image
// converted to A8R8G8B8.
#include "FuzzSupport.h"

#include "formats/imaging/ImagingFormats.h"
#include "formats/imaging/ImagingTiff.h"
#include "platform/core/Streams.h"

#include <QByteArray>

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    RegisterImagingForFuzzing();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    TMemoryStream stream(QByteArray(reinterpret_cast<const char*>(data), qsizetype(size)));
    TDynImageDataArray images;
    try {
        auto* format = FormatRegistryFindByClass<TTiffFileFormat>();
        if (format->LoadImagesFromStream(stream, images, false))
            for (TImageData& image : images)
                ImageConvert(image, ifA8R8G8B8);
    } catch (const Exception&) {}
    return 0;
}
