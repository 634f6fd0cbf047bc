#include "FormatFuzzer.h"

#include "formats/imaging/ImagingNetworkGraphics.h"

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    RegisterImagingForFuzzing();
    return 0;
}

// PNG (animated frames composed), MNG and JNG readers, each image written back
// as PNG and as JNG.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzReadAndWrite(FormatRegistryFindByClass<TPNGFileFormat>(), data, size, {"png", "jng"});
    FuzzReadAndWrite(FormatRegistryFindByClass<TMNGFileFormat>(), data, size, {"mng"});
    FuzzReadAndWrite(FormatRegistryFindByClass<TJNGFileFormat>(), data, size, {});
    return 0;
}
