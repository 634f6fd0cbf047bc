/*
 * Walks a metafile record by record before the conversion libraries read it, raises
 * EInvalidGraphic at the first thing that does not fit, and returns the picture's size and the
 * length up to its end record. CheckMetafile picks the EMF or WMF walk from the leading bytes. The
 * EMF walk also asks the metafile library about each record, while the WMF walk checks the counts
 * itself and follows the mapping records to find the device box. Both test record bounds before
 * reading a record's contents, and share the bitmap and pixel checks.
 */
#include "platform/graphics/MetafileCheck.h"

#include "platform/core/ByteReader.h"
#include "platform/core/Limits.h"
#include "platform/core/SysUtils.h"
#include "platform/graphics/MetafileLibrary.h"

#include <uemf.h>

#include <cstdlib>

namespace {

using Reader = ByteReader<EInvalidGraphic>;

constexpr uint32_t kPlaceableKey = 0x9AC6CDD7;
// The placeable header stands before the ordinary one, so the first record lies at byte 40 (22 +
// 18) of a placeable file and at byte 18 of a plain one.
constexpr int64_t kPlaceableSize = 22;
constexpr int64_t kWmfHeaderSize = 18;
// The header fields read here end at byte 68, so a file of this length holds them all.
constexpr int64_t kEmfHeaderMinSize = 88;

// WMF record functions the check reads.
constexpr uint16_t kWmfEof = 0x0000;
constexpr uint16_t kWmfSetMapMode = 0x0103;
constexpr uint16_t kWmfSetWindowOrg = 0x020B;
constexpr uint16_t kWmfSetWindowExt = 0x020C;
constexpr uint16_t kWmfSetViewportOrg = 0x020D;
constexpr uint16_t kWmfSetViewportExt = 0x020E;
constexpr int kMmText = 1;
constexpr int kMmIsotropic = 7;
constexpr int kMmAnisotropic = 8;

// The mapping state that the records set, as GDI keeps it (last value wins).
struct WmfMapping {
    int mode = kMmText;
    double windowOrg[2] = {0, 0};
    double windowExt[2] = {1, 1};
    double viewportOrg[2] = {0, 0};
    double viewportExt[2] = {1, 1};
    // The extents start at 1, which cannot be told from a value the file set; these flags let Map
    // refuse a scaled mode whose extents no record gave.
    bool windowExtSet = false;
    bool viewportExtSet = false;

    // The logical point (x, y) in device units; false when the mode is one this does not map.
    bool Map(double x, double y, double* out) const
    {
        const double logical[2] = {x, y};
        for (int i = 0; i < 2; ++i) {
            // Text mode only shifts the point; the extents play no part.
            if (mode == kMmText) {
                out[i] = logical[i] - windowOrg[i] + viewportOrg[i];
            } else if ((mode == kMmAnisotropic || mode == kMmIsotropic) && windowExtSet && viewportExtSet
                       && windowExt[i] != 0) {
                // With window origin 100, window extent 200, viewport extent 400 and viewport
                // origin 10, x = 150 maps to (150 - 100) * 400 / 200 + 10 = 110.
                out[i] = (logical[i] - windowOrg[i]) * viewportExt[i] / windowExt[i] + viewportOrg[i];
            } else {
                // out[0] may already be written when y fails, so callers must go by the result and
                // not by out.
                return false;
            }
        }
        return true;
    }
};

[[noreturn]] void Refuse(const QString& why)
{
    throw EInvalidGraphic(QStringLiteral("The metafile is damaged: %1").arg(why));
}

// Refuses a picture of no area or over the pixel cap.
void CheckPixels(int64_t width, int64_t height, const QString& what)
{
    if (width <= 0 || height <= 0)
        Refuse(QStringLiteral("%1 has no size").arg(what));
    // Each side is compared on its own first, so the product is formed only from sides within the
    // cap.
    if (width > limits::MaxPixelCount || height > limits::MaxPixelCount || width * height > limits::MaxPixelCount)
        throw EInvalidGraphic(
            QStringLiteral("The metafile is too large: %1 is %2 x %3 pixels").arg(what).arg(width).arg(height));
}

// A bitmap header at offset `at` of a record of `length` bytes starting at `record`.
void CheckBitmap(const Reader& reader, int64_t record, int64_t length, int64_t at)
{
    // 12 bytes is the shortest header. In a record shorter than that, length - 12 is negative and
    // any offset is refused.
    if (at < 0 || at > length - 12)
        Refuse(QStringLiteral("a bitmap header lies outside its record at offset %1").arg(record));
    const uint32_t headerSize = reader.LE32At(record + at);
    int64_t width = 0;
    int64_t height = 0;
    // The 12-byte header holds its width and height as unsigned 16-bit values, the longer ones as
    // signed 32-bit values.
    if (headerSize == 12) {
        width = reader.LE16At(record + at + 4);
        height = reader.LE16At(record + at + 6);
    } else {
        if (headerSize < 16 || at > length - 16)
            Refuse(QStringLiteral("a bitmap header in the record at offset %1 is cut short").arg(record));
        // The sizes the bitmap headers of the platform's versions have; the
        // metafile library loops on another, and on the short 16-byte header.
        if (headerSize != 40 && headerSize != 52 && headerSize != 56 && headerSize != 64 && headerSize != 108
            && headerSize != 124)
            Refuse(QStringLiteral("a bitmap header in the record at offset %1 is %2 bytes long")
                       .arg(record)
                       .arg(headerSize));
        // A bitmap stored top-down has a negative height; no bitmap has a
        // negative width, which the metafile library reads as a vast one.
        width = int64_t(int32_t(reader.LE32At(record + at + 4)));
        // Widened to 64 bits before taking the absolute value, since the lowest 32-bit number has
        // no positive 32-bit counterpart.
        height = std::llabs(int64_t(int32_t(reader.LE32At(record + at + 8))));
        // The colours it counts follow its header inside the record: a count
        // past the record's end would have the reader allocate that many.
        if (headerSize >= 40 && at <= length - 40) {
            // Colours are counted at four bytes each: a 40-byte header at offset 100 of a 200-byte
            // record leaves room for 15. If the header itself overruns the record, no positive
            // count passes.
            const int64_t colours = reader.LE32At(record + at + 32);
            if (colours > 0 && colours > (length - at - int64_t(headerSize)) / 4)
                Refuse(QStringLiteral("a bitmap's colour table lies outside its record at offset %1").arg(record));
        }
    }
    CheckPixels(width, height, QStringLiteral("a bitmap in it"));
}

// The header's description, nDescription UTF-16 characters at offDescription,
// lies inside the header record; the metafile library reads one that counts no
// characters up to its terminating zero.
void CheckDescription(const Reader& reader, int64_t headerLength)
{
    const int64_t characters = reader.LE32At(60);
    const int64_t offset = reader.LE32At(64);
    // Offset and count both zero mean that there is no description.
    if (offset == 0 && characters == 0)
        return;
    // The offset is tested first, so the remaining length is not negative. A header of 108 bytes
    // with the description at 88 has room for 10 characters.
    bool inside = offset <= headerLength && characters <= (headerLength - offset) / 2;
    if (inside && characters == 0) {
        // A count of zero with an offset passes only if a zero character is found before the
        // header record ends.
        inside = false;
        for (int64_t at = offset; at <= headerLength - 2 && !inside; at += 2)
            inside = reader.LE16At(at) == 0;
    }
    if (!inside)
        Refuse(QStringLiteral("its description lies outside its header record"));
}

// EMF records that carry a bitmap: where their (bitmap info offset, size) pair sits.
struct EmfBitmapField {
    uint32_t type;
    // Counted from the start of the record, with the size four bytes after the offset: for 48, the
    // offset is read at 48 and the size at 52.
    int64_t field;
};
constexpr EmfBitmapField kEmfBitmaps[] = {
    {U_EMR_BITBLT, 84},
    {U_EMR_STRETCHBLT, 84},
    {U_EMR_MASKBLT, 84},
    {U_EMR_PLGBLT, 100},
    {U_EMR_SETDIBITSTODEVICE, 48},
    {U_EMR_STRETCHDIBITS, 48},
    {U_EMR_ALPHABLEND, 84},
    {U_EMR_TRANSPARENTBLT, 84},
    {U_EMR_CREATEMONOBRUSH, 16},
    {U_EMR_CREATEDIBPATTERNBRUSHPT, 16},
};

// Checks the header, derives the size from the frame, then follows the record lengths from the
// header record to the end record. The caller has already matched the type and signature.
MetafileLayout CheckEnhanced(const uint8_t* data, const Reader& reader)
{
    const int64_t size = reader.Size();
    if (size < kEmfHeaderMinSize)
        Refuse(QStringLiteral("it is shorter than its header"));
    const uint32_t headerLength = reader.LE32At(4);
    if (headerLength < kEmfHeaderMinSize || headerLength % 4 != 0 || headerLength > size)
        Refuse(QStringLiteral("its header record is %1 bytes long").arg(headerLength));
    CheckDescription(reader, headerLength);
    // A record takes at least 8 bytes, its kind and its length, so 800 bytes can hold no more than
    // 100 records.
    if (reader.LE32At(52) > uint64_t(size) / 8)
        Refuse(QStringLiteral("its header counts %1 records in %2 bytes").arg(reader.LE32At(52)).arg(size));

    MetafileLayout layout;
    layout.enhanced = true;
    // Frame edges are signed 32-bit values; widening them keeps the subtraction from overflowing.
    const auto coordinate = [&](int64_t at) { return int64_t(int32_t(reader.LE32At(at))); };
    const int64_t frameWidth = coordinate(32) - coordinate(24);
    const int64_t frameHeight = coordinate(36) - coordinate(28);
    // An empty or reversed frame is passed as 0 and refused. So is one under 14 hundredths of a
    // millimetre, which rounds to no pixels.
    CheckPixels(frameWidth > 0 ? HundredthsOfMmToPixels(frameWidth) : 0,
                frameHeight > 0 ? HundredthsOfMmToPixels(frameHeight) : 0, QStringLiteral("its frame"));
    layout.width = HundredthsOfMmToPixels(frameWidth);
    layout.height = HundredthsOfMmToPixels(frameHeight);

    MetafileLibrary& library = Metafiles();
    int64_t at = 0;
    for (int64_t index = 0;; ++index) {
        if (at > size - 8)
            Refuse(QStringLiteral("it ends before its end record"));
        const uint32_t type = reader.LE32At(at);
        const uint32_t length = reader.LE32At(at + 4);
        // The minimum of 8 keeps the walk moving forward, and the bound by the rest of the file
        // keeps the reads of this record inside the data.
        if (length < 8 || length % 4 != 0 || length > size - at)
            Refuse(QStringLiteral("record %1 at offset %2 is %3 bytes long").arg(index).arg(at).arg(length));
        // The header kind must stand at record 0 and nowhere else; the comparison of the two
        // conditions refuses both a missing and a repeated header.
        if (type == 0 || type > U_EMR_MAX || (index == 0) != (type == U_EMR_HEADER))
            Refuse(QStringLiteral("record %1 at offset %2 is of kind %3").arg(index).arg(at).arg(type));
        for (const EmfBitmapField& bitmap : kEmfBitmaps) {
            if (bitmap.type != type)
                continue;
            // Both halves of the pair must lie in the record: a field at 48 needs a length of at
            // least 56.
            if (bitmap.field > int64_t(length) - 8)
                Refuse(QStringLiteral("record %1 at offset %2 is cut short").arg(index).arg(at));
            // A size of zero means the record carries no bitmap, so its offset is not looked at.
            if (reader.LE32At(at + bitmap.field + 4) != 0)
                CheckBitmap(reader, at, length, reader.LE32At(at + bitmap.field));
        }
        // The library gets a pointer without the size of the data, so the record's length must
        // have been checked against the file before this call.
        if (!library.EnhancedRecordSafe(reinterpret_cast<const char*>(data + at)))
            Refuse(QStringLiteral("record %1 at offset %2 (kind %3) does not hold what it says")
                       .arg(index)
                       .arg(at)
                       .arg(type));
        at += length;
        if (type == U_EMR_EOF)
            break;
    }
    // Ends just past the end record; Take cuts the data there.
    layout.length = at;
    return layout;
}

// The counts a WMF record gives for the points, polygons, palette entries or
// characters it carries must fit in the record: the metafile library sizes its
// buffers by them.
void CheckWmfCounts(const Reader& reader, int64_t index, int64_t at, uint32_t words, uint16_t function)
{
    // Not negative, because CheckWindows refuses records under three words before calling.
    const int64_t parameters = int64_t(words) - 3;  // the words after size and function
    const int64_t first = at + 6;
    int64_t needed = 0;
    switch (function) {
    case 0x0324:  // POLYGON
    case 0x0325:  // POLYLINE
        // When the count word itself is missing, needed becomes 1 and the record is refused below
        // without reading past it. Five points need 1 + 2 * 5 = 11 words.
        needed = parameters < 1 ? 1 : 1 + 2 * int64_t(reader.LE16At(first));
        break;
    case 0x0538: {  // POLYPOLYGON
        if (parameters < 1) {
            needed = 1;
            break;
        }
        const int64_t polygons = reader.LE16At(first);
        // One word for the number of polygons, one for each polygon's point count, then two for
        // each point: polygons of 3 and 4 points need 1 + 2 + 6 + 8 = 17.
        needed = 1 + polygons;
        // The loop runs only while needed fits, and needed already includes all the count words,
        // so each one read lies inside the record.
        for (int64_t i = 0; i < polygons && needed <= parameters; ++i)
            needed += 2 * int64_t(reader.LE16At(first + 2 + 2 * i));
        break;
    }
    case 0x00F7:  // CREATEPALETTE: version and count, then four bytes an entry
    case 0x0037:  // SETPALENTRIES
    case 0x0436:  // ANIMATEPALETTE: start and count, then four bytes an entry
        needed = parameters < 2 ? 2 : 2 + 2 * int64_t(reader.LE16At(first + 2));
        break;
    case 0x0521:  // TEXTOUT: the string's length in bytes, then the string
        // The string is padded to whole words: 5 bytes take 3 words, 4 with the length word.
        needed = parameters < 1 ? 1 : 1 + (int64_t(reader.LE16At(first)) + 1) / 2;
        break;
    case 0x0A32:  // EXTTEXTOUT: y, x, length, options, then the string
        needed = parameters < 4 ? 4 : 4 + (int64_t(reader.LE16At(first + 4)) + 1) / 2;
        break;
    default: return;
    }
    if (needed > parameters)
        Refuse(
            QStringLiteral("record %1 at offset %2 counts more than its %3 words hold").arg(index).arg(at).arg(words));
}

// Where the bitmap of a WMF bitmap record starts, or -1 when it carries none.
int64_t WmfBitmapOffset(uint16_t function, uint32_t words)
{
    // The high byte of the function gives the parameter words of the form without a bitmap: 0x0940
    // has 9, and with the 3 words of size and function such a record is 12 words long.
    const bool withoutBitmap = words == uint32_t(function >> 8) + 3;
    switch (function) {
    case 0x0940:  // DIBBITBLT
        // Offsets count from the start of the record, including its 6 bytes of size and function.
        // CheckBitmap tests whether they fall inside it.
        return withoutBitmap ? -1 : 22;
    case 0x0B41:  // DIBSTRETCHBLT
        return withoutBitmap ? -1 : 26;
    case 0x0F43:  // STRETCHDIB
        return 28;
    case 0x0142:  // DIBCREATEPATTERNBRUSH
        return 10;
    case 0x0D33:  // SETDIBTODEV
        return 24;
    default: return -1;
    }
}

// Checks the header, then walks the records up to the end record while gathering the mapping
// state. A placeable file takes its size from its box, a plain one from its first window extent.
MetafileLayout CheckWindows(const Reader& reader, bool placeable)
{
    const int64_t size = reader.Size();
    MetafileLayout layout;
    layout.placeable = placeable;
    const int64_t start = placeable ? kPlaceableSize : 0;
    if (size < start + kWmfHeaderSize)
        Refuse(QStringLiteral("it is shorter than its header"));
    if (placeable) {
        const auto coordinate = [&](int64_t at) { return int64_t(int16_t(reader.LE16At(at))); };
        const int64_t unitsPerInch = reader.LE16At(14);
        // Tested before pixels is used, because that divides by it.
        if (unitsPerInch == 0)
            Refuse(QStringLiteral("its placeable header gives no units per inch"));
        // Rounds to the nearest pixel and accepts a reversed box: 2880 units at 1440 per inch give
        // 192 pixels.
        const auto pixels = [&](int64_t units) { return (std::llabs(units) * 96 + unitsPerInch / 2) / unitsPerInch; };
        layout.width = int(pixels(coordinate(10) - coordinate(6)));
        layout.height = int(pixels(coordinate(12) - coordinate(8)));
        CheckPixels(layout.width, layout.height, QStringLiteral("its placeable box"));
    }
    const uint16_t type = reader.LE16At(start);
    const uint16_t version = reader.LE16At(start + 4);
    if ((type != 1 && type != 2) || reader.LE16At(start + 2) != 9 || (version != 0x0100 && version != 0x0300))
        Refuse(QStringLiteral("its header is not that of a Windows metafile"));
    const uint32_t largestRecord = reader.LE32At(start + 12);
    // Counted in 16-bit words. No record may be longer than this, so the header's figure is itself
    // held to the rest of the file.
    if (largestRecord < 3 || largestRecord > uint64_t(size - start) / 2)
        Refuse(QStringLiteral("its header gives %1 words as the largest record").arg(largestRecord));

    bool extentFound = false;
    WmfMapping mapping;
    int64_t at = start + kWmfHeaderSize;
    for (int64_t index = 0;; ++index) {
        if (at > size - 6)
            Refuse(QStringLiteral("it ends before its end record"));
        const uint32_t words = reader.LE32At(at);
        const uint16_t function = reader.LE16At(at + 4);
        if (words < 3 || words > largestRecord || words > uint64_t(size - at) / 2)
            Refuse(QStringLiteral("record %1 at offset %2 is %3 words long").arg(index).arg(at).arg(words));
        const int64_t length = int64_t(words) * 2;
        // Only the first extent sets the picture's size, one unit to a pixel; later ones still
        // change the mapping below.
        if (function == kWmfSetWindowExt && words >= 5 && !extentFound && !placeable) {
            extentFound = true;
            layout.height = int(std::llabs(int64_t(int16_t(reader.LE16At(at + 6)))));
            layout.width = int(std::llabs(int64_t(int16_t(reader.LE16At(at + 8)))));
        }
        if (words >= 4 && function == kWmfSetMapMode)
            mapping.mode = reader.LE16At(at + 6);
        if (words >= 5) {
            // The record stores y before x, so the words are swapped into x, y order. Five words
            // are 10 bytes, just enough for both.
            const double pair[2] = {double(int16_t(reader.LE16At(at + 8))), double(int16_t(reader.LE16At(at + 6)))};
            double* target = function == kWmfSetWindowOrg ? mapping.windowOrg
                : function == kWmfSetWindowExt            ? mapping.windowExt
                : function == kWmfSetViewportOrg          ? mapping.viewportOrg
                : function == kWmfSetViewportExt          ? mapping.viewportExt
                                                          : nullptr;
            if (target) {
                target[0] = pair[0];
                target[1] = pair[1];
                mapping.windowExtSet |= function == kWmfSetWindowExt;
                mapping.viewportExtSet |= function == kWmfSetViewportExt;
            }
        }
        CheckWmfCounts(reader, index, at, words, function);
        const int64_t bitmap = WmfBitmapOffset(function, words);
        if (bitmap >= 0)
            CheckBitmap(reader, at, length, bitmap);
        at += length;
        // Tested after the step forward, so the end record counts towards the length.
        if (function == kWmfEof)
            break;
    }
    // Two opposite corners in logical units, taken from the mapping as it stands after the last
    // record.
    double box[4] = {mapping.windowOrg[0], mapping.windowOrg[1], mapping.windowOrg[0] + mapping.windowExt[0],
                     mapping.windowOrg[1] + mapping.windowExt[1]};
    if (placeable) {
        // The placeable box replaces the window: left, top, right and bottom at bytes 6, 8, 10 and
        // 12.
        for (int i = 0; i < 4; ++i)
            box[i] = double(int16_t(reader.LE16At(6 + 2 * i)));
    }
    // The second corner is mapped only if the first was, and the box counts only when both were.
    // In text mode with origins at 0, an extent of 200 x 100 gives 0, 0, 200, 100.
    layout.deviceBoxKnown = (placeable || extentFound) && mapping.Map(box[0], box[1], layout.deviceBox)
        && mapping.Map(box[2], box[3], layout.deviceBox + 2);
    if (!placeable) {
        // Decided only after the walk, since the extent may come in any record before the end.
        if (!extentFound)
            Refuse(QStringLiteral("it gives no size (no placeable header, no window extent)"));
        CheckPixels(layout.width, layout.height, QStringLiteral("its window extent"));
    }
    layout.length = at;
    return layout;
}

}  // namespace

// Adding half of 2540 rounds to the nearest pixel for values from 0 up: 2540 hundredths, one inch,
// give 96.
int HundredthsOfMmToPixels(int64_t hundredths) { return int((hundredths * 96 + 1270) / 2540); }

MetafileLayout CheckMetafile(const uint8_t* data, int64_t size)
{
    const Reader reader(data, size, QStringLiteral("The metafile"));
    // The signature at byte 40 is needed too, because a plain WMF can also begin with 1. The size
    // of 44 covers both reads.
    if (size >= 44 && reader.LE32At(0) == U_EMR_HEADER && reader.LE32At(40) == U_ENHMETA_SIGNATURE)
        return CheckEnhanced(data, reader);
    if (size >= 4 && reader.LE32At(0) == kPlaceableKey)
        return CheckWindows(reader, true);
    // A plain WMF has no key of its own; its type and its header length of 9 words serve to
    // recognise it.
    if (size >= 4 && (reader.LE16At(0) == 1 || reader.LE16At(0) == 2) && reader.LE16At(2) == 9)
        return CheckWindows(reader, false);
    throw EInvalidGraphic(QStringLiteral("The data is not a Windows metafile (.wmf, .emf)"));
}
