#include "formats/exif/CameraData.h"

#include "formats/exif/ExifTags.h"
#include "platform/core/ByteWriter.h"
#include "platform/core/Streams.h"
#include "platform/core/SysUtils.h"
#include "platform/graphics/Orientation.h"

#include <QtEndian>

#include <algorithm>
#include <utility>
#include <vector>

namespace {

const QByteArray ExifSignature("Exif\0\0", 6);
const QByteArray IptcSignature("Photoshop 3.0\0", 14);

// Blocks read before the picture data at most (each at most 64 KB).
constexpr int MaxBlocks = 64;

constexpr uint8_t MarkerSOI = 0xD8;
constexpr uint8_t MarkerSOS = 0xDA;
constexpr uint8_t MarkerEOI = 0xD9;
constexpr uint8_t MarkerAPP0 = 0xE0;
constexpr uint8_t MarkerAPP1 = 0xE1;
constexpr uint8_t MarkerAPP13 = 0xED;

// Markers that stand alone, without a length.
bool StandsAlone(uint8_t marker) { return marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7); }

// The TIFF data of an EXIF block, read and written in its byte order. Every
// access is checked against the data's size.
class Tiff {
public:
    explicit Tiff(QByteArray data) : data_(std::move(data)) { bigEndian_ = data_.startsWith("MM"); }

    bool Valid() const { return (data_.startsWith("II") || data_.startsWith("MM")) && Fits(0, 8) && Get16(2) == 42; }
    bool Fits(int64_t offset, int64_t count) const
    {
        return offset >= 0 && count >= 0 && offset + count <= data_.size();
    }

    uint32_t Get16(int64_t at) const
    {
        return bigEndian_ ? qFromBigEndian<uint16_t>(At(at)) : qFromLittleEndian<uint16_t>(At(at));
    }
    uint32_t Get32(int64_t at) const
    {
        return bigEndian_ ? qFromBigEndian<uint32_t>(At(at)) : qFromLittleEndian<uint32_t>(At(at));
    }
    void Put16(int64_t at, uint32_t value) { (bigEndian_ ? PutBE16 : PutLE16)(At(at), uint16_t(value)); }
    void Put32(int64_t at, uint32_t value) { (bigEndian_ ? PutBE32 : PutLE32)(At(at), value); }

    void Clear(int64_t offset, int64_t count) { std::fill_n(data_.data() + offset, count, '\0'); }
    void Truncate(int64_t size) { data_.truncate(size); }
    int64_t Size() const { return data_.size(); }
    const QByteArray& Bytes() const { return data_; }

private:
    const uint8_t* At(int64_t at) const { return reinterpret_cast<const uint8_t*>(data_.constData()) + at; }
    uint8_t* At(int64_t at) { return reinterpret_cast<uint8_t*>(data_.data()) + at; }

    QByteArray data_;
    bool bigEndian_ = false;
};

constexpr uint32_t TypeShort = 3;
constexpr uint32_t TypeLong = 4;

constexpr uint16_t TagWidth = 0x0100;
constexpr uint16_t TagLength = 0x0101;
constexpr uint16_t TagOrientation = 0x0112;
constexpr uint16_t TagExifDirectory = 0x8769;
constexpr uint16_t TagPixelXDimension = 0xA002;
constexpr uint16_t TagPixelYDimension = 0xA003;
constexpr uint16_t TagThumbnailOffset = 0x0201;
constexpr uint16_t TagThumbnailLength = 0x0202;

// One directory: where it is and how many entries it has; empty when it does
// not lie within the data.
struct Directory {
    int64_t offset = 0;
    int count = 0;
    bool valid = false;

    int64_t Entry(int i) const { return offset + 2 + 12 * int64_t(i); }
    int64_t Link() const { return Entry(count); }
    int64_t End() const { return Link() + 4; }
};

Directory DirectoryAt(const Tiff& tiff, int64_t offset)
{
    Directory directory;
    if (offset < 8 || !tiff.Fits(offset, 2))
        return directory;
    directory.offset = offset;
    directory.count = int(tiff.Get16(offset));
    directory.valid = tiff.Fits(offset, directory.End() - offset);
    return directory;
}

// The entry of a tag in the directory, -1 when absent.
int64_t FindEntry(const Tiff& tiff, const Directory& directory, uint16_t tag)
{
    for (int i = 0; i < directory.count; ++i) {
        if (tiff.Get16(directory.Entry(i)) == tag)
            return directory.Entry(i);
    }
    return -1;
}

// A single SHORT or LONG value; -1 for anything else.
int64_t SingleNumber(const Tiff& tiff, int64_t entry)
{
    if (tiff.Get32(entry + 4) != 1)
        return -1;
    const uint32_t type = tiff.Get16(entry + 2);
    return type == TypeShort ? int64_t(tiff.Get16(entry + 8)) : type == TypeLong ? int64_t(tiff.Get32(entry + 8)) : -1;
}

// Sets a single SHORT or LONG value, a SHORT becoming a LONG when the value
// does not fit (the value field holds four bytes either way).
void SetPixelSize(Tiff& tiff, const Directory& directory, uint16_t tag, int value)
{
    const int64_t entry = FindEntry(tiff, directory, tag);
    if (entry < 0 || tiff.Get32(entry + 4) != 1)
        return;
    const uint32_t type = tiff.Get16(entry + 2);
    if (type == TypeShort && value <= 0xFFFF) {
        tiff.Put16(entry + 8, uint32_t(value));
        tiff.Put16(entry + 10, 0);
    } else if (type == TypeShort || type == TypeLong) {
        tiff.Put16(entry + 2, TypeLong);
        tiff.Put32(entry + 8, uint32_t(value));
    }
}

// Clears the thumbnail directory, the values it keeps outside itself and the
// thumbnail's bytes, unlinks it from the first directory and cuts off the
// cleared bytes that end the data. Nothing of the directories kept is cleared.
void DropThumbnail(Tiff& tiff, const Directory& first, const std::vector<Directory>& kept)
{
    const Directory thumbnail = DirectoryAt(tiff, tiff.Get32(first.Link()));
    tiff.Put32(first.Link(), 0);
    std::vector<std::pair<int64_t, int64_t>> cleared;
    const auto clear = [&](int64_t offset, int64_t count) {
        const bool overlapsKept = std::any_of(kept.begin(), kept.end(), [&](const Directory& directory) {
            return directory.valid && offset < directory.End() && directory.offset < offset + count;
        });
        if (count > 0 && offset >= 8 && tiff.Fits(offset, count) && !overlapsKept)
            cleared.emplace_back(offset, offset + count);
    };
    if (!thumbnail.valid)
        return;
    clear(thumbnail.offset, thumbnail.End() - thumbnail.offset);
    if (cleared.empty())
        return;
    for (int i = 0; i < thumbnail.count; ++i) {
        const int64_t entry = thumbnail.Entry(i);
        const int64_t bytes = int64_t(FieldItemSize(int(tiff.Get16(entry + 2)))) * tiff.Get32(entry + 4);
        if (bytes > 4)
            clear(tiff.Get32(entry + 8), bytes);
    }
    const int64_t data = FindEntry(tiff, thumbnail, TagThumbnailOffset);
    const int64_t length = FindEntry(tiff, thumbnail, TagThumbnailLength);
    if (data >= 0 && length >= 0)
        clear(tiff.Get32(data + 8), tiff.Get32(length + 8));
    for (const auto& [from, to] : cleared)
        tiff.Clear(from, to - from);
    // From the end back: each cleared stretch that reaches the end goes.
    std::sort(cleared.begin(), cleared.end());
    int64_t end = tiff.Size();
    for (auto stretch = cleared.rbegin(); stretch != cleared.rend(); ++stretch) {
        if (stretch->second >= end)
            end = std::min(end, stretch->first);
    }
    tiff.Truncate(end);
}

// A frame header's marker: SOF0 to SOF15 but for DHT, JPG and DAC.
bool StartsFrame(uint8_t marker)
{
    return marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
}

// The picture size a JPEG file stores, as its first frame header gives it.
struct FrameSize {
    int width = 0;
    int height = 0;
};

// Reads a JPEG file's blocks up to the picture data; frame, when given, gets
// the size of the first frame header met.
CameraData ReadBlocks(TStream& stream, FrameSize* frame = nullptr)
{
    CameraData camera;
    uint8_t start[2] = {0, 0};
    if (stream.Read(start, 2) != 2 || start[0] != 0xFF || start[1] != MarkerSOI)
        return camera;
    for (int block = 0; block < MaxBlocks; ++block) {
        uint8_t marker[2] = {0, 0};
        if (stream.Read(marker, 2) != 2 || marker[0] != 0xFF)
            break;
        while (marker[1] == 0xFF) {
            if (stream.Read(&marker[1], 1) != 1)
                return camera;
        }
        if (StandsAlone(marker[1]))
            continue;
        if (marker[1] == MarkerSOS || marker[1] == MarkerEOI)
            break;
        uint8_t length[2] = {0, 0};
        if (stream.Read(length, 2) != 2)
            break;
        const int size = (length[0] << 8 | length[1]) - 2;
        if (size < 0)
            break;
        QByteArray bytes(size, Qt::Uninitialized);
        if (stream.Read(bytes.data(), size) != size)
            break;
        if (frame && StartsFrame(marker[1]) && frame->width == 0 && size >= 5) {
            frame->height = uint8_t(bytes[1]) << 8 | uint8_t(bytes[2]);
            frame->width = uint8_t(bytes[3]) << 8 | uint8_t(bytes[4]);
        }
        if (marker[1] == MarkerAPP1 && camera.Exif.isEmpty() && bytes.startsWith(ExifSignature))
            camera.Exif = std::move(bytes);
        else if (marker[1] == MarkerAPP13 && camera.Iptc.isEmpty() && bytes.startsWith(IptcSignature))
            camera.Iptc = std::move(bytes);
    }
    return camera;
}

QByteArray Block(uint8_t marker, const QByteArray& bytes)
{
    const int length = int(bytes.size()) + 2;
    QByteArray block;
    block.reserve(length + 2);
    block.append(char(0xFF)).append(char(marker)).append(char(length >> 8)).append(char(length & 0xFF));
    return block + bytes;
}

}  // namespace

CameraData ReadCameraData(const QString& fileName)
{
    try {
        TFileStream stream(fileName, fmOpenRead | fmShareDenyWrite);
        return ReadBlocks(stream);
    } catch (const Exception&) {
        return {};
    }
}

int ExifOrientation(const QByteArray& exif, int storedWidth, int storedHeight)
{
    if (!exif.startsWith(ExifSignature))
        return OrientationNormal;
    const Tiff tiff(exif.mid(ExifSignature.size()));
    if (!tiff.Valid())
        return OrientationNormal;
    const Directory first = DirectoryAt(tiff, tiff.Get32(4));
    const int64_t entry = first.valid ? FindEntry(tiff, first, TagOrientation) : -1;
    // A SHORT, as the field is written and as the written picture's block resets it.
    if (entry < 0 || tiff.Get16(entry + 2) != TypeShort || tiff.Get32(entry + 4) != 1)
        return OrientationNormal;
    const int tag = int(tiff.Get16(entry + 8));
    if (!IsExifOrientation(tag))
        return OrientationNormal;
    if (!OrientationSwapsSides(tag) || storedWidth == storedHeight)
        return tag;
    // A picture turned by a program that kept the tag: the camera's pixel
    // sizes are the stored ones swapped.
    const int64_t pointer = FindEntry(tiff, first, TagExifDirectory);
    const Directory camera = pointer >= 0 ? DirectoryAt(tiff, tiff.Get32(pointer + 8)) : Directory();
    const int64_t x = camera.valid ? FindEntry(tiff, camera, TagPixelXDimension) : -1;
    const int64_t y = camera.valid ? FindEntry(tiff, camera, TagPixelYDimension) : -1;
    if (x >= 0 && y >= 0 && SingleNumber(tiff, x) == storedHeight && SingleNumber(tiff, y) == storedWidth)
        return OrientationNormal;
    return tag;
}

int ReadExifOrientation(const QString& fileName)
{
    try {
        TFileStream stream(fileName, fmOpenRead | fmShareDenyWrite);
        FrameSize frame;
        const CameraData camera = ReadBlocks(stream, &frame);
        return ExifOrientation(camera.Exif, frame.width, frame.height);
    } catch (const Exception&) {
        return OrientationNormal;
    }
}

QByteArray ExifForWrittenPicture(const QByteArray& exif, int width, int height)
{
    if (!exif.startsWith(ExifSignature))
        return {};
    Tiff tiff(exif.mid(ExifSignature.size()));
    if (!tiff.Valid())
        return {};
    const Directory first = DirectoryAt(tiff, tiff.Get32(4));
    if (!first.valid)
        return {};
    const int64_t orientation = FindEntry(tiff, first, TagOrientation);
    if (orientation >= 0 && tiff.Get16(orientation + 2) == TypeShort) {
        tiff.Put16(orientation + 8, 1);
        tiff.Put16(orientation + 10, 0);
    }
    SetPixelSize(tiff, first, TagWidth, width);
    SetPixelSize(tiff, first, TagLength, height);
    const int64_t pointer = FindEntry(tiff, first, TagExifDirectory);
    const Directory camera = pointer >= 0 ? DirectoryAt(tiff, tiff.Get32(pointer + 8)) : Directory();
    if (camera.valid) {
        SetPixelSize(tiff, camera, TagPixelXDimension, width);
        SetPixelSize(tiff, camera, TagPixelYDimension, height);
    }
    DropThumbnail(tiff, first, {first, camera});
    return ExifSignature + tiff.Bytes();
}

QByteArray CameraBlocks(const CameraData& camera, int width, int height)
{
    QByteArray blocks;
    const QByteArray exif = ExifForWrittenPicture(camera.Exif, width, height);
    if (!exif.isEmpty())
        blocks += Block(MarkerAPP1, exif);
    if (!camera.Iptc.isEmpty())
        blocks += Block(MarkerAPP13, camera.Iptc);
    return blocks;
}

qsizetype CameraBlocksPlace(const char* jpeg, qsizetype size)
{
    if (size < 4 || uint8_t(jpeg[0]) != 0xFF || uint8_t(jpeg[1]) != MarkerSOI)
        return -1;
    if (size >= 6 && uint8_t(jpeg[2]) == 0xFF && uint8_t(jpeg[3]) == MarkerAPP0)
        return std::min<qsizetype>(size, 4 + (uint8_t(jpeg[4]) << 8 | uint8_t(jpeg[5])));
    return 2;
}
