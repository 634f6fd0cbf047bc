// A whole file through both roads: the JPEG section scan and the TIFF directory.
#include "formats/exif/ImgData.h"
#include "platform/core/Streams.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // Only the first 1048576 bytes are used, which also keeps the length within int.
    const QByteArray bytes(reinterpret_cast<const char*>(data), int(std::min<size_t>(size, 1 << 20)));
    {
        // Each road has a reader and a stream of its own, so nothing found by the section scan
        // reaches the TIFF directory.
        TimgData reader(255);
        TMemoryStream stream(bytes);
        reader.ReadJpegSections(stream);
        reader.ThumbnailBytes();
        reader.CommentText();
        if (reader.IptcInfo)
            reader.IptcInfo->ParseOwnerSection();
        // A scan may end without Exif data, so ExifInfo is tested before the thumbnail directory
        // is walked.
        if (reader.ExifInfo && reader.HasThumbnail())
            reader.ExifInfo->ProcessThumbnailDirectory();
    }
    {
        TimgData reader(255);
        TMemoryStream stream(bytes);
        reader.ReadTiffData(stream);
        if (reader.ExifInfo)
            reader.ExifInfo->SummaryText();
    }
    return 0;
}
