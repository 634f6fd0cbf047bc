#pragma once
// One format's reader on its own, without detection, then a conversion of the
// result to A8R8G8B8.
#include "FuzzSupport.h"

#include "formats/imaging/ImagingFormats.h"
#include "formats/imaging/ImagingRegistry.h"
#include "platform/core/Streams.h"

#include <QByteArray>

// Formats whose headers sit elsewhere rely on the fuzz build's lowered pixel cap.
template <class Format>
int LoadOneFormat(const uint8_t* data, size_t size)
{
    TMemoryStream stream(QByteArray(reinterpret_cast<const char*>(data), qsizetype(size)));
    TDynImageDataArray images;
    try {
        Format* format = FormatRegistryFindByClass<Format>();
        if (format->LoadImagesFromStream(stream, images, true))
            for (TImageData& image : images)
                ImageConvert(image, ifA8R8G8B8);
    } catch (const Exception&) {}
    return 0;
}

template <class Format>
int FuzzOneFormat(const uint8_t* data, size_t size)
{
    if (DeclaresHugeImage(data, size))
        return 0;
    return LoadOneFormat<Format>(data, size);
}

// One format's reader on its own (its own bounds guard the sizes), then each
// image it gave written back through the writers named by their extensions.
inline int FuzzReadAndWrite(TImageFileFormat* format, const uint8_t* data, size_t size,
                            std::initializer_list<const char*> writers)
{
    TMemoryStream stream(QByteArray(reinterpret_cast<const char*>(data), qsizetype(size)));
    TDynImageDataArray images;
    try {
        if (format->LoadImagesFromStream(stream, images, false))
            for (const char* extension : writers) {
                TMemoryStream out;
                FormatRegistryFindByExt(QString::fromLatin1(extension))->SaveImagesToStream(out, images, false);
            }
    } catch (const Exception&) {}
    return 0;
}
