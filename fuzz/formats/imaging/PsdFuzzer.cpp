/*
 * Loads the input with the PSD reader unless its header declares more than 1048576 pixels.
 */
#include "FormatFuzzer.h"

#include "formats/imaging/ImagingPsd.h"

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    RegisterImagingForFuzzing();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    return FuzzOneFormat<TPSDFileFormat>(data, size);
}
