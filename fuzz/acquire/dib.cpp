// A device-independent bitmap handed over by a source, unpacked into the
// container; YUV frames decoded from the bytes after the header, as the native
// transfer hands them over.
#include "acquire/twain/TwainSession.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    TIEBitmap bitmap;
    CopyDIBToBitmap(data, size, bitmap);
    if (IsYuvFrame(data, size))
        CopyDIBToBitmap(data, size, bitmap, data + 40, size - 40);
    return 0;
}
