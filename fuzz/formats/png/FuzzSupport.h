#pragma once
// Shared by the PNG harnesses: inputs whose header asks for a huge picture are
// skipped, so that the fuzzer spends its time on decoding, not on allocation.

#include "formats/png/PngObject.h"

#include <cstddef>
#include <cstdint>

inline bool PictureTooLargeToFuzz(const uint8_t* data, size_t size)
{
    if (size < 24)
        return false;
    auto be32
        = [&](size_t at) { return uint64_t(data[at]) << 24 | data[at + 1] << 16 | data[at + 2] << 8 | data[at + 3]; };
    return be32(16) * be32(20) > (1u << 22);
}

// Loads the input into png; false when it is skipped or raises an error (png
// then holds what was read before the error).
inline bool LoadFuzzInput(TPNGObject& png, const uint8_t* data, size_t size)
{
    if (PictureTooLargeToFuzz(data, size))
        return false;
    try {
        TMemoryStream stream(QByteArray(reinterpret_cast<const char*>(data), int(size)));
        png.LoadFromStream(stream);
        return true;
    } catch (const Exception&) {
        return false;
    }
}
