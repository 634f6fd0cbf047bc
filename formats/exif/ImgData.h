#pragma once
// TimgData reads the metadata of one picture file: for a JPEG file the sections
// in front of the picture data (EXIF in APP1, IPTC in APP13, the comment in COM),
// for a TIFF file its first directory. It owns the EXIF reader and the IPTC
// reader and hands out the small JPEG thumbnail that cameras embed. Reading never
// raises: a damaged file gives a false result and an error text.

#include "formats/exif/ExifTags.h"
#include "formats/exif/ImageInfo.h"
#include "formats/exif/Iptc.h"
#include "platform/graphics/Jpeg.h"

#include <QDateTime>
#include <memory>

class TStream;

struct tSection {
    QByteArray Data;  // the section's bytes, beginning with its two length bytes
    uint8_t Marker = 0;
    int Length = 0;  // the length from the file, counting the two length bytes
};

class TimgData : public tEndInd {
public:
    static constexpr int MaxSections = 20;

    explicit TimgData(int buildFlags);
    ~TimgData();
    TimgData(const TimgData&) = delete;
    TimgData& operator=(const TimgData&) = delete;

    tSection Sections[MaxSections + 1];  // numbered from 1
    int SectionsUsed = 0;
    // Section numbers, 0 when absent.
    int ExifSection = 0;
    int IptcSection = 0;
    int CommentSection = 0;
    int HeaderSection = 0;

    QString SourceFile;
    QDateTime FileTime;
    int64_t FileBytes = 0;
    QString ErrorText;
    std::unique_ptr<TImageInfo> ExifInfo;
    std::unique_ptr<TIPTCdata> IptcInfo;
    int BuildFlags;
    bool TiffMode = false;

    // Reads the metadata of a file (a drive path): true when it could be read as
    // JPEG or TIFF metadata.
    bool ReadMetadata(const QString& fileName);
    // The JPEG road on a stream positioned at the file's start.
    bool ReadJpegSections(TStream& stream);
    // The TIFF road on a stream positioned at the file's start.
    bool ReadTiffData(TStream& stream);

    bool HasMetadata() const { return ExifSection || CommentSection || IptcSection; }
    bool HasExif() const { return ExifSection != 0; }
    bool HasThumbnail() const;
    QByteArray ThumbnailBytes() const;
    // The embedded thumbnail as a new JPEG picture, or nullptr when there is no
    // JPEG-compressed thumbnail; ExifInfo->ProcessThumbnailDirectory must have
    // run. Raises only what the JPEG picture class raises for unreadable bytes.
    std::unique_ptr<TJPEGImage> ThumbnailJpeg() const;
    QString CommentText() const;
    void Reset();

private:
    void ParseExifBlock();
};

// What the catalogue's thumbnail maker does with a ".jpg" or ".jpeg" file while
// "Use Thumbnails from Daviv" is on: reads the metadata and, when the file has a
// usable thumbnail, walks the thumbnail directory and makes the JPEG picture.
// Returns whether the file has a usable thumbnail; thumbnail is set when a
// JPEG-compressed one could be read, else left empty (the caller then loads the
// whole file). Never raises.
bool ReadEmbeddedThumbnail(const QString& fileName, std::unique_ptr<TGraphic>& thumbnail);
