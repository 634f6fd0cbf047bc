/*
 * Turns raw EXIF field values into readable text. tEndInd reads numbers in the byte order of its
 * data, and FormatValue cuts a field's bytes into items and joins their texts with commas. The
 * Decode functions share one signature and work on text, not bytes: those for times, coordinates
 * and shutter speeds parse "n/d" items back into numbers with RationalTextValue. Malformed numbers
 * and missing items mostly count as 0 instead of raising an error, so a damaged field still gives
 * some text.
 */
#include "formats/exif/ExifTags.h"

#include <QLocale>
#include <climits>
#include <cmath>

// The size in bytes of one item, with the field type as the index. An unknown type gives 0, which
// callers must expect: FormatValue tests for it before dividing by the size.
int FieldItemSize(int fieldType)
{
    static const int sizes[13] = {0, 1, 1, 2, 4, 8, 1, 1, 2, 4, 8, 4, 8};
    return fieldType >= 0 && fieldType <= 12 ? sizes[fieldType] : 0;
}

TTagEntry EntryOfRow(const TTagRow& row)
{
    TTagEntry entry;
    entry.Tag = row.tag;
    entry.Name = QString::fromUtf8(row.name);
    entry.Description = QString::fromUtf8(row.description);
    if (entry.Description.isEmpty()) {
        for (int i = 0; i < entry.Name.size(); ++i) {
            const QChar c = entry.Name[i];
            // A space goes only before a capital that follows a non-capital: "ExposureTime"
            // becomes "Exposure Time", while "GPSLatitude" stays whole.
            if (i > 0 && c.isUpper() && !entry.Name[i - 1].isUpper())
                entry.Description += QLatin1Char(' ');
            entry.Description += c;
        }
    }
    entry.CodeTable = QString::fromUtf8(row.codeTable);
    entry.FormatText = QString::fromUtf8(row.formatText);
    entry.Decoder = row.decoder;
    return entry;
}

// Positions count from 1, as in CopyBytes, hence the step down to a byte offset.
uint32_t tEndInd::Get16(int64_t position) const
{
    const ExifBytes bytes(Data.constData(), Data.size(), QStringLiteral("EXIF data"));
    return BigEndian ? bytes.BE16At(position - 1) : bytes.LE16At(position - 1);
}

uint32_t tEndInd::Get32(int64_t position) const
{
    const ExifBytes bytes(Data.constData(), Data.size(), QStringLiteral("EXIF data"));
    return BigEndian ? bytes.BE32At(position - 1) : bytes.LE32At(position - 1);
}

uint32_t tEndInd::RawToInteger(const QByteArray& bytes) const
{
    uint32_t value = 0;
    const int n = bytes.size();
    for (int i = 0; i < n; ++i) {
        // The most significant byte is taken first: from the front in big-endian data, from the
        // back otherwise. The bytes 01 02 give 258 or 513. Beyond four bytes the earlier ones are
        // shifted out, and no bytes give 0.
        const uint8_t b = static_cast<uint8_t>(bytes[BigEndian ? i : n - 1 - i]);
        value = value << 8 | b;
    }
    return value;
}

namespace {

// An integer item as the platform shows it: 8- and 16-bit items unsigned,
// 32-bit items as signed 32-bit integers.
long long IntegerItem(const tEndInd& order, const QByteArray& item, int fieldType)
{
    const uint32_t value = order.RawToInteger(item);
    if (fieldType == ftLong || fieldType == ftSLong)
        return static_cast<int32_t>(value);
    return value;
}

}  // namespace

QString tEndInd::FormatValue(const QByteArray& raw, int fieldType, const QString& codeTable,
                             const QString& formatText) const
{
    const int itemSize = FieldItemSize(fieldType);
    QString text;
    if (itemSize == 0) {
        text = QStringLiteral("0");
    } else {
        // The division drops an incomplete last item (7 bytes of 2-byte items give 3), and the cap
        // keeps a huge field from making endless text.
        const int items = std::min(int(raw.size() / itemSize), 128);
        QStringList parts;
        for (int i = 0; i < items; ++i) {
            const QByteArray item = raw.mid(i * itemSize, itemSize);
            switch (fieldType) {
            case ftRational:
            case ftSRational:
                parts << QStringLiteral("%1/%2")
                             .arg(static_cast<int32_t>(RawToInteger(item.left(4))))
                             .arg(static_cast<int32_t>(RawToInteger(item.mid(4, 4))));
                break;
            case ftFloat:
            case ftDouble: parts << QStringLiteral("-9999.99"); break;
            case ftAscii:
            case ftUndefined: parts << QStringLiteral("?"); break;
            default: {
                const long long number = IntegerItem(*this, item, fieldType);
                // A number the code table does not list adds an empty part, so the commas still
                // count the items.
                parts << (codeTable.isEmpty() ? QString::number(number) : CodeName(codeTable, number));
            }
            }
        }
        text = parts.join(QStringLiteral(", "));
    }
    if (formatText.isEmpty())
        return text;
    if (formatText.contains(QLatin1String("%s"))) {
        QString result = formatText;
        return result.replace(QLatin1String("%s"), text);
    }
    // Without "%s" the pattern goes to a printf-style call with one double, so it must hold one
    // floating-point conversion such as %4.2f; an integer conversion would misread the argument.
    return FormatNumbers(formatText.toLatin1().constData(), {NumericValue(raw, fieldType)});
}

double tEndInd::NumericValue(const QByteArray& raw, int fieldType) const
{
    switch (fieldType) {
    case ftByte:
    case ftShort:
    case ftLong:
    case ftSByte:
    case ftSShort:
    case ftSLong: return static_cast<int32_t>(RawToInteger(raw));
    case ftRational:
    case ftSRational: {
        if (raw.size() < 8)
            return 0;
        const int32_t numerator = static_cast<int32_t>(RawToInteger(raw.left(4)));
        const int32_t denominator = static_cast<int32_t>(RawToInteger(raw.mid(4, 4)));
        return denominator == 0 ? 0.0 : double(numerator) / double(denominator);
    }
    default: return 0;
    }
}

QByteArray CopyBytes(const QByteArray& data, int64_t position, int64_t count)
{
    if (position < 1 || position > data.size() || count <= 0)
        return {};
    // The count is cut to what the data holds: from 10 bytes, position 8 with count 5 gives the
    // last 3.
    const int64_t available = data.size() - (position - 1);
    return data.mid(position - 1, std::min(count, available));
}

QString CodeName(const QString& codeTable, const QString& key)
{
    // The added commas let the first and last entries match like the others and keep a key whole:
    // in "1:Yes,11:No" the key 1 finds ",1:" but never the end of 11. A name in the table
    // therefore cannot contain a comma.
    const QString table = QLatin1Char(',') + codeTable + QLatin1Char(',');
    const QString pattern = QLatin1Char(',') + key + QLatin1Char(':');
    const int at = table.indexOf(pattern);
    if (at < 0)
        return {};
    const int from = at + pattern.size();
    return table.mid(from, table.indexOf(QLatin1Char(','), from) - from);
}

QString CodeName(const QString& codeTable, long long number) { return CodeName(codeTable, QString::number(number)); }

QString Printable(const QString& text)
{
    QString result = text.left(50);
    for (QChar& c : result)
        if (c.unicode() < 32)
            c = QLatin1Char('.');
    return result;
}

// Reads "n/d" or "whole n/d": "1 1/2" gives (1 * 2 + 1) / 2 = 1.5. Text without a slash gives 0,
// even a plain "5", as does a zero denominator.
double RationalTextValue(const QString& text)
{
    const QString trimmed = text.trimmed();
    const int blank = trimmed.indexOf(QLatin1Char(' '));
    long long whole = 0;
    QString fraction = trimmed;
    bool ok = true;
    if (blank >= 0) {
        whole = trimmed.left(blank).toLongLong(&ok);
        fraction = trimmed.mid(blank + 1).trimmed();
    }
    const int slash = fraction.indexOf(QLatin1Char('/'));
    if (!ok || slash < 0)
        return 0;
    bool okN = false, okD = false;
    const long long n = fraction.left(slash).toLongLong(&okN);
    const long long d = fraction.mid(slash + 1).toLongLong(&okD);
    if (!okN || !okD || d == 0)
        return 0;
    return (double(whole) * double(d) + double(n)) / double(d);
}

QStringList SplitItems(const QString& text)
{
    QStringList items = text.split(QLatin1Char(','));
    for (QString& item : items)
        item = item.trimmed();
    return items;
}

QString FormatNumbers(const char* pattern, std::initializer_list<double> values)
{
    const double* v = values.begin();
    QString text;
    switch (values.size()) {
    case 1: text = QString::asprintf(pattern, v[0]); break;
    case 2: text = QString::asprintf(pattern, v[0], v[1]); break;
    case 3: text = QString::asprintf(pattern, v[0], v[1], v[2]); break;
    case 4: text = QString::asprintf(pattern, v[0], v[1], v[2], v[3]); break;
    default: return {};
    }
    // asprintf writes a point whatever the locale, so the locale's sign is put in here; this also
    // replaces points in the pattern's fixed text.
    const QString point = QLocale().decimalPoint();
    if (point != QLatin1String("."))
        text.replace(QLatin1Char('.'), point);
    return text;
}

QString DecodeComponents(const QString& text, TDecoderLines&)
{
    static const char* const names[7] = {"", "Y", "Cb", "Cr", "R", "G", "B"};
    QString result;
    for (QChar c : text.mid(1, 4))
        if (c.unicode() >= 1 && c.unicode() <= 6)
            result += QLatin1String(names[c.unicode()]);
    return result;
}

QString DecodeShutterSpeed(const QString& text, TDecoderLines&)
{
    // The value is a power of two: "7/1" gives 1/128, shown as "0.0078 sec (1/128)". Unreadable
    // text counts as 0 and so gives one second.
    const double t = 1.0 / std::pow(2.0, RationalTextValue(text));
    QString result = FormatNumbers("%4.4f sec", {t});
    // An extreme APEX value gives an exposure whose reciprocal no integer holds.
    const double reciprocal = 1.0 / t;
    if (t <= 0.5 && std::isfinite(reciprocal) && reciprocal < double(INT_MAX))
        result += QStringLiteral(" (1/%1)").arg(static_cast<int>(std::nearbyint(reciprocal)));
    return result;
}

// The number is a set of bits, each group adding its own words: 25 is 1 + 24 and gives "On, auto
// mode".
QString DecodeFlash(const QString& text, TDecoderLines&)
{
    const int f = text.trimmed().toInt();
    QString result = (f & 1) ? QStringLiteral("On") : QStringLiteral("Off");
    switch (f & 6) {
    case 2: result += QStringLiteral(", UNKNOWN"); break;
    case 4: result += QStringLiteral(", no strobe return"); break;
    case 6: result += QStringLiteral(", strobe return"); break;
    }
    switch (f & 0x18) {
    case 8: result += QStringLiteral(", forced"); break;
    case 16: result += QStringLiteral(", surpressed"); break;
    case 24: result += QStringLiteral(", auto mode"); break;
    }
    if (f & 0x20)
        result += QStringLiteral(", no flash function");
    if (f & 0x40)
        result += QStringLiteral(", red-eye reduction");
    return result;
}

// EXIF starts a user comment with an 8-byte character code, which is left out here.
QString DecodeUserComment(const QString& text, TDecoderLines&) { return text.mid(8); }

QString DecodeWideText(const QString& text, TDecoderLines&)
{
    const QStringList items = SplitItems(text);
    QString result;
    // Items come in pairs, one character each, and the first of a pair holds its code: "72, 0,
    // 105, 0" gives "Hi". Zero codes and an unpaired last item add nothing.
    for (int i = 0; i + 1 < items.size(); i += 2) {
        const int code = items[i].toInt();
        if (code != 0)
            result += QChar(static_cast<char16_t>(code & 0xFF));
    }
    return result;
}

namespace {
double ItemValue(const QStringList& items, int index)
{
    return index < items.size() ? RationalTextValue(items[index]) : 0.0;
}
}  // namespace

QString DecodeCoordinate(const QString& text, TDecoderLines&)
{
    const QStringList items = SplitItems(text);
    const double degrees = ItemValue(items, 0);
    double minutes = ItemValue(items, 1);
    double seconds = ItemValue(items, 2);
    // Some positions keep the seconds as a fraction of the minutes: 30.75 minutes with 0 seconds
    // becomes 30 minutes 45 seconds.
    if (seconds == 0) {
        seconds = (minutes - std::trunc(minutes)) * 60;
        minutes = std::trunc(minutes);
    }
    return FormatNumbers("%0.0f Degrees %0.0f Minutes %0.0f Seconds", {degrees, minutes, seconds});
}

QString DecodeTime(const QString& text, TDecoderLines&)
{
    const QStringList items = SplitItems(text);
    // The parts are rounded to whole numbers and not padded, so "9/1, 5/1, 0/1" gives "9:5:0".
    return FormatNumbers("%0.0f:%0.0f:%0.0f", {ItemValue(items, 0), ItemValue(items, 1), ItemValue(items, 2)});
}
