#pragma once
// Shared set-up of the Imaging harnesses.

#include "formats/imaging/ImagingRegistration.h"

#include <cstddef>
#include <cstdint>

inline void RegisterImagingForFuzzing() { RegisterImagingUnits(); }

// Headers may legitimately ask for pictures up to the platform's pixel cap
// (hundreds of megabytes); the harnesses skip those so that the fuzzer spends
// its time on the decoders instead of on zero-filling memory.
inline bool DeclaresHugeImage(const uint8_t* data, size_t size)
{
    constexpr int64_t kLimit = int64_t(1) << 20;
    auto le16 = [&](size_t at) { return int64_t(data[at] | (data[at + 1] << 8)); };
    auto le32 = [&](size_t at) { return int64_t(int32_t(uint32_t(le16(at)) | (uint32_t(le16(at + 2)) << 16))); };
    if (size >= 18 && le16(12) * le16(14) > kLimit)  // TGA
        return true;
    if (size >= 26 && data[0] == 'B' && data[1] == 'M') {
        const int64_t w = le32(18), h = le32(22);
        if ((w < 0 ? -w : w) * (h < 0 ? -h : h) > kLimit || le16(18) * le16(20) > kLimit)
            return true;
    }
    if (size >= 26 && data[0] == '8' && data[1] == 'B' && data[2] == 'P' && data[3] == 'S') {
        auto be32 = [&](size_t at) {
            return int64_t(uint32_t(data[at]) << 24 | uint32_t(data[at + 1]) << 16 | uint32_t(data[at + 2]) << 8
                           | data[at + 3]);
        };
        const int64_t h = be32(14), w = be32(18);
        if (h > kLimit || w > kLimit || w * h > kLimit)
            return true;
    }
    return false;
}
