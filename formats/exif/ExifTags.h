#pragma once
// The building blocks shared by the EXIF, IPTC and maker-note readers: the tag
// record, byte-order aware access to a block of bytes (1-based positions, as the
// directory offsets are counted), value formatting and the display decoders.

#include "platform/core/ByteReader.h"
#include "platform/core/SysUtils.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <initializer_list>
#include <vector>

// Raised when a read would leave the bytes being walked; the walkers catch it
// where a damaged entry or directory ends.
class EExifRange : public Exception {
    using Exception::Exception;
};

// Bounded reads of metadata bytes; a read past the end raises EExifRange.
using ExifBytes = ByteReader<EExifRange>;

// What a decoder may write besides its result: whole report lines of its own.
struct TDecoderLines {
    QString text;       // "\r\n" + label + " = " + value, per line
    bool used = false;  // the decoder writes lines instead of one value
};
// Rewrites a display text into a friendlier one.
using TTagDecoder = QString (*)(const QString& text, TDecoderLines& lines);

// TIFF field types.
enum TFieldType : uint16_t {
    ftByte = 1,
    ftAscii = 2,
    ftShort = 3,
    ftLong = 4,
    ftRational = 5,
    ftSByte = 6,
    ftUndefined = 7,
    ftSShort = 8,
    ftSLong = 9,
    ftSRational = 10,
    ftFloat = 11,
    ftDouble = 12,
};
// Bytes per item of a field type; 0 for type 0 and types above 12.
int FieldItemSize(int fieldType);

struct TTagEntry {
    int32_t Kind = 0;     // 0: tag of the directory walk, 1: maker-note tag
    uint16_t Format = 0;  // TIFF field type
    uint16_t Record = 0;  // IPTC record number
    uint16_t Tag = 0;     // tag or dataset number; 0 is never stored
    QString Name;
    QString Description;
    QString CodeTable;  // "1:Name,2:Other"
    QString Value;      // display text
    QByteArray Raw;
    int32_t Position = 0;  // 1-based position of Raw in the block
    QString FormatText;    // pattern applied to the display text
    int32_t Size = 0;
    TTagDecoder Decoder = nullptr;
};

// One row of a constant tag table.
struct TTagRow {
    uint16_t tag = 0;
    const char* name = "";
    const char* description = "";
    const char* codeTable = "";
    const char* formatText = "";
    TTagDecoder decoder = nullptr;
};
// The entry of a row; an empty description becomes the name with a blank before
// every capital that follows a non-capital ("ExifImageWidth" -> "Exif Image Width").
TTagEntry EntryOfRow(const TTagRow& row);

// Bytes and their byte order ("MM" big-endian, "II" little-endian).
class tEndInd {
public:
    QByteArray Data;
    bool BigEndian = false;

    // Unsigned 16-bit and 32-bit values at a 1-based position; EExifRange when
    // the bytes are not all inside Data.
    uint32_t Get16(int64_t position) const;
    uint32_t Get32(int64_t position) const;
    // The bytes as one number in the byte order, low 32 bits kept.
    uint32_t RawToInteger(const QByteArray& bytes) const;

    // The display text of a value (see the .cpp for the rules).
    QString FormatValue(const QByteArray& raw, int fieldType, const QString& codeTable,
                        const QString& formatText) const;
    // The numeric value of a value's bytes: integers, rationals as a quotient, else 0.
    double NumericValue(const QByteArray& raw, int fieldType) const;
};

// count bytes of data from the 1-based position, shortened at the end; empty
// when the position lies outside.
QByteArray CopyBytes(const QByteArray& data, int64_t position, int64_t count);
// The name a code table gives a number, empty when it has none.
QString CodeName(const QString& codeTable, const QString& key);
QString CodeName(const QString& codeTable, long long number);
// At most 50 characters, control characters shown as ".".
QString Printable(const QString& text);
// "n/d" or "w n/d" as a number; 0 for anything else.
double RationalTextValue(const QString& text);
// The comma-separated parts of a display text, trimmed.
QStringList SplitItems(const QString& text);
// printf-style formatting of numbers with the locale's decimal separator.
QString FormatNumbers(const char* pattern, std::initializer_list<double> values);
// A byte string as text, one character per byte.
inline QString BytesText(const QByteArray& bytes) { return QString::fromLatin1(bytes); }

// Decoders of the EXIF and GPS tables.
QString DecodeComponents(const QString& text, TDecoderLines& lines);
QString DecodeShutterSpeed(const QString& text, TDecoderLines& lines);
QString DecodeFlash(const QString& text, TDecoderLines& lines);
QString DecodeUserComment(const QString& text, TDecoderLines& lines);
QString DecodeWideText(const QString& text, TDecoderLines& lines);
QString DecodeCoordinate(const QString& text, TDecoderLines& lines);
QString DecodeTime(const QString& text, TDecoderLines& lines);
