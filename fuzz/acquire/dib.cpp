// A device-independent bitmap handed over by a source, unpacked into the container.
#include "acquire/TwainSession.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    TIEBitmap bitmap;
    CopyDIBToBitmap(data, size, bitmap);
    return 0;
}
