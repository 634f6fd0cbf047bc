#pragma once
// TIFF files through libtiff (".tif", ".tiff"): every directory becomes one
// image. Grey, RGB and palette data of the common depths are read row by row as
// they are stored; everything else goes through libtiff's RGBA decoding.

#include "formats/imaging/ImagingRegistry.h"

class TTiffFileFormat : public TImageFileFormat {
public:
    static constexpr int32_t CompressionOption = 65;
    // Option values: indexes into none, LZW, PackBits, Deflate, JPEG.
    enum : int32_t { CompressionNone, CompressionLZW, CompressionPackBits, CompressionDeflate, CompressionJPEG };
    // The dots per inch written into every directory; none are written while
    // either is 0 or less.
    static constexpr int32_t ResolutionXOption = 66;
    static constexpr int32_t ResolutionYOption = 67;

    TTiffFileFormat();
    bool IsOwnContent(IOHandle handle) override;
    // A compression index outside 0 to 4 becomes LZW.
    void ValidateOptions() override;
    // The number of directories (pages) of a TIFF or BigTIFF file as libtiff
    // walks their chain, none of them decoded; a loop ends the walk, a
    // directory cut off does not count. 0 when libtiff cannot open the file.
    int32_t DirectoryCount(const QString& fileName);

    int32_t FCompression = CompressionLZW;
    int32_t FResolutionX = 0, FResolutionY = 0;

protected:
    bool ReadImages(IOHandle handle, TDynImageDataArray& images, bool onlyFirstLevel) override;
    bool WriteImages(IOHandle handle, TImageSpan images, int32_t index) override;
    void MakeSupported(TImageData& image, const FormatInfo& info) override;
};
