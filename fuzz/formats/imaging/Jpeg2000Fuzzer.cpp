/*
 * Runs the bytes through the JPEG 2000 reader alone, without looking for huge declared sizes
 * first.
 */
#include "FormatFuzzer.h"

#include "formats/imaging/ImagingJpeg2000.h"

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    RegisterImagingForFuzzing();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    return LoadOneFormat<TJpeg2000FileFormat>(data, size);
}
