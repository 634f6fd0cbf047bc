// The PCX reader.
#include "FormatFuzzer.h"

#include "formats/imaging/ImagingPcx.h"

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    RegisterImagingForFuzzing();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // The empty writer list means that loaded images are dropped without being saved in any
    // format.
    return FuzzReadAndWrite(FormatRegistryFindByClass<TPCXFileFormat>(), data, size, {});
}
