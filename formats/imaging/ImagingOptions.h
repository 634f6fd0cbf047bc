#pragma once
// The library's own numbered options (registered by the format registry).

#include <cstdint>

enum : int32_t {
    ImagingColorReductionMask = 128,
    ImagingLoadOverrideFormat = 129,
    ImagingSaveOverrideFormat = 130,
    ImagingMipMapFilter = 131,
};

// Current values of the options above.
extern int32_t ColorReductionMask;
extern int32_t LoadOverrideFormat;
extern int32_t SaveOverrideFormat;
extern int32_t MipMapFilter;
