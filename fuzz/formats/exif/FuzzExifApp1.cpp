// An APP1 block in a minimal JPEG: the directory walker, maker notes, the
// thumbnail directory, the summary and the thumbnail picture.
#include "formats/exif/ImgData.h"
#include "platform/core/Streams.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray payload(reinterpret_cast<const char*>(data), int(std::min<size_t>(size, 65533)));
    const int length = payload.size() + 2;
    QByteArray jpeg("\xFF\xD8\xFF\xE1", 4);
    jpeg += char(length >> 8);
    jpeg += char(length & 0xFF);
    jpeg += payload;
    jpeg += QByteArray("\xFF\xDA\x00\x02\xFF\xD9", 6);

    TimgData reader(255);
    TMemoryStream stream(jpeg);
    reader.ReadJpegSections(stream);
    if (reader.ExifInfo) {
        reader.ExifInfo->SummaryText();
        if (reader.HasThumbnail()) {
            reader.ExifInfo->ProcessThumbnailDirectory();
            TTagEntry entry;
            reader.ExifInfo->ResetTagCursor();
            while (reader.ExifInfo->NextTag(0, entry)) {}
            try {
                reader.ThumbnailJpeg();
            } catch (const Exception&) {
                // Thumbnail bytes that are no JPEG: the picture class says so.
            }
        }
    }
    return 0;
}
