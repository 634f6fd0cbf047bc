#pragma once
// Shared pieces of the GIF unit: its error class with the fixed message texts,
// logical palettes, the rounding multiply-divide, and the small stream helpers
// that every reader of the unit uses.

#include "platform/classes/Texts.h"  // MulDiv
#include "platform/core/Streams.h"
#include "platform/core/SysUtils.h"

#include <QString>
#include <cstdint>
#include <memory>
#include <vector>

// Every error the GIF unit raises.
class GIFException : public EInvalidGraphic {
public:
    using EInvalidGraphic::EInvalidGraphic;
};

// The unit's message texts.
namespace GifText {
inline const char* const PrematureEnd = "Premature end of data";
inline const char* const InvalidSignature = "Invalid GIF signature";
inline const char* const UnknownBlock = "Unknown GIF block type";
inline const char* const InvalidIntroducer = "Invalid extension introducer";
inline const char* const UnknownExtension = "Unknown extension type";
inline const char* const ExtensionMismatch = "Internal error: Extension Instance does not match Extension Label";
inline const char* const AppBlockSize = "Unsupported Application Extension block size";
inline const char* const InvalidData = "Invalid GIF data";
inline const char* const CircularTable = "Circular decoder table entry";
inline const char* const BitUnderrun = "Decoder bit buffer under-run";
inline const char* const ExceedsScreen = "Image exceeds Logical Screen size";
inline const char* const InvalidTrailer = "Invalid Image trailer";
inline const char* const TableOverflow = "Color table overflow";
inline const char* const InvalidColorIndex = "Invalid color index";
inline const char* const TableEmpty = "Color table is empty";
inline const char* const ImageEmpty = "Image is empty";
inline const char* const InvalidPixel = "Invalid pixel coordinates";
inline const char* const WidthTooSmall = "Image width too small for contained frames";
inline const char* const HeightTooSmall = "Image height too small for contained frames";
inline const char* const UnsupportedPixelFormat = "Unsupported PixelFormat";
inline const char* const InvalidDimensions = "Invalid image dimensions";
inline const char* const NoDIB = "Image has no DIB";
inline const char* const ScanLineRange = "Scan line index out of range";
inline const char* const DibMemory = "Failed to allocate memory for GIF DIB";
inline const char* const NoColorTable = "No global or local color table defined";
inline const char* const UnsupportedReduction = "Unsupported color reduction method";
inline const char* const UnsupportedDither = "Unsupported dithering method";
inline const char* const UnsupportedColorCount = "Unsupported number of palette colors";
inline const char* const EmptyPalette = "Palette has no entries";
}  // namespace GifText

[[noreturn]] void RaiseGifError(const char* message);

// A logical palette: up to 256 entries of red, green, blue and a flag byte.
// Palettes are shared read-only; the last holder releases one.
struct TPaletteEntry {
    uint8_t peRed = 0, peGreen = 0, peBlue = 0, peFlags = 0;
    bool operator==(const TPaletteEntry&) const = default;
};
using TLogPalette = std::vector<TPaletteEntry>;
using HPALETTE = std::shared_ptr<const TLogPalette>;

constexpr uint8_t PC_NOCOLLAPSE = 4;

HPALETTE MakePalette(TLogPalette entries);
// Entry count of a palette; 0 for none.
int PaletteEntryCount(const HPALETTE& palette);

// Bytes of a row of pixels at the given bits per pixel, padded to alignment bits.
int AlignedRowBytes(int pixels, int bitsPerPixel, int alignmentBits);
// 0 for 0 colours, otherwise the smallest n >= 1 with 2^n >= count.
int BitsForColors(int count);

// Reads count bytes or raises GIFException "Premature end of data".
void ReadExact(TStream& stream, void* buffer, int64_t count);
// One byte; false at the end of the stream.
bool ReadByte(TStream& stream, uint8_t& value);
// Moves forward by up to count bytes, never past the end.
void SkipBytes(TStream& stream, int64_t count);
// Skips data sub-blocks up to and including the zero-size one, or to the end.
void SkipSubBlocks(TStream& stream);
