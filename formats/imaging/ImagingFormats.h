#pragma once
// The image record's operations and the table of the 33 data formats: create,
// test, free, copy and convert images, per-pixel access, palettes, half floats
// and the row helpers of the format readers.

#include "formats/imaging/ImagingTypes.h"

#include <QString>
#include <cstdlib>
#include <memory>

// Gray weights (single precision).
constexpr float GrayConvR = 0.299f, GrayConvG = 0.587f, GrayConvB = 0.114f;
constexpr DataFormat DefaultDataFormat = ifA8R8G8B8;

// Image lifecycle.
bool ImageAllocate(int32_t width, int32_t height, DataFormat format, TImageData& image);
bool ImageIsValid(const TImageData& image);
// Frees the image's bits and palette and leaves the record empty.
void ImageRelease(TImageData& image);
bool ImageArrayIsValid(TImageSpan images);
bool ImageClone(const TImageData& source, TImageData& dest);
bool ImageConvert(TImageData& image, DataFormat format);

// Asks the system to back a large fresh block with large pages, so that the
// first write to a big picture does not fault in every 4 KiB page on its own.
void AdviseLargePages(void* block, int64_t size);
// A zeroed block of size bytes; raises EOutOfResources when the memory is
// not there.
template <class T>
ImageBlock<T> ZeroBlock(int64_t size)
{
    ImageBlock<T> block(static_cast<T*>(std::calloc(size_t(size), 1)));
    if (!block)
        throw EOutOfResources(QStringLiteral("Out of memory for %1 bytes of image data.").arg(size));
    AdviseLargePages(block.get(), size);
    return block;
}

// Information.
bool DataFormatIsValid(int32_t format);
const FormatInfo* FindFormatInfo(int32_t format);  // nullptr without an entry
bool DataFormatInfo(int32_t format, FormatInfo& info);
QString DataFormatName(int32_t format);
QString ImageDescribe(const TImageData& image);

// Pixel access (x, y inside the image).
Color32 ImageGetPixel32(const TImageData& image, int32_t x, int32_t y);
void ImageSetPixel32(TImageData& image, int32_t x, int32_t y, Color32 color);
ColorFP ImageGetPixelFP(const TImageData& image, int32_t x, int32_t y);
void ImageSetPixelFP(TImageData& image, int32_t x, int32_t y, const ColorFP& color);
void PixelCopy(const void* source, void* dest, int32_t bytesPerPixel);
bool PixelEquals(const void* a, const void* b, int32_t bytesPerPixel);
// One pixel from a format into another, through its floating-point colour.
void PixelTranslate(const uint8_t* source, uint8_t* dest, DataFormat sourceFormat, DataFormat destFormat,
                    const Color32* sourcePalette, const Color32* destPalette);
ColorFP ColorFPClamp(const ColorFP& color);

// Palettes.
int32_t PaletteFindColor(const Color32* palette, int32_t entries, Color32 color);
void PaletteFillGray(Color32* palette, int32_t entries);
void PaletteFillBitFields(Color32* palette, int32_t entries, int32_t redBits, int32_t greenBits, int32_t blueBits,
                          uint8_t alpha);
void PaletteSwapChannels(Color32* palette, int32_t entries, int32_t channelA, int32_t channelB);

// IEEE 754 half floats.
float HalfToSingle(uint16_t half);
uint16_t SingleToHalf(float value);

// Row routines of the format readers.
void ExpandBitsToBytes(const uint8_t* source, uint8_t* dest, int32_t width, int32_t height, int32_t sourceRowBytes,
                       int32_t bitsPerPixel);
// Copies width * bytesPerPixel bytes of each row, dropping the source's row padding.
void PackRows(const uint8_t* source, uint8_t* dest, int32_t width, int32_t height, int32_t bytesPerPixel,
              int32_t sourceRowBytes);
bool WordsHaveTopBit(int64_t count, const uint8_t* words);
bool DwordsHaveAlpha(int64_t count, const uint8_t* dwords);
