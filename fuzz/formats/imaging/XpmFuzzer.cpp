// The XPM reader and writer.
#include "FormatFuzzer.h"

#include "formats/imaging/ImagingXpm.h"

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    // libFuzzer runs this once before the first input, so the class lookup below comes after the
    // registration.
    RegisterImagingForFuzzing();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    return FuzzReadAndWrite(FormatRegistryFindByClass<TXPMFileFormat>(), data, size, {"xpm"});
}
