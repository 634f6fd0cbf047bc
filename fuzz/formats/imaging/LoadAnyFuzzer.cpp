// Detection by content, loading and conversion to a platform bitmap: the road
// of every ".bmp" and ".tga" picture the catalogue shows.
#include "FuzzSupport.h"

#include "formats/imaging/ImagingComponents.h"
#include "platform/core/Streams.h"

#include <QByteArray>

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    RegisterImagingForFuzzing();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (DeclaresHugeImage(data, size))
        return 0;
    TMemoryStream stream(QByteArray(reinterpret_cast<const char*>(data), qsizetype(size)));
    TImagingGraphic graphic;
    try {
        graphic.LoadFromStream(stream);
    } catch (const Exception&) {}
    return 0;
}
