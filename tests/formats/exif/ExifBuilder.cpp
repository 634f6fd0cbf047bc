/*
 * Builds EXIF data byte by byte, so that tests can make blocks no camera or library would write.
 * Entries are made first, each with its value already in the chosen byte order, and are then
 * gathered into the directories of a TiffBlock. WriteDirectory turns one directory into bytes and
 * is shared by whole blocks and maker notes; the offset passed to it decides what the stored
 * offsets count from. Links between directories are kept as indexes and become offsets when Tiff
 * lays everything out. Nothing is checked on the way, so wrong types, counts and offsets come out
 * as given.
 */
#include "ExifBuilder.h"

// 0x0112 becomes 01 12 in big-endian order and 12 01 in little-endian order. Bits above the lowest
// 16 are dropped.
QByteArray ByteOrder::U16(uint32_t v) const
{
    QByteArray b(2, '\0');
    b[big ? 0 : 1] = char(v >> 8);
    b[big ? 1 : 0] = char(v);
    return b;
}

QByteArray ByteOrder::U32(uint32_t v) const
{
    QByteArray b(4, '\0');
    for (int i = 0; i < 4; ++i)
        b[big ? 3 - i : i] = char(v >> (8 * i));
    return b;
}

QByteArray ByteOrder::Shorts(std::initializer_list<uint32_t> values) const
{
    QByteArray b;
    for (uint32_t v : values)
        b += U16(v);
    return b;
}

QByteArray ByteOrder::Rationals(std::initializer_list<std::pair<int64_t, int64_t>> values) const
{
    QByteArray b;
    // The 64-bit pairs are cut to 32 bits, so signed and unsigned rationals go through the same
    // code: -1 is written as FF FF FF FF.
    for (const auto& [n, d] : values)
        b += U32(uint32_t(n)) + U32(uint32_t(d));
    return b;
}

QByteArray ByteOrder::Header() const { return big ? QByteArray("MM\0*", 4) + U32(8) : QByteArray("II*\0", 4) + U32(8); }

BuiltEntry ShortEntry(const ByteOrder& order, uint16_t tag, std::initializer_list<uint32_t> values, uint16_t type)
{
    return {tag, type, uint32_t(values.size()), order.Shorts(values)};
}

BuiltEntry LongEntry(const ByteOrder& order, uint16_t tag, uint32_t value) { return {tag, 4, 1, order.U32(value)}; }

BuiltEntry AsciiEntry(uint16_t tag, const QByteArray& text)
{
    // The count includes the closing NUL, as TIFF asks for: "Canon" has a count of 6.
    return {tag, 2, uint32_t(text.size() + 1), text + QByteArray(1, '\0')};
}

BuiltEntry RationalEntry(const ByteOrder& order, uint16_t tag,
                         std::initializer_list<std::pair<int64_t, int64_t>> values, uint16_t type)
{
    return {tag, type, uint32_t(values.size()), order.Rationals(values)};
}

BuiltEntry UndefinedEntry(uint16_t tag, const QByteArray& bytes) { return {tag, 7, uint32_t(bytes.size()), bytes}; }

// The four bytes go into the entry untouched, whatever type and count claim, which allows an
// offset that points nowhere or a count without values.
BuiltEntry RawEntry(const ByteOrder& order, uint16_t tag, uint16_t type, uint32_t count, uint32_t valueField)
{
    BuiltEntry entry{tag, type, count, order.U32(valueField)};
    entry.rawField = true;
    return entry;
}

QByteArray WriteDirectory(const ByteOrder& order, const std::vector<BuiltEntry>& entries, uint32_t offset,
                          uint32_t next, const std::vector<uint32_t>& childOffsets)
{
    // A directory is a 2-byte count, 12 bytes for each entry and the 4-byte link to the next one.
    // At offset 8 with two entries, the values start at 8 + 2 + 24 + 4 = 38.
    const uint32_t valuesStart = offset + 2 + 12 * uint32_t(entries.size()) + 4;
    QByteArray directory = order.U16(uint32_t(entries.size()));
    QByteArray values;
    for (const BuiltEntry& entry : entries) {
        directory += order.U16(entry.tag) + order.U16(entry.type) + order.U32(entry.count);
        QByteArray value = entry.value;
        // The child's index is replaced by its offset here. An index outside childOffsets throws,
        // so directories with links need the full list.
        if (entry.child >= 0)
            value = order.U32(childOffsets.at(entry.child));
        const uint32_t at = valuesStart + uint32_t(values.size());
        // A placed value is made only now, when the offset it would have among the long values is
        // known.
        if (entry.placed)
            value = entry.placed(at);
        if (entry.rawField || value.size() <= 4) {
            // Short values are filled up with zeros on the right to four bytes, in either byte
            // order.
            directory += value.leftJustified(4, '\0', true);
        } else {
            directory += order.U32(at);
            values += value;
            // Values of odd length get a filler byte, so the next one starts an even number of
            // bytes after the first. The entry's count does not include it.
            if (values.size() % 2)
                values += '\0';
        }
    }
    return directory + order.U32(next) + values;
}

int TiffBlock::AddIfd()
{
    ifds_.emplace_back();
    return int(ifds_.size()) - 1;
}

void TiffBlock::Link(int ifd, uint16_t tag, int child)
{
    // The 0 merely holds the place; WriteDirectory puts the child's offset there through the
    // index.
    BuiltEntry entry{tag, 4, 1, order.U32(0)};
    entry.child = child;
    ifds_[ifd].entries.push_back(entry);
}

QByteArray TiffBlock::Tiff() const
{
    // Directory sizes do not depend on where they land, so one pass finds the offsets.
    std::vector<uint32_t> offsets;
    uint32_t at = 8;
    for (const Ifd& ifd : ifds_) {
        offsets.push_back(at);
        // This pass uses zeros for the child offsets, since just the size is wanted. Each
        // directory starts where the one before it, with its values, ended.
        at += uint32_t(WriteDirectory(order, ifd.entries, at, 0, std::vector<uint32_t>(ifds_.size(), 0)).size());
    }
    QByteArray tiff = order.Header();
    for (size_t i = 0; i < ifds_.size(); ++i) {
        // An offset of 0 ends the chain, and that is what a directory without SetNext gets. A
        // directory may name itself or an earlier one, which gives a reader a loop to cope with.
        const uint32_t next = ifds_[i].next >= 0 ? offsets[ifds_[i].next] : 0;
        tiff += WriteDirectory(order, ifds_[i].entries, offsets[i], next, offsets);
    }
    return tiff;
}

QByteArray JpegWith(const std::vector<std::pair<uint8_t, QByteArray>>& segments)
{
    QByteArray jpeg("\xFF\xD8", 2);
    for (const auto& [marker, payload] : segments) {
        // The length counts its own two bytes, so a payload of 20 bytes is written as 22. It has
        // to fit 16 bits, which limits a payload to 65533 bytes.
        const int length = payload.size() + 2;
        jpeg += char(0xFF);
        jpeg += char(marker);
        jpeg += char(length >> 8);
        jpeg += char(length & 0xFF);
        jpeg += payload;
    }
    jpeg += QByteArray("\xFF\xDA\x00\x02\x12\x34\xFF\xD9", 8);
    return jpeg;
}

QByteArray PrefixedNote(const QByteArray& prefix, const ByteOrder& order, uint32_t noteOffset,
                        const std::vector<BuiltEntry>& entries)
{
    // The directory starts after the prefix, and its offsets count from the outer TIFF header: a
    // note at 100 with a prefix of 10 bytes has its directory at 110.
    return prefix + WriteDirectory(order, entries, noteOffset + uint32_t(prefix.size()), 0);
}

QByteArray CanonNote(const ByteOrder& order, uint32_t noteOffset, const std::vector<BuiltEntry>& entries)
{
    return PrefixedNote(QByteArray(), order, noteOffset, entries);
}

QByteArray NikonType3Note(const ByteOrder& order, const std::vector<BuiltEntry>& entries)
{
    // "Nikon", version 2.10, then a TIFF header of its own; offsets count from it.
    return QByteArray("Nikon\0\x02\x10\0\0", 10) + order.Header() + WriteDirectory(order, entries, 8, 0);
}

QByteArray FujiNote(const std::vector<BuiltEntry>& littleEndianEntries)
{
    const ByteOrder little(false);
    // The 12 is the 8-byte name plus this 4-byte offset itself. Offsets count from the note's
    // first byte and are little-endian even inside a big-endian photo.
    return QByteArray("FUJIFILM", 8) + little.U32(12) + WriteDirectory(little, littleEndianEntries, 12, 0);
}
