#include "main/catalogue/HeaderSizes.h"

#include "main/catalogue/ThumbStrip.h"
#include "platform/core/ByteReader.h"
#include "platform/core/SysUtils.h"

namespace {

// No frame is wider or higher than this; a header beyond it is damaged.
constexpr int MaxAviSide = 65535;

}  // namespace

uint16_t ReadBigEndianWord(TStream& stream)
{
    uint8_t bytes[2] = {0, 0};
    stream.Read(bytes, 2);
    return ByteReader<EReadError>(bytes, 2, QStringLiteral("JPEG marker length")).BE16();
}

void ReadJpegSize(const QString& path, int& width, int& height)
{
    width = 0;
    height = 0;
    TFileStream stream(path, fmOpenRead | fmShareDenyWrite);
    uint8_t start[2];
    if (stream.Read(start, 2) != 2 || start[0] != 0xFF || start[1] != 0xD8)
        return;
    uint8_t byte = 0;
    bool gotData = stream.Read(&byte, 1) == 1;
    while (gotData && byte == 0xFF) {
        uint8_t marker = 0;
        gotData = stream.Read(&marker, 1) == 1;
        if (!gotData)
            break;
        if (marker == 0xFF || marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7))
            continue;  // fill byte or a marker without a length: the next byte is a marker code
        if (marker == 0xC0 || marker == 0xC1) {
            stream.Seek(3, soCurrent);
            height = ReadBigEndianWord(stream);
            width = ReadBigEndianWord(stream);
            break;
        }
        const int length = ReadBigEndianWord(stream);
        if (length < 2)
            break;  // a damaged length would walk backwards
        stream.Seek(length - 2, soCurrent);
        gotData = stream.Read(&byte, 1) == 1;
    }
}

void ReadAviFrameSize(const QString& path, int& width, int& height)
{
    TFileStream stream(path, fmOpenRead | fmShareDenyWrite);
    uint8_t bytes[8] = {};
    stream.SetPosition(64);
    stream.Read(bytes, 8);
    ByteReader<EReadError> frame(bytes, 8, QStringLiteral("AVI main header"));
    width = int(int32_t(frame.LE32()));
    height = int(int32_t(frame.LE32()));
    const auto plausible = [](int side) { return side >= 1 && side <= MaxAviSide; };
    if (!plausible(width) || !plausible(height))
        width = height = ThumbCellSize;  // the size fields of the failure cell
}
