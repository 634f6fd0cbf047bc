/*
 * Reads the metadata of a JPEG or TIFF file and cuts out the embedded thumbnail. ReadMetadata
 * clears the previous file's state and picks a reader by extension; the reader fills numbered
 * sections and hands the EXIF bytes to a TImageInfo for the directory walk. Section numbers start
 * at 1, so 0 in ExifSection and its siblings means that there is none. The thumbnail calls depend
 * on the offset found by that walk, and ThumbnailJpeg also needs ProcessThumbnailDirectory to have
 * run.
 */
#include "formats/exif/ImgData.h"

#include "platform/core/Paths.h"
#include "platform/core/Streams.h"

#include <QFileInfo>
#include <QScopeGuard>

namespace {

// The result includes the dot. A dot before the last backslash belongs to a folder, so
// "C:\a.b\photo" has no extension.
QString LowerExtension(const QString& fileName)
{
    const int dot = fileName.lastIndexOf(QLatin1Char('.'));
    if (dot < 0 || dot < fileName.lastIndexOf(QLatin1Char('\\')))
        return {};
    return fileName.mid(dot).toLower();
}

// Reads up to count bytes; fewer at the end of the stream.
QByteArray ReadUpTo(TStream& stream, int64_t count)
{
    QByteArray bytes;
    // A section length below 2 makes the caller's count negative, which ends here as an empty
    // result.
    if (count <= 0)
        return bytes;
    bytes.resize(count);
    const int64_t got = stream.Read(bytes.data(), count);
    bytes.resize(std::max<int64_t>(got, 0));
    return bytes;
}

// Sections a scan reads before it gives up on a file without metadata.
constexpr int SectionsBeforeGivingUp = 5;

}  // namespace

TimgData::TimgData(int buildFlags) : BuildFlags(buildFlags) {}

TimgData::~TimgData() = default;

// Drops the parsed objects as well, so pointers to ExifInfo or IptcInfo do not outlive the next
// ReadMetadata.
void TimgData::Reset()
{
    for (tSection& section : Sections)
        section = tSection();
    SectionsUsed = 0;
    ExifSection = IptcSection = CommentSection = HeaderSection = 0;
    SourceFile.clear();
    FileTime = QDateTime();
    FileBytes = 0;
    ErrorText.clear();
    ExifInfo.reset();
    IptcInfo.reset();
    Data.clear();
    BigEndian = false;
    TiffMode = false;
}

// The extension alone chooses the reader. On failure ErrorText keeps the general message set here
// unless the reader has put a more specific one in its place.
bool TimgData::ReadMetadata(const QString& fileName)
{
    Reset();
    const QFileInfo info(ToNativePath(fileName));
    if (!info.isFile())
        return false;
    SourceFile = fileName;
    FileTime = info.lastModified();
    FileBytes = info.size();
    ErrorText = QStringLiteral("Not an EXIF file");
    const QString extension = LowerExtension(fileName);
    const bool jpeg = extension == QLatin1String(".jpg") || extension == QLatin1String(".jpeg")
        || extension == QLatin1String(".jpe");
    const bool tiff = extension == QLatin1String(".tif") || extension == QLatin1String(".tiff")
        || extension == QLatin1String(".nef");
    if (!jpeg && !tiff)
        return false;
    try {
        TFileStream stream(fileName, fmOpenRead | fmShareDenyWrite);
        if (!(jpeg ? ReadJpegSections(stream) : ReadTiffData(stream)))
            return false;
        ErrorText = QStringLiteral("<none>");
        return true;
    } catch (const Exception&) {
        // Both readers catch Exception themselves, so this is reached when the file cannot be
        // opened.
        ErrorText = QStringLiteral("Illegal Exif construction");
        return false;
    }
}

// Collects the marker sections after the start-of-image bytes FF D8 until the picture data, the
// end of the file or the section limit. EXIF is parsed as soon as its section is met, while IPTC
// and comment sections are noted by number.
bool TimgData::ReadJpegSections(TStream& stream)
{
    TiffMode = false;
    // An APP1 block that is not EXIF (XMP, for one) is passed over; it names
    // the error only when no EXIF block follows.
    bool otherApp1 = false;
    auto finish = [&](bool result) {
        if (otherApp1 && !ExifSection)
            ErrorText = QStringLiteral("Incorrect Exif header");
        return result;
    };
    try {
        uint8_t start[2] = {0, 0};
        if (stream.Read(start, 2) != 2 || start[0] != 0xFF || start[1] != 0xD8)
            return false;
        while (SectionsUsed < MaxSections) {
            uint8_t marker = 0xFF;
            // Skips the 0xFF before a marker and any fill bytes of the same value; the first other
            // byte is the marker code.
            while (marker == 0xFF)
                if (stream.Read(&marker, 1) != 1)
                    return finish(HasMetadata());  // end of file
            tSection& section = Sections[++SectionsUsed];
            section.Marker = marker;
            section.Data = ReadUpTo(stream, 2);
            if (section.Data.size() == 2) {
                // The length counts its own two bytes, and they stay at the front of Data. A
                // length of 16 therefore means 14 more bytes, and the payload starts at index 2,
                // position 3.
                section.Length = ExifBytes(section.Data.constData(), 2, QStringLiteral("JPEG section length")).BE16();
                section.Data += ReadUpTo(stream, section.Length - 2);
            }
            // Tested before the switch, so the fifth kept section is not examined when nothing was
            // found earlier. Dropped APP1 blocks give their number back and do not count.
            if (SectionsUsed == SectionsBeforeGivingUp && !HasMetadata())
                return finish(false);
            switch (marker) {
            case 0xD9:  // end of image
            case 0xDA:  // start of scan: the picture data follows
                return finish(HasMetadata());
            case 0xE0: HeaderSection = SectionsUsed; break;
            case 0xE1:
                // Other APP1 blocks (XMP, for one) may come before the EXIF
                // block: they are dropped like the APP1 blocks after it.
                if (SectionsUsed <= SectionsBeforeGivingUp && !ExifSection && section.Data.mid(2, 4) == "Exif") {
                    // Section number, ExifInfo and Data must all be set before the call, because
                    // ParseExifBlock reads the three of them.
                    ExifSection = SectionsUsed;
                    ExifInfo = std::make_unique<TImageInfo>(this, BuildFlags);
                    Data = section.Data;
                    ParseExifBlock();
                } else {
                    otherApp1 = otherApp1 || !ExifSection;
                    // Frees the slot, and the next marker takes the same number.
                    section = tSection();
                    --SectionsUsed;
                }
                break;
            case 0xED:
                if (!IptcSection) {
                    IptcSection = SectionsUsed;
                    IptcInfo = std::make_unique<TIPTCdata>(this);
                }
                break;
            // With several comments the last one is kept.
            case 0xFE: CommentSection = SectionsUsed; break;
            default: break;
            }
        }
        return finish(HasMetadata());
    } catch (const Exception&) {
        return false;
    }
}

// Checks the header and starts the walk at IFD0. Positions 1 to 2 hold the section length, 3 to 8
// the Exif header, 9 to 10 the byte order and 13 to 16 the offset of IFD0. On a bad header
// ExifInfo stays in place but without tags.
void TimgData::ParseExifBlock()
{
    if (CopyBytes(Data, 3, 4) != "Exif") {
        ErrorText = QStringLiteral("Incorrect Exif header");
        return;
    }
    const QByteArray alignment = CopyBytes(Data, 9, 2);
    if (alignment != "II" && alignment != "MM") {
        ErrorText = QStringLiteral("Invalid Exif alignment marker");
        return;
    }
    // The byte order must reach ExifInfo before Get32 reads the offset.
    BigEndian = alignment == "MM";
    ExifInfo->BigEndian = BigEndian;
    ExifInfo->Data = Data;
    if (Data.size() < 16) {
        ErrorText = QStringLiteral("Illegally sized directory");
        return;
    }
    const int64_t offset = ExifInfo->Get32(13);
    const int length = Sections[ExifSection].Length;
    // The usual offset 8 gives position 17, directly after the TIFF header; an offset of 0 is
    // treated the same way.
    ExifInfo->ProcessDirectory(offset == 0 ? 17 : offset + 9, 9, QString(), 1, length - 6);
    ExifInfo->ComputeFocalLength35mm();
}

// Treats the start of the file as one EXIF section, numbered 1, so that the other methods find it
// as they do in a JPEG.
bool TimgData::ReadTiffData(TStream& stream)
{
    TiffMode = true;
    // Clears this object's flag on each way out; the copy in ExifInfo stays set.
    const auto modeOff = qScopeGuard([this] { TiffMode = false; });
    try {
        const QByteArray order = ReadUpTo(stream, 2);
        if (order != "II" && order != "MM")
            return false;
        BigEndian = order == "MM";
        constexpr int64_t TiffBytesRead = 256000;
        stream.SetPosition(8);
        // Data begins at file offset 8, so a value at offset 100 is at position 93. Values beyond
        // the bytes read come out shortened or empty.
        Data = ReadUpTo(stream, TiffBytesRead);
        SectionsUsed = 1;
        ExifSection = 1;
        Sections[1].Data = Data;
        Sections[1].Length = Data.size();
        ExifInfo = std::make_unique<TImageInfo>(this, BuildFlags);
        // Set before the walk, which otherwise would take the link to the next directory for a
        // thumbnail.
        ExifInfo->TiffMode = true;
        ExifInfo->Data = Data;
        ExifInfo->BigEndian = BigEndian;
        // IFD0 is taken to follow the 8-byte header: TIFF offset x is position x - 7.
        ExifInfo->ProcessDirectory(1, -7, QString(), 1, TiffBytesRead);
        ExifInfo->ComputeFocalLength35mm();
        return true;
    } catch (const Exception&) {
        return false;
    }
}

// Relies only on the numbers from the main walk, so true does not yet mean that a picture can be
// extracted.
bool TimgData::HasThumbnail() const
{
    return ExifSection && ExifInfo && ExifInfo->ThumbnailOffset > 21 && ExifInfo->ThumbnailLength > 256;
}

// Finds the picture by its markers instead of the offsets in IFD1: a start of image followed by a
// quantization table (DB) or, failing that, by a Huffman table (C4).
QByteArray TimgData::ThumbnailBytes() const
{
    if (!HasThumbnail())
        return {};
    const QByteArray region = Sections[ExifSection].Data.mid(ExifInfo->ThumbnailOffset - 1);
    qsizetype start = region.indexOf(QByteArrayLiteral("\xFF\xD8\xFF\xDB"));
    if (start < 0)
        start = region.indexOf(QByteArrayLiteral("\xFF\xD8\xFF\xC4"));
    if (start < 0)
        return {};
    // Encoded picture data follows an FF byte with 00, so the first FF D9 is the real end. With
    // start 100 and end 5000 the result has 4902 bytes, end marker included.
    const qsizetype end = region.indexOf(QByteArrayLiteral("\xFF\xD9"), start + 2);
    // A thumbnail cut off before its end marker is no picture.
    if (end < 0)
        return {};
    return region.mid(start, end + 2 - start);
}

std::unique_ptr<TJPEGImage> TimgData::ThumbnailJpeg() const
{
    // Compression 6 is JPEG. The value stays 0 until ProcessThumbnailDirectory has run, and the
    // result is then null.
    if (!HasThumbnail() || ExifInfo->ThumbnailCompression != 6)
        return nullptr;
    const QByteArray bytes = ThumbnailBytes();
    if (bytes.isEmpty())
        return nullptr;
    auto picture = std::make_unique<TJPEGImage>();
    TMemoryStream stream(bytes);
    picture->LoadFromStream(stream);
    return picture;
}

QString TimgData::CommentText() const
{
    if (!CommentSection)
        return {};
    const tSection& section = Sections[CommentSection];
    // Skips the two length bytes; max keeps the count from going negative when the section length
    // is below 2.
    return BytesText(section.Data.mid(2, std::max(section.Length - 2, 0)));
}

// True means that the file announces a thumbnail; the pointer can still be null when it is not
// JPEG, is cut off or cannot be decoded, so callers must test it.
bool ReadEmbeddedThumbnail(const QString& fileName, std::unique_ptr<TGraphic>& thumbnail)
{
    thumbnail.reset();
    TimgData reader(255);
    reader.BuildFlags = 255;
    reader.ReadMetadata(fileName);
    if (!reader.HasThumbnail())
        return false;
    // Must come before ThumbnailJpeg, as it supplies the compression tested there.
    reader.ExifInfo->ProcessThumbnailDirectory();
    try {
        thumbnail = reader.ThumbnailJpeg();
    } catch (const Exception&) {
        // Thumbnail bytes that are no readable JPEG: the whole file is loaded instead.
    }
    return true;
}
