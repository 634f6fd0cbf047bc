#include "FormatFuzzer.h"

#include "formats/imaging/ImagingGif.h"

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    RegisterImagingForFuzzing();
    return 0;
}

// The reader with the frames composed and as stored; the stored frames are
// written back as GIF.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    TGIFFileFormat* gif = FormatRegistryFindByClass<TGIFFileFormat>();
    gif->FLoadAnimated = 1;
    FuzzReadAndWrite(gif, data, size, {});
    gif->FLoadAnimated = 0;
    FuzzReadAndWrite(gif, data, size, {"gif"});
    gif->FLoadAnimated = 1;
    return 0;
}
