/*
 * Translates between a flat list of images and a DirectDraw Surface: a 128-byte little-endian
 * header, then pixel data with no offsets or separators. On loading, DdsHeader::Parse pulls out
 * the fields, DdsFormatOf picks a data format from them, and the level, face and slice counts fix
 * how many images follow. SubImageSize gives the size for a list position to both the reader and
 * the writer, so the two must keep the same order. The FLoaded fields report what was read; the
 * FSave fields, brought into range by ValidateOptions, steer the writer.
 */
#include "formats/imaging/ImagingDds.h"

#include "formats/imaging/ImagingFormats.h"
#include "formats/imaging/ImagingOperations.h"
#include "formats/imaging/ImagingStreamUtils.h"
#include "formats/imaging/ImagingUtility.h"
#include "platform/core/Limits.h"

#include "platform/core/ByteReader.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <vector>

namespace {

// Includes the four magic bytes, so the offsets used by Parse and by the writer count from the
// magic.
constexpr int32_t kDdsHeaderSize = 128;

// Surface description flags.
constexpr uint32_t kFlagCaps = 0x1, kFlagHeight = 0x2, kFlagWidth = 0x4, kFlagPitch = 0x8, kFlagPixelFormat = 0x1000,
                   kFlagMipMapCount = 0x20000, kFlagLinearSize = 0x80000, kFlagDepth = 0x800000;
// Pixel format flags.
constexpr uint32_t kPfAlphaPixels = 0x1, kPfFourCC = 0x4, kPfRGB = 0x40, kPfLuminance = 0x20000,
                   kPfBumpLuminance = 0x40000, kPfBumpDuDv = 0x80000;
// Caps.
constexpr uint32_t kCapsComplex = 0x8, kCapsTexture = 0x1000, kCapsMipMap = 0x400000;
// The six face bits run from 0x400 to 0x8000 and together make 0xFC00, so a face's bit is
// kCaps2FirstFace shifted by its number.
constexpr uint32_t kCaps2CubeMap = 0x200, kCaps2FirstFace = 0x400, kCaps2AllFaces = 0xFC00, kCaps2Volume = 0x200000;

// The first character lands in the lowest byte, matching a little-endian read: "DXT1" gives
// 0x31545844. Going through uint8_t keeps a negative char from spreading its sign into the upper
// bytes.
constexpr uint32_t FourCC(const char (&code)[5])
{
    return uint32_t(uint8_t(code[0])) | uint32_t(uint8_t(code[1])) << 8 | uint32_t(uint8_t(code[2])) << 16
        | uint32_t(uint8_t(code[3])) << 24;
}

// Searched by code when reading and by format when writing, so neither a code nor a format may
// occur twice in the table.
struct FourCCFormat {
    uint32_t code;
    DataFormat format;
};
constexpr FourCCFormat kFourCCFormats[] = {
    {36, ifA16B16G16R16},      {111, ifR16F},
    {113, ifA16B16G16R16F},    {114, ifR32F},
    {116, ifA32B32G32R32F},    {FourCC("DXT1"), ifDXT1},
    {FourCC("DXT3"), ifDXT3},  {FourCC("DXT5"), ifDXT5},
    {FourCC("ATI1"), ifATI1N}, {FourCC("ATI2"), ifATI2N},
};

using DdsBytes = ByteReader<EImagingError>;

// Parse fills the struct by position. Moving a field here without moving its offset there would
// mix up values of the same type with no compile error.
struct DdsHeader {
    uint32_t flags, height, width, pitchOrLinearSize, depth, mipMapCount;
    uint32_t pfFlags, fourCC, bitCount, rMask, gMask, bMask, aMask;
    uint32_t caps, caps2;

    static DdsHeader Parse(const uint8_t* p)
    {
        const DdsBytes b(p, kDdsHeaderSize, QStringLiteral("DDS header"));
        return {b.LE32At(8),  b.LE32At(12),  b.LE32At(16),  b.LE32At(20),  b.LE32At(24),
                b.LE32At(28), b.LE32At(80),  b.LE32At(84),  b.LE32At(88),  b.LE32At(92),
                b.LE32At(96), b.LE32At(100), b.LE32At(104), b.LE32At(108), b.LE32At(112)};
    }
};

// Compares the header's masks with a packed layout such as R5G6B5 (0xF800, 0x7E0, 0x1F). The
// format must have a PixelFormat, as the pointer is followed without a test.
bool MasksMatch(const DdsHeader& h, DataFormat format, bool withAlpha)
{
    const BitFieldLayout& pf = *FindFormatInfo(format)->PixelFormat;
    return h.rMask == pf.RMask && h.gMask == pf.GMask && h.bMask == pf.BMask && (!withAlpha || h.aMask == pf.AMask);
}

// The data format of the file's pixel format; swap tells that red and blue
// come exchanged.
DataFormat DdsFormatOf(const DdsHeader& h, bool& swap)
{
    swap = false;
    // A character or numeric code decides alone: bit count and masks are not consulted, and an
    // unlisted code gives ifUnknown.
    if (h.pfFlags & kPfFourCC) {
        for (const FourCCFormat& f : kFourCCFormats)
            if (f.code == h.fourCC)
                return f.format;
        return ifUnknown;
    }
    if (h.pfFlags & kPfRGB) {
        if (h.pfFlags & kPfAlphaPixels) {
            // Both layouts take 16 bits, so the masks must tell them apart: red is 0xF00 in
            // ifA4R4G4B4 and 0x7C00 in ifA1R5G5B5. Without a match the last return of this block
            // gives ifUnknown.
            if (h.bitCount == 16)
                for (DataFormat f : {ifA4R4G4B4, ifA1R5G5B5})
                    if (MasksMatch(h, f, true))
                        return f;
            // Blue under mask 0x00FF0000 sits in the third byte, while ifA8R8G8B8 keeps it in the
            // first. The pixels are loaded as they are and ReadImages exchanges the channels
            // afterwards.
            swap = h.bitCount == 32 && h.bMask == 0x00FF0000;
            return h.bitCount == 32 ? ifA8R8G8B8 : ifUnknown;
        }
        switch (h.bitCount) {
        case 8: return ifR3G3B2;
        case 16:
            for (DataFormat f : {ifX4R4G4B4, ifX1R5G5B5, ifR5G6B5})
                if (MasksMatch(h, f, false))
                    return f;
            return ifUnknown;
        case 24: return ifR8G8B8;
        case 32: swap = h.bMask == 0x00FF0000; return ifX8R8G8B8;
        default: return ifUnknown;
        }
    }
    if (h.pfFlags & kPfLuminance) {
        if (h.pfFlags & kPfAlphaPixels)
            return h.bitCount == 16 ? ifA8Gray8 : ifUnknown;
        return h.bitCount == 8 ? ifGray8 : h.bitCount == 16 ? ifGray16 : ifUnknown;
    }
    if (h.pfFlags & kPfBumpLuminance) {
        swap = true;
        return h.bitCount == 32 && h.bMask == 0x00FF0000 ? ifX8R8G8B8 : ifUnknown;
    }
    // These pixels are loaded under an ordinary format of equal size: 16 bits as ifA8Gray8, 32
    // bits as ifA8R8G8B8 if alpha fills the top byte, 64 bits as ifA16B16G16R16.
    if (h.pfFlags & kPfBumpDuDv) {
        swap = h.bitCount == 32;
        if (h.bitCount == 16)
            return ifA8Gray8;
        if (h.bitCount == 32)
            return h.aMask == 0xFF000000 ? ifA8R8G8B8 : ifUnknown;
        return h.bitCount == 64 ? ifA16B16G16R16 : ifUnknown;
    }
    return ifUnknown;
}

struct Extent {
    int32_t width, height;
};

// The size of sub-image index in a file of the given layout: volumes walk
// each level's slices, cube maps repeat their levels per face.
Extent SubImageSize(int32_t index, Extent size, int32_t mipMapCount, int32_t depth, bool volume, bool cubeMap)
{
    // The floor of 1 keeps narrow pictures valid: 8 x 2 goes to 4 x 1, then 2 x 1, then 1 x 1.
    auto halve = [](Extent e) { return Extent{std::max(e.width / 2, 1), std::max(e.height / 2, 1)}; };
    if (mipMapCount <= 1)
        return size;
    if (volume) {
        int32_t level = 0, slices = depth;
        // Slices shrink with the level too. For 8 x 8 pixels and depth 4 the first levels hold 4,
        // 2 and 1 slices, so index 5 passes four slices, becomes 1 on level 1 and gets 4 x 4.
        while (index >= slices && (size.width > 1 || size.height > 1)) {
            index -= slices;
            ++level;
            size = halve(size);
            slices = std::max(depth >> level, 1);
        }
        return size;
    }
    // With 4 levels per face, index 6 is level 2 of the second face.
    const int32_t level = cubeMap ? index % mipMapCount : index;
    for (int32_t l = 0; l < level; ++l)
        size = halve(size);
    return size;
}

// A count beyond the end of the data is cut to what is left, and a count of zero or less moves
// nothing.
void SkipBytes(IOHandle handle, int64_t count)
{
    const int64_t skip = std::min<int64_t>(count, IOBytesLeft(handle));
    if (skip > 0)
        CurrentIO.Seek(handle, int32_t(skip), 1);
}

}  // namespace

TDDSFileFormat::TDDSFileFormat()
{
    // Block, floating-point and wider than 32-bit formats in this list also need an entry in
    // kFourCCFormats. Without one WriteImages would store code 0, which DdsFormatOf answers with
    // ifUnknown.
    SetUpSingleImageFormat(QStringLiteral("DirectDraw Surface"), QStringLiteral("*.dds"),
                           {ifGray8,        ifA8Gray8,  ifGray16,        ifR3G3B2, ifR5G6B5,        ifA1R5G5B5,
                            ifA4R4G4B4,     ifX1R5G5B5, ifX4R4G4B4,      ifR8G8B8, ifA8R8G8B8,      ifX8R8G8B8,
                            ifA16B16G16R16, ifR32F,     ifA32B32G32R32F, ifR16F,   ifA16B16G16R16F, ifDXT1,
                            ifDXT3,         ifDXT5,     ifATI1N,         ifATI2N});
    FIsMultiImage = true;
    RegisterOption(LoadedCubeMapOption, &FLoadedCubeMap);
    RegisterOption(LoadedVolumeOption, &FLoadedVolume);
    RegisterOption(LoadedMipMapCountOption, &FLoadedMipMapCount);
    RegisterOption(LoadedDepthOption, &FLoadedDepth);
    RegisterOption(SaveCubeMapOption, &FSaveCubeMap);
    RegisterOption(SaveVolumeOption, &FSaveVolume);
    RegisterOption(SaveMipMapCountOption, &FSaveMipMapCount);
    RegisterOption(SaveDepthOption, &FSaveDepth);
}

bool TDDSFileFormat::IsOwnContent(IOHandle handle)
{
    uint8_t raw[kDdsHeaderSize];
    if (!handle || !PeekBytes(handle, raw, kDdsHeaderSize))
        return false;
    // The magic alone is not enough: the texture bit must be set as well, which WriteImages does
    // for every file.
    return std::memcmp(raw, "DDS ", 4) == 0 && (DdsHeader::Parse(raw).caps & kCapsTexture) != 0;
}

void TDDSFileFormat::ValidateOptions()
{
    // If both options are set the cube map wins, because the volume is cleared first. The two must
    // not be on together, since FSaveDepth counts faces for one and slices for the other.
    if (FSaveCubeMap)
        FSaveVolume = 0;
    if (FSaveVolume)
        FSaveCubeMap = 0;
    FSaveDepth = std::max(FSaveDepth, 1);
    FSaveMipMapCount = std::max(FSaveMipMapCount, 1);
    // A cube map has six faces at most.
    if (FSaveCubeMap)
        FSaveDepth = std::min(FSaveDepth, 6);
}

bool TDDSFileFormat::ReadImages(IOHandle handle, TDynImageDataArray& images, bool onlyFirstLevel)
{
    // Reset before anything can throw, so a failed load does not leave the values of an earlier
    // file.
    FLoadedMipMapCount = FLoadedDepth = 1;
    FLoadedCubeMap = FLoadedVolume = 0;
    // Zeroed so that fields cut off by a short read are 0. Without pixel format flags DdsFormatOf
    // gives ifUnknown and the load ends in the exception below.
    uint8_t raw[kDdsHeaderSize] = {};
    IORead(handle, raw, kDdsHeaderSize);
    const DdsHeader h = DdsHeader::Parse(raw);
    bool swap = false;
    const DataFormat format = DdsFormatOf(h, swap);
    if (format == ifUnknown)
        throw EImagingError(QStringLiteral("The DDS pixel format (flags 0x%1, code 0x%2, %3 bits) is not supported.")
                                .arg(h.pfFlags, 0, 16)
                                .arg(h.fourCC, 0, 16)
                                .arg(h.bitCount));
    // The header fields are unsigned but Extent holds int32_t, so larger values would turn
    // negative in the cast.
    if (h.width == 0 || h.height == 0 || h.width > 0x7FFFFFFF || h.height > 0x7FFFFFFF)
        throw EImagingError(QStringLiteral("The DDS surface is %1 x %2 pixels.").arg(h.width).arg(h.height));
    CheckPixelCount(h.width, h.height);
    const Extent size{int32_t(h.width), int32_t(h.height)};
    const FormatInfo& info = FormatInfoOf(format);
    const int64_t levelZeroBytes = info.GetPixelsSize(format, size.width, size.height);
    // A file that cannot hold one row (of blocks) of its first image is no picture.
    const int64_t firstRow = info.GetPixelsSize(format, size.width, 1);
    if (IOBytesLeft(handle) < firstRow)
        throw EImagingError(
            QStringLiteral("The DDS file holds %1 bytes of pixel data, less than one row.").arg(IOBytesLeft(handle)));
    CheckDataCanFill(QStringLiteral("DDS"), size.width, size.height, levelZeroBytes, IOBytesLeft(handle),
                     limits::RawExpansion);

    // Mip-map levels and slices as far as the picture's own chain and the data go.
    int32_t mipMapCount = 1;
    // Counts of 0 and 1 both mean a single level. The minimum is taken unsigned, before the cast,
    // so a huge count cannot become negative.
    if (h.mipMapCount >= 2)
        mipMapCount = int32_t(std::min<uint32_t>(h.mipMapCount, uint32_t(MipLevelCount(size.width, size.height))));
    FLoadedMipMapCount = mipMapCount;
    int32_t count = mipMapCount, depth = 1;
    const bool volume = (h.flags & kFlagDepth) && (h.caps2 & kCaps2Volume);
    const bool cubeMap = !volume && (h.caps2 & kCaps2CubeMap);
    if (volume) {
        // Rounds up, so a partly present last slice still counts: 1000 bytes at 400 per slice give
        // 3. This bounds the number of images by the data and not by the header's depth.
        const int64_t slicesPresent = std::max<int64_t>(1, (IOBytesLeft(handle) + levelZeroBytes - 1) / levelZeroBytes);
        depth = int32_t(std::clamp<int64_t>(h.depth, 1, slicesPresent));
        FLoadedVolume = -1;
        FLoadedDepth = depth;
        count = VolumeSliceCount(depth, mipMapCount);
    } else if (cubeMap) {
        // A file may hold fewer than six faces; bits 0x400 and 0x800 alone give 2, and each face
        // brings its own full run of levels.
        const int32_t faces = std::popcount(h.caps2 & kCaps2AllFaces);
        if (faces == 0)
            throw EImagingError(QStringLiteral("The DDS cube map holds no faces."));
        FLoadedCubeMap = -1;
        FLoadedDepth = faces;
        count *= faces;
    }
    if (onlyFirstLevel)
        count = 1;
    // Block-compressed data has no rows to pad: it is always read as one block.
    const bool linear = info.IsSpecial || (h.flags & kFlagLinearSize) || !(h.flags & (kFlagPitch | kFlagLinearSize));

    images.resize(size_t(count));
    // Nothing in the file marks where an image starts, so each pass has to leave the handle just
    // behind its own data, padding included.
    for (int32_t i = 0; i < count; ++i) {
        const Extent e = SubImageSize(i, size, mipMapCount, depth, volume, cubeMap);
        TImageData& image = images[size_t(i)];
        ImageAllocate(e.width, e.height, format, image);
        // The header states a size or pitch for the first image alone; later ones are derived from
        // their own dimensions.
        const bool headerAmount = i == 0 && h.pitchOrLinearSize != 0;
        if (linear) {
            // A stated size larger than the image is read up to image.Size and the rest skipped:
            // 1000 stated for an 800-byte image reads 800 and skips 200.
            const int64_t amount = headerAmount ? int64_t(h.pitchOrLinearSize) : int64_t(image.Size);
            const int32_t got = IORead(handle, image.Bits.get(), int32_t(std::min<int64_t>(amount, image.Size)));
            SkipBytes(handle, amount - got);
            continue;
        }
        const int64_t rowBytes = int64_t(e.width) * info.BytesPerPixel;
        // Without a stated pitch, rows are taken as padded to four bytes: 5 pixels of 3 bytes make
        // 15, padded to 16.
        const int64_t pitch = headerAmount ? int64_t(h.pitchOrLinearSize) : (rowBytes + 3) / 4 * 4;
        if (pitch < rowBytes)
            throw EImagingError(QStringLiteral("The DDS pitch of %1 bytes is shorter than a row of %2 bytes.")
                                    .arg(pitch)
                                    .arg(rowBytes));
        if (pitch == rowBytes) {
            IORead(handle, image.Bits.get(), image.Size);
            continue;
        }
        for (int32_t y = 0; y < e.height; ++y) {
            // A short row ends this image without an error, so a truncated file still yields a
            // picture.
            if (IORead(handle, image.Bits.get() + y * rowBytes, int32_t(rowBytes)) < rowBytes)
                break;
            SkipBytes(handle, pitch - rowBytes);
        }
    }
    // Done after loading because the file's bytes go straight into the image buffers; channels 2
    // and 0 are red and blue.
    if (swap)
        for (TImageData& image : images)
            ImageSwapChannels(image, 2, 0);
    return true;
}

bool TDDSFileFormat::WriteImages(IOHandle handle, TImageSpan images, int32_t)
{
    const int32_t available = FLastIndex - FFirstIndex + 1;
    bool cubeMap = FSaveCubeMap != 0, volume = FSaveVolume != 0;
    int32_t depth = FSaveDepth, mipMapCount = FSaveMipMapCount;
    // A cube map or volume needs its full number of images. With too few, the writer falls back to
    // a plain mip-map chain, which takes its level count from the images at hand and ignores
    // FSaveMipMapCount. Either way count stays within the available range.
    if (cubeMap && available < depth * mipMapCount)
        cubeMap = false;
    if (volume && available < VolumeSliceCount(depth, mipMapCount))
        volume = false;
    const TImageData& firstImage = images[size_t(FFirstIndex)];
    if (!cubeMap && !volume) {
        mipMapCount = std::min(available, MipLevelCount(firstImage.Width, firstImage.Height));
        depth = 1;
    }

    TSaveableImage saveable;
    if (!MakeSaveable(firstImage, saveable))
        return false;
    const TImageData& first = saveable.Image();
    const FormatInfo& info = FormatInfoOf(first.Format);

    uint8_t raw[kDdsHeaderSize] = {};
    std::memcpy(raw, "DDS ", 4);
    uint32_t flags = kFlagCaps | kFlagHeight | kFlagWidth | kFlagPixelFormat | kFlagLinearSize;
    uint32_t caps = kCapsTexture, caps2 = 0;
    if (mipMapCount > 1) {
        flags |= kFlagMipMapCount;
        caps |= kCapsComplex | kCapsMipMap;
    }
    int32_t count = mipMapCount;
    if (cubeMap) {
        caps |= kCapsComplex;
        caps2 = kCaps2CubeMap;
        // Faces are taken in bit order from the first: depth 3 sets 0x1C00, which the reader
        // counts back as 3.
        for (int32_t face = 0; face < depth; ++face)
            caps2 |= kCaps2FirstFace << face;
        count = depth * mipMapCount;
    } else if (volume) {
        flags |= kFlagDepth;
        caps |= kCapsComplex;
        caps2 = kCaps2Volume;
        count = VolumeSliceCount(depth, mipMapCount);
    }
    // The stated size leaves out the magic: 4 + 124 = 128. In the same way the 32 at offset 76
    // spans the pixel format up to caps at 108.
    PutLE32(raw + 4, 124);
    PutLE32(raw + 8, flags);
    PutLE32(raw + 12, uint32_t(first.Height));
    PutLE32(raw + 16, uint32_t(first.Width));
    PutLE32(raw + 20, uint32_t(first.Size));
    PutLE32(raw + 24, volume ? uint32_t(depth) : 0);
    PutLE32(raw + 28, mipMapCount > 1 ? uint32_t(mipMapCount) : 0);
    PutLE32(raw + 76, 32);

    // The pixel format.
    uint32_t pfFlags = 0, fourCC = 0, rMask = 0, gMask = 0, bMask = 0, aMask = 0;
    const uint32_t bitCount = uint32_t(info.BytesPerPixel * 8);
    // These formats cannot be described by 32-bit masks, so a code identifies them and the bit
    // count is written as 0.
    if (info.IsSpecial || info.IsFloatingPoint || info.BytesPerPixel > 4) {
        pfFlags = kPfFourCC;
        for (const FourCCFormat& f : kFourCCFormats)
            if (f.format == first.Format)
                fourCC = f.code;
    } else if (info.HasGrayChannel) {
        pfFlags = kPfLuminance;
        rMask = first.Format == ifGray16 ? 0xFFFF : 0xFF;
        if (first.Format == ifA8Gray8) {
            pfFlags |= kPfAlphaPixels;
            aMask = 0xFF00;
        }
    } else {
        pfFlags = kPfRGB | (info.HasAlphaChannel ? kPfAlphaPixels : 0);
        if (info.PixelFormat) {
            // Packed formats carry their own masks, alpha included, so that they read back.
            rMask = info.PixelFormat->RMask, gMask = info.PixelFormat->GMask, bMask = info.PixelFormat->BMask;
            aMask = info.PixelFormat->AMask;
        } else {
            rMask = 0xFF0000, gMask = 0xFF00, bMask = 0xFF;
            aMask = info.HasAlphaChannel ? 0xFF000000 : 0;
        }
    }
    PutLE32(raw + 80, pfFlags);
    PutLE32(raw + 84, fourCC);
    PutLE32(raw + 88, info.IsSpecial || info.IsFloatingPoint || info.BytesPerPixel > 4 ? 0 : bitCount);
    PutLE32(raw + 92, rMask);
    PutLE32(raw + 96, gMask);
    PutLE32(raw + 100, bMask);
    PutLE32(raw + 104, aMask);
    PutLE32(raw + 108, caps);
    PutLE32(raw + 112, caps2);
    IOWrite(handle, raw, kDdsHeaderSize);
    IOWrite(handle, first.Bits.get(), first.Size);

    // Further images at the size and in the format of their place.
    const Extent size{first.Width, first.Height};
    for (int32_t i = 1; i < count; ++i) {
        const TImageData& image = images[size_t(FFirstIndex + i)];
        Extent e = SubImageSize(i, size, mipMapCount, depth, volume, cubeMap);
        // May adjust the size to one the format accepts, so it has to come before the comparison
        // with the image's own size.
        info.CheckDimensions(first.Format, e.width, e.height);
        if (image.Width == e.width && image.Height == e.height && image.Format == first.Format) {
            IOWrite(handle, image.Bits.get(), image.Size);
            continue;
        }
        TImageData copy;
        // Works on a clone because the images belong to the caller; conversion and resizing change
        // their argument.
        ImageClone(image, copy);
        ImageConvert(copy, first.Format);
        if (copy.Width != e.width || copy.Height != e.height)
            ImageResize(copy, e.width, e.height, rfBilinear);
        IOWrite(handle, copy.Bits.get(), copy.Size);
    }
    return true;
}

void TDDSFileFormat::MakeSupported(TImageData& image, const FormatInfo& info)
{
    DataFormat target;
    // The order of the tests matters. Block formats have 0 bytes per pixel and would pass for
    // small ones further down, and ifGray64 with its 8 bytes would become a colour format if size
    // were tested before gray.
    if (info.IsIndexed || info.IsSpecial)
        target = ifA8R8G8B8;
    else if (info.IsFloatingPoint)
        target = image.Format == ifA16R16G16B16F ? ifA16B16G16R16F : ifA32B32G32R32F;
    else if (info.HasGrayChannel)
        target = info.HasAlphaChannel ? ifA8Gray8 : info.BytesPerPixel == 1 ? ifGray8 : ifGray16;
    else if (info.BytesPerPixel >= 5)
        target = ifA16B16G16R16;
    else
        target = info.HasAlphaChannel ? ifA8R8G8B8 : ifX8R8G8B8;
    ImageConvert(image, target);
}
