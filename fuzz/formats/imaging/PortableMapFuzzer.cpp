// The portable map reader (every magic) and its writers.
#include "FormatFuzzer.h"

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    RegisterImagingForFuzzing();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // The five classes share the reader; each content test takes its own magics.
    for (const char* extension : {"pbm", "pgm", "ppm", "pam", "pfm"})
        FuzzReadAndWrite(FormatRegistryFindByExt(QString::fromLatin1(extension)), data, size,
                         {"pgm", "ppm", "pam", "pfm"});
    return 0;
}
