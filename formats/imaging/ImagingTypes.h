#pragma once
// The Imaging library's plain types: the image record, data-format ids, colour
// records, the per-format description and the library's exception.

#include "platform/core/SysUtils.h"

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <span>
#include <utility>
#include <vector>

// Data-format ids. 0 is unknown; 1 (ifDefault) always means ifA8R8G8B8.
enum DataFormat : int32_t {
    ifUnknown = 0,
    ifDefault = 1,
    ifIndex8 = 10,
    ifGray8 = 40,
    ifA8Gray8 = 41,
    ifGray16 = 42,
    ifGray32 = 43,
    ifGray64 = 44,
    ifA16Gray16 = 45,
    ifX5R1G1B1 = 80,
    ifR3G3B2 = 81,
    ifR5G6B5 = 82,
    ifA1R5G5B5 = 83,
    ifA4R4G4B4 = 84,
    ifX1R5G5B5 = 85,
    ifX4R4G4B4 = 86,
    ifR8G8B8 = 87,
    ifA8R8G8B8 = 88,
    ifX8R8G8B8 = 89,
    ifR16G16B16 = 90,
    ifA16R16G16B16 = 91,
    ifB16G16R16 = 92,
    ifA16B16G16R16 = 93,
    ifR32F = 170,
    ifA32R32G32B32F = 171,
    ifA32B32G32R32F = 172,
    ifR16F = 173,
    ifA16R16G16B16F = 174,
    ifA16B16G16R16F = 175,
    ifDXT1 = 220,
    ifDXT3 = 221,
    ifDXT5 = 222,
    ifBTC = 223,
    ifATI1N = 224,
    ifATI2N = 225,
};

constexpr int32_t MaxDataFormatId = 225;

// One 32-bit colour: bytes B, G, R, A in memory, so the value reads 0xAARRGGBB.
union Color32 {
    uint32_t Color;
    struct {
        uint8_t B, G, R, A;
    };
    uint8_t Channels[4];
};
static_assert(sizeof(Color32) == 4);

struct Color64 {
    uint16_t B, G, R, A;
};

struct ColorFP {
    float B, G, R, A;
};

using Palette32 = Color32*;

// A block of image data (bits or palette), taken with calloc and freed when
// its owner goes.
struct FreeImageBlock {
    void operator()(void* block) const { std::free(block); }
};
template <class T>
using ImageBlock = std::unique_ptr<T[], FreeImageBlock>;

// The image: rows from the top, no padding between rows. The record owns its
// bits and palette: they are freed when it goes, and moving it hands them on
// and leaves the record moved from empty.
struct TImageData {
    TImageData() = default;
    TImageData(TImageData&& other) noexcept { *this = std::move(other); }
    TImageData& operator=(TImageData&& other) noexcept
    {
        Width = std::exchange(other.Width, 0);
        Height = std::exchange(other.Height, 0);
        Format = std::exchange(other.Format, ifUnknown);
        Size = std::exchange(other.Size, 0);
        Bits = std::move(other.Bits);
        Palette = std::move(other.Palette);
        return *this;
    }

    int32_t Width = 0;
    int32_t Height = 0;
    DataFormat Format = ifUnknown;
    int32_t Size = 0;
    ImageBlock<uint8_t> Bits;
    ImageBlock<Color32> Palette;
};

// A list of images that owns them: each image is released when the list is
// cleared or goes. Writers take a span, so that they read images that other
// owners keep.
class TDynImageDataArray {
public:
    size_t size() const { return items_.size(); }
    bool empty() const { return items_.empty(); }
    TImageData& operator[](size_t index) { return items_[index]; }
    const TImageData& operator[](size_t index) const { return items_[index]; }
    auto begin() { return items_.begin(); }
    auto end() { return items_.end(); }
    TImageData* data() { return items_.data(); }

    // A new empty image at the end, or the images up to count (new ones empty).
    TImageData& emplace_back() { return items_.emplace_back(); }
    void resize(size_t count) { items_.resize(count); }
    // Takes over image: the list releases it from now on.
    void push_back(TImageData&& image) { items_.push_back(std::move(image)); }
    // Hands one image over to the caller and drops it from the list.
    TImageData Take(size_t index);
    // Releases every image.
    void clear() { items_.clear(); }

private:
    std::vector<TImageData> items_;
};

using TImageSpan = std::span<const TImageData>;

// Channel layout of the packed-pixel (bit-field) formats.
struct BitFieldLayout {
    uint8_t ABitCount, RBitCount, GBitCount, BBitCount;
    uint32_t AMask, RMask, GMask, BMask;
    uint8_t AShift, RShift, GShift, BShift;
    uint8_t ARecDiv, RRecDiv, GRecDiv, BRecDiv;
};

struct FormatInfo;

using TFormatGetPixelsSizeFunc = int64_t (*)(DataFormat format, int32_t width, int32_t height);
using TFormatCheckDimensionsProc = void (*)(DataFormat format, int32_t& width, int32_t& height);
using TGetPixel32Func = Color32 (*)(const uint8_t* pixel, const FormatInfo* info, const Color32* palette);
using TGetPixelFPFunc = ColorFP (*)(const uint8_t* pixel, const FormatInfo* info, const Color32* palette);
using TSetPixel32Proc = void (*)(uint8_t* pixel, const FormatInfo* info, const Color32* palette, Color32 color);
using TSetPixelFPProc = void (*)(uint8_t* pixel, const FormatInfo* info, const Color32* palette, const ColorFP& color);

// The constant description of one data format.
struct FormatInfo {
    DataFormat Format;
    char Name[16];
    int32_t BytesPerPixel;
    int32_t ChannelCount;
    int32_t PaletteEntries;
    bool HasGrayChannel;
    bool HasAlphaChannel;
    bool IsFloatingPoint;
    bool UsePixelFormat;  // bit-field format
    bool IsRBSwapped;
    DataFormat RBSwapFormat;
    bool IsIndexed;
    bool IsSpecial;  // block-compressed
    const BitFieldLayout* PixelFormat;
    TFormatGetPixelsSizeFunc GetPixelsSize;
    TFormatCheckDimensionsProc CheckDimensions;
    TGetPixel32Func GetPixel32;
    TGetPixelFPFunc GetPixelFP;
    TSetPixel32Proc SetPixel32;
    TSetPixelFPProc SetPixelFP;
    DataFormat SpecialNearestFormat;  // decompressed format of a block-compressed one
};

// The library's error; messages read outer first, inner last.
class EImagingError : public Exception {
    using Exception::Exception;
};

// Raises EImagingError with message (already formatted). When called while an
// exception is being handled, its message is appended after
// " Exception Message: ", so nested failures read outer message first.
[[noreturn]] void RaiseImagingError(const QString& message);

// A pointer as the messages show it: 16 upper-case hex digits.
QString PointerText(const void* pointer);

// Raises EImagingError for a broken precondition (the library never aborts).
void ImagingCheck(bool condition, const char* what);
