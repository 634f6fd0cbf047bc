#pragma once
// Writes small TIFF-structured blocks for the tests: EXIF blocks with any
// directories and values, maker notes laid out as each camera maker lays them
// out, and JPEG files made of chosen segments.

#include <QByteArray>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <utility>
#include <vector>

// Tags the orientation and camera-data tests write.
namespace ExifTag {
constexpr uint16_t Orientation = 0x0112;
constexpr uint16_t ExifPointer = 0x8769;
constexpr uint16_t PixelX = 0xA002;
constexpr uint16_t PixelY = 0xA003;
}  // namespace ExifTag

struct BuiltEntry {
    BuiltEntry(uint16_t entryTag, uint16_t entryType, uint32_t entryCount, QByteArray entryValue)
        : tag(entryTag), type(entryType), count(entryCount), value(std::move(entryValue))
    {}
    uint16_t tag = 0;
    uint16_t type = 0;
    uint32_t count = 0;
    QByteArray value;  // the value's bytes; placed after the directory when longer than 4
    // A value that depends on the offset where it lands (maker notes).
    std::function<QByteArray(uint32_t offset)> placed;
    int child = -1;         // a sub-directory: the value is that directory's offset
    bool rawField = false;  // value holds the 4-byte value field verbatim
};

class ByteOrder {
public:
    explicit ByteOrder(bool bigEndian) : big(bigEndian) {}
    bool big;
    QByteArray U16(uint32_t v) const;
    QByteArray U32(uint32_t v) const;
    QByteArray Shorts(std::initializer_list<uint32_t> values) const;
    QByteArray Rationals(std::initializer_list<std::pair<int64_t, int64_t>> values) const;
    QByteArray Header() const;  // "II*\0" or "MM\0*" with IFD0 at 8
};

// Entry builders.
BuiltEntry ShortEntry(const ByteOrder& order, uint16_t tag, std::initializer_list<uint32_t> values, uint16_t type = 3);
BuiltEntry LongEntry(const ByteOrder& order, uint16_t tag, uint32_t value);
BuiltEntry AsciiEntry(uint16_t tag, const QByteArray& text);  // NUL added
BuiltEntry RationalEntry(const ByteOrder& order, uint16_t tag,
                         std::initializer_list<std::pair<int64_t, int64_t>> values, uint16_t type = 5);
BuiltEntry UndefinedEntry(uint16_t tag, const QByteArray& bytes);
BuiltEntry RawEntry(const ByteOrder& order, uint16_t tag, uint16_t type, uint32_t count, uint32_t valueField);

// One directory at the given offset (in whatever offset space the reader will
// use) with its long values right after it.
QByteArray WriteDirectory(const ByteOrder& order, const std::vector<BuiltEntry>& entries, uint32_t offset,
                          uint32_t next, const std::vector<uint32_t>& childOffsets = {});

class TiffBlock {
public:
    explicit TiffBlock(bool bigEndian) : order(bigEndian) { ifds_.emplace_back(); }
    ByteOrder order;
    int AddIfd();
    void Add(int ifd, BuiltEntry entry) { ifds_[ifd].entries.push_back(std::move(entry)); }
    void Link(int ifd, uint16_t tag, int child);
    void SetNext(int ifd, int next) { ifds_[ifd].next = next; }
    // Header, then every directory in order, each followed by its values.
    QByteArray Tiff() const;
    // The APP1 payload: "Exif\0\0" and the TIFF block.
    QByteArray App1() const { return QByteArray("Exif\0\0", 6) + Tiff(); }

private:
    struct Ifd {
        std::vector<BuiltEntry> entries;
        int next = -1;
    };
    std::vector<Ifd> ifds_;
};

// FF D8, each (marker, payload) as a segment with its length, a tiny scan, FF D9.
QByteArray JpegWith(const std::vector<std::pair<uint8_t, QByteArray>>& segments);

// Maker notes as the cameras write them; noteOffset is the TIFF offset where the
// note's first byte lands (needed where offsets count from the TIFF header).
QByteArray CanonNote(const ByteOrder& order, uint32_t noteOffset, const std::vector<BuiltEntry>& entries);
QByteArray NikonType3Note(const ByteOrder& order, const std::vector<BuiltEntry>& entries);
QByteArray FujiNote(const std::vector<BuiltEntry>& littleEndianEntries);
QByteArray PrefixedNote(const QByteArray& prefix, const ByteOrder& order, uint32_t noteOffset,
                        const std::vector<BuiltEntry>& entries);
