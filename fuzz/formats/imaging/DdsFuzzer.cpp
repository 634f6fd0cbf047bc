// The DDS reader, every sub-image, and its writer.
#include "FormatFuzzer.h"

#include "formats/imaging/ImagingDds.h"

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    RegisterImagingForFuzzing();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    return FuzzReadAndWrite(FormatRegistryFindByClass<TDDSFileFormat>(), data, size, {"dds"});
}
