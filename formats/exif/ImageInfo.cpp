/*
 * Turns TIFF directories into tag records, report text and a few ready-made fields.
 * ProcessDirectory starts a recursive pass: Walk checks the entry count against the data, and
 * WalkEntry decodes an entry, lets TakeField pick out the fields, descends into sub-directories
 * and then stores the entry. Data and BigEndian must be set before a walk, and the thumbnail
 * directory can be walked only after the main one has found its offset. The lookups, the 35 mm
 * calculation and the summary work on what the walks have collected.
 */
#include "formats/exif/ImageInfo.h"

#include "formats/exif/ExifTables.h"
#include "formats/exif/ImgData.h"
#include "formats/exif/MakerNotes.h"

#include "platform/classes/Texts.h"

#include <climits>
#include <cmath>

namespace {

// Sub-directories deeper than this are not walked: real files nest three deep.
constexpr int MaxDirectoryDepth = 8;

enum : uint16_t {
    TagImageWidth = 0x0100,
    TagImageLength = 0x0101,
    TagCompression = 0x0103,
    TagMake = 0x010F,
    TagModel = 0x0110,
    TagDateTime = 0x0132,
    TagSubIFDs = 0x014A,
    TagExifOffset = 0x8769,
    TagGPSInfo = 0x8825,
    TagExifVersion = 0x9000,
    TagDateTimeOriginal = 0x9003,
    TagFlash = 0x9209,
    TagMakerNote = 0x927C,
    TagUserComment = 0x9286,
    TagExifImageWidth = 0xA002,
    TagExifImageLength = 0xA003,
    TagInteroperabilityOffset = 0xA005,
    TagFocalLength35mm = 0xA405,
};

// Codes 0 to 32 count, so NUL padding is trimmed along with blanks and line ends.
bool IsControlOrBlank(QChar c) { return c.unicode() <= 32; }

// The text of a user comment: the 8-byte character-code prefix skipped, blanks
// and control characters trimmed at both ends.
QString UserCommentText(const QByteArray& raw)
{
    // A value of 8 bytes or fewer gives an empty text here, and the loops below then do nothing.
    QString text = BytesText(raw.mid(8));
    int from = 0;
    int to = text.size();
    while (from < to && IsControlOrBlank(text[from]))
        ++from;
    while (to > from && IsControlOrBlank(text[to - 1]))
        --to;
    return text.mid(from, to - from);
}

}  // namespace

// NaN and infinities give 0. The limits are tested before the cast because converting a double
// outside the int range is undefined behaviour; 3e9, for example, comes back as INT_MAX.
int RoundToInt(double value)
{
    if (!std::isfinite(value))
        return 0;
    const double rounded = std::nearbyint(value);
    if (rounded >= double(INT_MAX))
        return INT_MAX;
    if (rounded <= double(INT_MIN))
        return INT_MIN;
    return static_cast<int>(rounded);
}

TImageInfo::TImageInfo(TimgData* owner, int buildFlags) : Owner(owner), BuildFlags(buildFlags) {}

// Without an owner the error text is dropped.
void TImageInfo::SetOwnerError(const QString& text)
{
    if (Owner)
        Owner->ErrorText = text;
}

void TImageInfo::ProcessDirectory(int64_t start, int64_t base, const QString& /*name*/, int kind, int64_t length)
{
    // Only the very first walk can set the base; visited_ is filled from then on, so later walks
    // leave it alone.
    if (kind == 1 && visited_.isEmpty())
        tiffBase_ = base;
    Walk(start, base, kind, length, 0);
}

void TImageInfo::ProcessThumbnailDirectory()
{
    // In a JPEG's EXIF section TIFF offset 0 is position 9, after 2 length bytes and the 6-byte
    // Exif header, so a raw offset of 500 puts IFD1 at position 509.
    ProcessDirectory(ThumbnailOffset + 9, 9, QStringLiteral("Thumbnail"), 4, ThumbnailLength - 12);
}

// Walks one directory: a 16-bit entry count, 12 bytes per entry, then the 32-bit offset of the
// next directory. A bad size is reported to the owner and ends this directory without an
// exception, so a calling walk goes on with its next entry.
void TImageInfo::Walk(int64_t start, int64_t base, int kind, int64_t length, int depth)
{
    // Recorded before anything is read, so a directory that points back to itself or to a parent
    // is not entered again.
    visited_.insert({base, start});
    if (start < 1 || start + 1 > Data.size()) {
        SetOwnerError(QStringLiteral("Illegally sized directory"));
        return;
    }
    // A directory at position 17 with 10 entries has them at 19 to 138; entriesEnd is then 139 and
    // the next-directory link fills 139 to 142.
    const int64_t count = Get16(start);
    const int64_t entriesEnd = start + 2 + 12 * count;  // first position after the entries
    // The count must fit the TIFF data as declared and the bytes really there.
    if (2 + 12 * count > base + length || entriesEnd - 1 > Data.size()) {
        SetOwnerError(QStringLiteral("Illegally sized directory"));
        return;
    }
    // The link after IFD0 leads to the thumbnail directory. It is read before the entries, so a
    // sub-directory's link cannot replace one already found, and the +3 keeps all four bytes
    // inside Data. In TIFF mode it stays 0, which makes HasThumbnail answer false.
    if (kind == 1 && ThumbnailOffset == 0 && !TiffMode && entriesEnd + 3 <= Data.size()) {
        ThumbnailOffset = Get32(entriesEnd);
        // With base 9, length 994 and a link of 500 this gives 503.
        ThumbnailLength = base + length - ThumbnailOffset;
    }
    for (int64_t i = 0; i < count; ++i) {
        try {
            WalkEntry(start + 2 + 12 * i, base, kind, length, depth);
        } catch (const Exception&) {
            // A damaged entry ends only itself.
        }
    }
}

// Decodes one entry: tag at +0, type at +2, item count at +4, value or its offset at +8. The order
// of steps matters: TakeField may replace the text that is stored at the end, and a sub-directory
// is walked before its pointer entry is added, so its tags come first in Tags.
void TImageInfo::WalkEntry(int64_t position, int64_t base, int kind, int64_t length, int depth)
{
    const uint16_t tag = Get16(position);
    const int fieldType = Get16(position + 2);
    // The 64-bit product keeps a huge count from wrapping: 0xFFFFFFFF doubles come to over 34
    // billion bytes. An unknown type has item size 0 and is skipped like an empty value.
    const int64_t size = int64_t(Get32(position + 4)) * FieldItemSize(fieldType);
    if (size == 0)
        return;
    // Up to 4 bytes sit in the entry itself; a larger value, such as an 8-byte rational, lies at
    // an offset counted from the TIFF base.
    const int64_t valuePosition = size <= 4 ? position + 8 : base + Get32(position + 8);
    // raw is shorter than size when the value runs past the end of Data, so entry.Size is later
    // taken from raw.
    const QByteArray raw = CopyBytes(Data, valuePosition, size);

    const TTagRow* row = kind == 2 ? FindGpsRow(tag) : FindExifRow(tag);
    // A tag without a table row keeps Tag 0: AddTag refuses it, yet its line, with an empty
    // description, still goes into the report text.
    TTagEntry entry = row ? EntryOfRow(*row) : TTagEntry();

    QString text;
    if (fieldType == ftAscii) {
        text = BytesText(raw);
        if (text.endsWith(QChar(0)))
            text.chop(1);
    } else if (fieldType == ftUndefined) {
        // Undefined values are cut at the first NUL and quoted; a decoder receives them with the
        // quotes.
        const int nul = raw.indexOf('\0');
        text = QLatin1Char('"') + BytesText(nul < 0 ? raw : raw.left(nul)) + QLatin1Char('"');
    } else {
        text = FormatValue(raw, fieldType, entry.CodeTable, entry.FormatText);
    }
    // Printable is applied only to undecoded text, so a decoder answers for the length and
    // characters of its own result.
    if (entry.Decoder) {
        TDecoderLines lines;
        text = entry.Decoder(text, lines);
    } else {
        text = Printable(text);
    }

    TakeField(tag, kind, raw, fieldType, valuePosition, text);

    int subKind = 0;
    if (tag == TagSubIFDs || tag == TagExifOffset || tag == TagInteroperabilityOffset)
        subKind = 1;
    else if (tag == TagGPSInfo)
        subKind = 2;
    if (subKind != 0) {
        try {
            // One offset is read per entry, so of several SubIFDs the first is walked. The visited
            // test stops loops; the depth limit stops long chains of distinct directories.
            const int64_t subStart = base + Get32(valuePosition);
            if (!visited_.contains({base, subStart}) && depth < MaxDirectoryDepth)
                Walk(subStart, base, subKind, length, depth + 1);
        } catch (const Exception&) {
            // A damaged sub-directory ends only itself.
        }
    }

    entry.Value = text;
    entry.Raw = raw;
    entry.Size = raw.size();
    entry.Position = static_cast<int32_t>(valuePosition);
    entry.Format = static_cast<uint16_t>(fieldType);
    const QString line = QStringLiteral("\r\n") + entry.Description + QStringLiteral(" = ") + text;
    // IFD1 entries are kept apart so that lookups by name, which search Tags alone, do not pick up
    // the thumbnail's values.
    if (kind == 4) {
        AddThumbnailTag(entry);
        ThumbnailText += line;
    } else {
        AddTag(entry);
        ExifText += line;
    }
}

// Runs for tags with and without a table row. A field met again overwrites the earlier value, and
// text is a reference so that a case can change what is displayed.
void TImageInfo::TakeField(uint16_t tag, int kind, const QByteArray& raw, int fieldType, int64_t valuePosition,
                           QString& text)
{
    switch (tag) {
    // The photo's size: the thumbnail directory's own size is only listed.
    case TagImageWidth:
    case TagExifImageWidth:
        if (kind != 4)
            Width = RoundToInt(NumericValue(raw, fieldType));
        break;
    case TagImageLength:
    case TagExifImageLength:
        if (kind != 4)
            Height = RoundToInt(NumericValue(raw, fieldType));
        break;
    case TagCompression:
        if (kind == 4)
            ThumbnailCompression = RoundToInt(NumericValue(raw, fieldType));
        break;
    case TagMake: Make = text.left(32); break;
    case TagModel: Model = text.left(40); break;
    // The later one in the walk stays. With tags in ascending order, 0x0132 in IFD0 is met before
    // 0x8769 leads to 0x9003, so the original date wins.
    case TagDateTime:
    case TagDateTimeOriginal: DateTime = text.left(20); break;
    // Taken from raw because the display text of an undefined value carries quotes.
    case TagExifVersion: ExifVersion = BytesText(raw.left(6)); break;
    case TagFlash: FlashValue = RoundToInt(NumericValue(raw, fieldType)); break;
    case TagUserComment:
        // Built from raw because the display text of an undefined value ends at the first NUL,
        // which may lie in the prefix.
        CommentText = UserCommentText(raw);
        text = CommentText;
        break;
    case TagMakerNote: {
        MakerNoteRaw = raw;
        MakerNotePosition = valuePosition;
        TmsInfo makerNote(TiffMode, this);
        MakerNoteDecoded = makerNote.DecodeMakerNote(*this);
        break;
    }
    default: break;
    }
}

int64_t TImageInfo::TiffBase() const { return tiffBase_; }

// Scales the focal length by the ratio of the 35 mm frame's diagonal (36 x 24 mm, about 43.27 mm)
// to the sensor's. It needs Width and Height, so it must follow the walk. For 3000 x 2000 pixels
// at 3000 per inch the sensor is 25.4 x 16.93 mm, its diagonal 30.53 mm and the factor 1.417, so
// 50 mm becomes 70.87.
void TImageInfo::ComputeFocalLength35mm()
{
    if (TagIndex(QStringLiteral("FocalLengthin35mmFilm")) >= 0)
        return;
    int unit = TagInteger(QStringLiteral("FocalPlaneResolutionUnit"));
    if (unit == 0)
        unit = TagInteger(QStringLiteral("ResolutionUnit"));
    // Unit 2 is the inch and 3 the centimetre; with another unit no size can be worked out and no
    // tag is added.
    const double millimetres = unit == 2 ? 25.4 : unit == 3 ? 10.0 : 0.0;
    const double focalLength = TagNumber(QStringLiteral("FocalLength"));
    if (millimetres == 0 || focalLength == 0)
        return;
    const double xResolution = TagNumber(QStringLiteral("FocalPlaneXResolution"));
    const double yResolution = TagNumber(QStringLiteral("FocalPlaneYResolution"));
    const double width = xResolution > 0 ? millimetres * Width / xResolution : 0;
    const double height = yResolution > 0 ? millimetres * Height / yResolution : 0;
    if (width <= 0 || height <= 0)
        return;
    const double factor = 43.26661531 / std::sqrt(width * width + height * height);
    // The EXIF table must keep a row for this tag, since the pointer is dereferenced directly.
    TTagEntry entry = EntryOfRow(*FindExifRow(TagFocalLength35mm));
    entry.Value = FormatNumbers("%5.2f", {focalLength * factor});
    entry.FormatText = QStringLiteral("%s mm");
    entry.Format = ftSRational;
    AddTag(entry);
}

// Ignores case; among entries of the same name the first one stored wins.
int TImageInfo::TagIndex(const QString& name) const
{
    for (size_t i = 0; i < Tags.size(); ++i)
        if (Tags[i].Name.compare(name, Qt::CaseInsensitive) == 0)
            return int(i);
    return -1;
}

QString TImageInfo::TagValue(const QString& name) const
{
    const int index = TagIndex(name);
    return index < 0 ? QString() : Tags[index].Value;
}

TTagEntry TImageInfo::TagByName(const QString& name) const
{
    const int index = TagIndex(name);
    return index < 0 ? TTagEntry() : Tags[index];
}

// Computed from the raw bytes, so display formatting has no influence; a missing tag and a stored
// 0 both give 0.
double TImageInfo::TagNumber(const QString& name) const
{
    const int index = TagIndex(name);
    return index < 0 ? 0.0 : NumericValue(Tags[index].Raw, Tags[index].Format);
}

int TImageInfo::TagInteger(const QString& name) const { return RoundToInt(TagNumber(name)); }

// The cursor moves past entries of other kinds too, so call ResetTagCursor before asking for a
// different kind. When the result is false, entry is left unchanged.
bool TImageInfo::NextTag(int kind, TTagEntry& entry)
{
    while (cursor_ < int(ThumbnailTags.size())) {
        const TTagEntry& candidate = ThumbnailTags[cursor_++];
        if (candidate.Kind == kind) {
            entry = candidate;
            return true;
        }
    }
    return false;
}

// Returns the index of the new entry, or -1 when it has no tag number.
int TImageInfo::AddTag(const TTagEntry& entry)
{
    if (entry.Tag == 0)
        return -1;
    Tags.push_back(entry);
    return int(Tags.size()) - 1;
}

int TImageInfo::AddThumbnailTag(const TTagEntry& entry)
{
    if (entry.Tag == 0)
        return -1;
    ThumbnailTags.push_back(entry);
    return int(ThumbnailTags.size()) - 1;
}

QString TImageInfo::SummaryText() const
{
    if (!Owner || !Owner->HasExif())
        return {};
    if (Owner->ErrorText != QLatin1String("<none>"))
        return QStringLiteral("File Name: ") + Owner->SourceFile + QStringLiteral("\r\n")
            + QStringLiteral("Exif Error: ") + Owner->ErrorText;
    // Without a backslash lastIndexOf gives -1, and the +1 turns that into 0, the whole name.
    const QString name = Owner->SourceFile.mid(Owner->SourceFile.lastIndexOf(QLatin1Char('\\')) + 1);
    // At midnight the date-time text is the date alone.
    const QString fileDate = DateTimeToStr(QDateTime(Owner->FileTime.date(), QTime(0, 0)));
    QStringList lines;
    lines << QStringLiteral("File Name: ") + name
          << QStringLiteral("File Size: ") + QString::number(Owner->FileBytes / 1024) + QStringLiteral("k")
          << QStringLiteral("File Date: ") + fileDate << QStringLiteral("Daviv Date: ") + DateTime
          << QStringLiteral("Make (Model): ") + Make + QStringLiteral(" (") + Model + QStringLiteral(")")
          << QStringLiteral("Dimensions: ") + QString::number(Width) + QStringLiteral(" x ") + QString::number(Height);
    // Files without an exposure time may still give the shutter speed, which then stands in for
    // it.
    QString exposure = TagValue(QStringLiteral("ExposureTime"));
    if (exposure.isEmpty())
        exposure = TagValue(QStringLiteral("ShutterSpeedValue"));
    const std::pair<const char*, QString> optional[] = {
        {"Exposure Time: ", exposure},
        {"Focal Length: ", TagValue(QStringLiteral("FocalLength"))},
        {"Focal Length (35mm): ", TagValue(QStringLiteral("FocalLengthin35mmFilm"))},
        {"FNumber: ", TagValue(QStringLiteral("FNumber"))},
        {"ISO: ", TagValue(QStringLiteral("ISOSpeedRatings"))},
    };
    for (const auto& [caption, value] : optional)
        if (!value.isEmpty())
            lines << QLatin1String(caption) + value;
    // FlashValue is 0 both for a missing tag and for no flash, so the tag's text decides whether
    // the line appears. Bit 0 tells whether it fired: 25 gives Yes, 24 gives No.
    if (!TagValue(QStringLiteral("Flash")).isEmpty())
        lines << QStringLiteral("Flash: ") + ((FlashValue & 1) ? QStringLiteral("Yes") : QStringLiteral("No"));
    return lines.join(QStringLiteral("\r\n"));
}
