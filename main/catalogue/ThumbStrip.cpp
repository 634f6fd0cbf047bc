#include "main/catalogue/ThumbStrip.h"

#include "main/catalogue/CacheFiles.h"
#include "platform/core/ByteReader.h"
#include "platform/core/SafeWrite.h"
#include "platform/core/SysUtils.h"

#include <QtEndian>
#include <vector>

namespace {

constexpr int FileHeaderSize = 14;
constexpr int InfoHeaderSize = 40;

int64_t StrideOf(int64_t width) { return (width * 3 + 3) & ~int64_t(3); }

// A strip that is no regular file (a FIFO would block the open) is damaged.
std::unique_ptr<TFileStream> OpenStrip(const QString& fileName)
{
    CacheFiles::RequireRegularFile(fileName);
    return std::make_unique<TFileStream>(fileName, fmOpenRead | fmShareDenyWrite);
}

}  // namespace

ThumbStripReader::ThumbStripReader(const QString& fileName) : stream_(OpenStrip(fileName))
{
    uint8_t header[FileHeaderSize + InfoHeaderSize];
    if (stream_->Read(header, sizeof header) != int64_t(sizeof header) || header[0] != 'B' || header[1] != 'M')
        throw EInvalidGraphic(QStringLiteral("Thumbnail strip %1 is not a bitmap file").arg(fileName));
    const ByteReader<EInvalidGraphic> fields(header, sizeof header, QStringLiteral("thumbnail strip header"));
    const uint32_t infoSize = fields.LE32At(FileHeaderSize);
    const auto width = int32_t(fields.LE32At(FileHeaderSize + 4));
    const auto height = int32_t(fields.LE32At(FileHeaderSize + 8));
    const uint16_t bitCount = fields.LE16At(FileHeaderSize + 14);
    const uint32_t compression = fields.LE32At(FileHeaderSize + 16);
    if (infoSize < InfoHeaderSize || width < 0 || (height != ThumbCellSize && height != -ThumbCellSize)
        || bitCount != 24 || compression != 0)
        throw EInvalidGraphic(QStringLiteral("Thumbnail strip %1 is not a 24-bit bitmap %2 pixels high")
                                  .arg(fileName)
                                  .arg(ThumbCellSize));
    width_ = width;
    bottomUp_ = height > 0;
    dataOffset_ = fields.LE32At(10);
    stride_ = StrideOf(width_);
    if (dataOffset_ < FileHeaderSize + InfoHeaderSize || stream_->Size() < dataOffset_ + stride_ * ThumbCellSize)
        throw EInvalidGraphic(QStringLiteral("Thumbnail strip %1 is cut short").arg(fileName));
}

void ThumbStripReader::ReadRow(int y, uint8_t* dest)
{
    const int fileRow = bottomUp_ ? ThumbCellSize - 1 - y : y;
    stream_->SetPosition(dataOffset_ + stride_ * fileRow);
    stream_->ReadBuffer(dest, int64_t(width_) * 3);
}

bool ThumbStripRowFramed(const uint8_t* row, int cellCount)
{
    for (int64_t cell = 0; cell < cellCount; ++cell)
        for (const uint8_t* pixel : {row + cell * ThumbCellSize * 3, row + ((cell + 1) * ThumbCellSize - 1) * 3})
            if (pixel[0] != 0xFF || pixel[1] != 0xFF || pixel[2] != 0xFF)
                return false;
    return true;
}

bool ThumbStripHolds(const QString& fileName, int cellCount)
{
    try {
        ThumbStripReader strip(fileName);
        if (strip.Width() / ThumbCellSize < cellCount)
            return false;
        std::vector<uint8_t> row(size_t(strip.Width()) * 3);
        for (int y : {0, ThumbCellSize - 1}) {
            strip.ReadRow(y, row.data());
            if (!ThumbStripRowFramed(row.data(), cellCount))
                return false;
        }
        return true;
    } catch (const Exception&) {
        return false;
    }
}

void WriteThumbStrip(const QString& fileName, int cellCount, const std::function<void(int y, uint8_t* row)>& fillRow)
{
    const int64_t width = int64_t(cellCount) * ThumbCellSize;
    CheckPixelCount(width, ThumbCellSize);
    const int64_t stride = StrideOf(width);
    const int64_t imageSize = stride * ThumbCellSize;
    const int64_t dataOffset = FileHeaderSize + InfoHeaderSize;

    uint8_t header[FileHeaderSize + InfoHeaderSize] = {};
    header[0] = 'B';
    header[1] = 'M';
    qToLittleEndian<uint32_t>(uint32_t(dataOffset + imageSize), header + 2);
    qToLittleEndian<uint32_t>(uint32_t(dataOffset), header + 10);
    uint8_t* info = header + FileHeaderSize;
    qToLittleEndian<uint32_t>(InfoHeaderSize, info);
    qToLittleEndian<int32_t>(int32_t(width), info + 4);
    qToLittleEndian<int32_t>(ThumbCellSize, info + 8);  // bottom-up rows
    qToLittleEndian<uint16_t>(1, info + 12);
    qToLittleEndian<uint16_t>(24, info + 14);
    qToLittleEndian<uint32_t>(uint32_t(imageSize), info + 20);

    ReplaceFile(
        fileName,
        [&](TStream& out) {
            out.WriteBuffer(header, sizeof header);
            std::vector<uint8_t> row(size_t(stride), 0);
            for (int fileRow = 0; fileRow < ThumbCellSize; ++fileRow) {
                fillRow(ThumbCellSize - 1 - fileRow, row.data());
                out.WriteBuffer(row.data(), stride);
            }
        },
        ReplaceFlush::WrittenBack);
}
