/*
 * Turns the datasets of an APP13 block into tag entries and edits the resulting table by name.
 * ParseBlock and ParseToStrings share one walk, ForEachDataset, which finds the first dataset and
 * lets ReadDataset decode it and tell where the next one begins. IptcRows supplies names and
 * descriptions. Values of repeatable datasets are merged into one comma text, which CommaItems
 * splits and CommaText writes. Lookups by name disregard case and take the first entry that fits.
 */
#include "formats/exif/Iptc.h"

#include "formats/exif/ImgData.h"

#include <functional>
#include <iterator>

namespace {

// Record and dataset number together are the key when a block is read; the name is the key when a
// caller sets a value.
struct TIptcRow {
    uint16_t record;
    uint16_t dataset;
    const char* name;
    const char* description;
    // Copied into the entry's Size as it stands; the length of the value read from a block does
    // not change it.
    int size;
};

const TIptcRow IptcRows[] = {
    {2, 0, "SKIP", "Record Version", 64},
    {2, 3, "ObjectType", "Object Type Ref", 67},
    {2, 4, "ObjectAttr", "Object Attribute Ref", 67},
    {2, 5, "ObjectName", "Object name", 64},
    {2, 7, "EditStatus", "Edit Status", 64},
    {2, 8, "EditorialUpdate", "Editorial Update", 2},
    {2, 10, "Urgency", "Urgency", 1},
    {2, 12, "SubRef", "Subject Reference", 236},
    {2, 15, "Category", "Category", 3},
    {2, 20, "SuppCategory", "Supplemental category", 32},
    {2, 22, "FixtureID", "Fixture ID", 32},
    {2, 25, "Keywords", "Keywords", 64},
    {2, 26, "ContentLocCode", "Content Location Code", 3},
    {2, 27, "ContentLocName", "Content Location Name", 64},
    {2, 30, "ReleaseDate", "Release Date", 8},
    {2, 35, "ReleaseTime", "Release Time", 11},
    {2, 37, "ExpireDate", "Expiration Date", 8},
    {2, 38, "ExpireTime", "Expiration Time", 11},
    {2, 40, "SpecialInstru", "Special Instructions", 256},
    {2, 42, "ActionAdvised", "Action Advised", 2},
    {2, 45, "RefService", "Reference Service", 10},
    {2, 47, "RefDate", "Reference Date", 8},
    {2, 50, "RefNumber", "Reference Number", 8},
    {2, 55, "DateCreated", "Date created", 8},
    {2, 60, "TimeCreated", "Time created", 11},
    {2, 62, "DigitizeDate", "Digital Creation Date", 8},
    {2, 63, "DigitizeTime", "Digital Creation Time", 11},
    {2, 65, "OriginatingProgram", "Originating Program", 32},
    {2, 70, "ProgramVersion", "Program version", 10},
    {2, 75, "ObjectCycle", "Object Cycle", 1},
    {2, 80, "ByLine", "ByLine", 32},
    {2, 85, "ByLineTitle", "ByLine Title", 32},
    {2, 90, "City", "City", 32},
    {2, 92, "SubLocation", "Sublocation", 32},
    {2, 95, "State", "Province/State", 32},
    {2, 100, "LocationCode", "Country/Primary Location Code", 3},
    {2, 101, "LocationName", "Country/Primary Location Name", 64},
    {2, 103, "TransmissionRef", "Original Transmission Reference", 32},
    {2, 105, "ImageHeadline", "Image headline", 256},
    {2, 110, "ImageCredit", "Image credit", 32},
    {2, 115, "Source", "Source", 32},
    {2, 116, "Copyright", "Copyright Notice", 128},
    {2, 118, "Contact", "Contact", 128},
    {2, 120, "ImageCaption", "Image caption", 2000},
    {2, 122, "ImageCaptionWriter", "Image caption writer", 32},
    {2, 130, "ImageType", "Image type", 2},
    {2, 131, "Orientation", "Image Orientation", 1},
    {2, 135, "LangID", "Language ID", 3},
    {8, 10, "Subfile", "Subfile", 2},
};

// Datasets that may repeat; their values gather in one entry as a comma text.
bool IsRepeatable(int dataset) { return dataset == 20 || dataset == 25; }

TTagEntry EntryOfIptcRow(const TIptcRow& row)
{
    TTagEntry entry;
    entry.Record = row.record;
    entry.Tag = row.dataset;
    entry.Name = QLatin1String(row.name);
    entry.Description = QLatin1String(row.description);
    entry.Size = row.size;
    return entry;
}

// Returns nullptr for a pair the table lacks; ReadDataset then still makes an entry, but one
// without a name.
const TIptcRow* FindIptcRow(int record, int dataset)
{
    for (const TIptcRow& row : IptcRows)
        if (row.record == record && row.dataset == dataset)
            return &row;
    return nullptr;
}

const TIptcRow* FindIptcRow(const QString& name)
{
    for (const TIptcRow& row : IptcRows)
        if (name.compare(QLatin1String(row.name), Qt::CaseInsensitive) == 0)
            return &row;
    return nullptr;
}

// The entry of the dataset whose record byte is at the 1-based position q.
TTagEntry ReadDataset(const QByteArray& block, int64_t q, int64_t& next)
{
    // Positions are 1-based, and one outside the block reads as 0, so a header cut off at the end
    // gives zeros instead of a read out of range.
    const auto byteAt = [&block](int64_t position) -> int {
        return position >= 1 && position <= block.size() ? static_cast<uint8_t>(block.at(qsizetype(position - 1))) : 0;
    };
    const int record = byteAt(q);
    const int dataset = byteAt(q + 1);
    // The length is stored high byte first, whatever the byte order of the EXIF data.
    const int size = byteAt(q + 2) << 8 | byteAt(q + 3);
    const QString value = BytesText(CopyBytes(block, q + 4, size));
    // The extra 1 steps over the marker byte of the following dataset, so next is again the
    // position of a record byte. With q = 28 and size = 5 the value fills 32 to 36, the marker is
    // at 37 and next is 38.
    next = q + 4 + size + 1;
    TTagEntry entry;
    // The position has moved on already, so a dataset of another record is passed over with a
    // blank entry and the walk continues.
    if (record != 2 && record != 8)
        return entry;
    const TIptcRow* row = FindIptcRow(record, dataset);
    // The SKIP row is treated like a missing one: the entry gets no name. As its dataset number is
    // 0, AddTag refuses it, and ParseToStrings drops it for the empty name.
    if (row && QLatin1String(row->name) != QLatin1String("SKIP")) {
        entry = EntryOfIptcRow(*row);
    } else {
        entry.Record = static_cast<uint16_t>(record);
        entry.Tag = static_cast<uint16_t>(dataset);
        entry.Size = 64;
    }
    entry.Value = value;
    return entry;
}

// Calls visit with the entry of every dataset of the block, in order.
void ForEachDataset(const QByteArray& block, const std::function<void(const TTagEntry&)>& visit)
{
    const int found = block.indexOf("Photoshop 3.0");
    // The signature is 13 characters long. Found at index 2, behind the two length bytes, it fills
    // the 1-based positions 3 to 15, and the search starts at 16.
    const int64_t from = found < 0 ? 13 : found + 1 + 13;  // 1-based, past the signature
    int64_t q = 0;
    // Here i is the 1-based position of the marker, so at(i - 1) is the marker and at(i) the
    // record byte behind it; the loop condition keeps both inside the block.
    for (int64_t i = from; i + 1 <= block.size(); ++i) {
        const uint8_t marker = static_cast<uint8_t>(block.at(qsizetype(i - 1)));
        const uint8_t record = static_cast<uint8_t>(block.at(qsizetype(i)));
        if (marker == 0x1C && (record == 2 || record == 8)) {
            q = i + 1;
            break;
        }
    }
    if (q == 0)
        return;
    // The condition leaves room for the four header bytes at q to q + 3. Since next is at least q
    // + 5 the loop must end, and a length that points past the block ends it at once.
    while (q < block.size() - 2) {
        int64_t next = 0;
        visit(ReadDataset(block, q, next));
        q = next;
    }
}

// The items of a comma text: commas and blanks end an item unless it is quoted.
QStringList CommaItems(const QString& text)
{
    // The text Rome, "New York","a ""b""" gives the items Rome, New York and a "b". Two commas in
    // a row give an empty item, a comma at the end gives none, and an unclosed quote runs to the
    // end of the text.
    QStringList items;
    int i = 0;
    const int n = text.size();
    const auto skipBlanks = [&] {
        while (i < n && text[i].unicode() <= ' ')
            ++i;
    };
    skipBlanks();
    while (i < n) {
        QString item;
        if (text[i] == QLatin1Char('"')) {
            ++i;
            while (i < n) {
                if (text[i] == QLatin1Char('"')) {
                    // A doubled quote inside a quoted item stands for one quote character; a
                    // single one closes the item.
                    if (i + 1 < n && text[i + 1] == QLatin1Char('"')) {
                        item += QLatin1Char('"');
                        i += 2;
                        continue;
                    }
                    ++i;
                    break;
                }
                item += text[i++];
            }
        } else {
            // This may take no character at all when the item starts at a comma; the comma is then
            // consumed below, so the outer loop still advances.
            while (i < n && text[i] != QLatin1Char(',') && text[i].unicode() > ' ')
                item += text[i++];
        }
        items << item;
        skipBlanks();
        if (i < n && text[i] == QLatin1Char(',')) {
            ++i;
            skipBlanks();
        }
    }
    return items;
}

// Quotes the items that CommaItems would otherwise split at a blank or comma, and doubles the
// quotes inside them.
QString CommaText(const QStringList& items)
{
    QStringList written;
    for (const QString& item : items) {
        if (item.contains(QLatin1Char(' ')) || item.contains(QLatin1Char(',')) || item.contains(QLatin1Char('"'))) {
            QString quoted = item;
            quoted.replace(QLatin1String("\""), QLatin1String("\"\""));
            written << QLatin1Char('"') + quoted + QLatin1Char('"');
        } else {
            written << item;
        }
    }
    return written.join(QLatin1Char(','));
}

}  // namespace

// The spelling already present wins: merging sea, Sun into Sea,"New York" gives Sea,"New
// York",Sun. Added items are also compared with each other, because the list grows while they are
// checked; duplicates within the existing text stay.
QString MergeCommaText(const QString& existing, const QString& added)
{
    QStringList items = CommaItems(existing);
    for (const QString& raw : CommaItems(added)) {
        const QString item = raw.trimmed();
        if (!items.contains(item, Qt::CaseInsensitive))
            items << item;
    }
    return CommaText(items);
}

int TIPTCdata::TagIndex(const QString& name) const
{
    for (size_t i = 0; i < IptcTags.size(); ++i)
        if (IptcTags[i].Name.compare(name, Qt::CaseInsensitive) == 0)
            return int(i);
    return -1;
}

void TIPTCdata::RemoveTag(const QString& name)
{
    const int index = TagIndex(name);
    if (index >= 0)
        IptcTags.erase(IptcTags.begin() + index);
}

// An empty value leaves an existing entry as it was but still returns its index. A new entry is
// made even for an empty value, provided that IptcRows knows the name.
int TIPTCdata::SetTagValue(const QString& name, const QString& value)
{
    const int index = TagIndex(name);
    if (index >= 0) {
        if (!value.isEmpty())
            IptcTags[index].Value = value;
        return index;
    }
    const TIptcRow* row = FindIptcRow(name);
    if (!row)
        return -1;
    TTagEntry entry = EntryOfIptcRow(*row);
    entry.Value = value;
    IptcTags.push_back(entry);
    return int(IptcTags.size()) - 1;
}

int TIPTCdata::AppendTagValue(const QString& name, const QString& value)
{
    const int index = TagIndex(name);
    // The first value is merged into an empty text too, so that it is stored in the same quoted
    // form, without duplicates, as later ones.
    if (index < 0)
        return SetTagValue(name, MergeCommaText(QString(), value));
    if (!value.isEmpty())
        IptcTags[index].Value = MergeCommaText(IptcTags[index].Value, value);
    return index;
}

int TIPTCdata::AddTagValue(const QString& name, const QString& value)
{
    // The name must be in IptcRows even if the table already has an entry of that name, since the
    // row's dataset number decides between merging and replacing.
    const TIptcRow* row = FindIptcRow(name);
    if (!row)
        return -1;
    return IsRepeatable(row->dataset) ? AppendTagValue(name, value) : SetTagValue(name, value);
}

QString TIPTCdata::TagValueOrDefault(const QString& name, const QString& defaultValue) const
{
    const int index = TagIndex(name);
    // The default stands in for a missing entry only; an entry with an empty value returns that
    // empty value.
    return index < 0 ? defaultValue : IptcTags[index].Value;
}

bool TIPTCdata::ReadFromFile(const QString& fileName)
{
    // A reader of its own: reading through the owner would replace the owner's
    // IPTC reader, which may be this very object.
    Clear();
    TimgData reader(OwnerData ? OwnerData->BuildFlags : 255);
    reader.ReadMetadata(fileName);
    // The section number, 0 when absent, decides here, not the result of ReadMetadata. Without a
    // section the table stays empty from the Clear above.
    if (reader.IptcSection)
        ParseBlock(reader.Sections[reader.IptcSection].Data);
    return !IptcTags.empty();
}

int TIPTCdata::SetTagDescription(const QString& name, const QString& text)
{
    const int index = TagIndex(name);
    if (index >= 0 && !text.isEmpty())
        IptcTags[index].Description = text;
    return index;
}

// Tag 0 marks an entry that holds no dataset and is refused with -1. Names are not checked for
// duplicates, so a second entry of the same name is stored but TagIndex keeps finding the first.
int TIPTCdata::AddTag(const TTagEntry& entry)
{
    if (entry.Tag == 0)
        return -1;
    IptcTags.push_back(entry);
    return int(IptcTags.size()) - 1;
}

void TIPTCdata::ParseBlock(const QByteArray& block)
{
    Clear();
    ForEachDataset(block, [this](const TTagEntry& entry) {
        // Repeated keywords gather in one entry, while other datasets get an entry for each
        // occurrence, in block order.
        if (IsRepeatable(entry.Tag))
            AppendTagValue(entry.Name, entry.Value);
        else
            AddTag(entry);
    });
}

void TIPTCdata::ParseOwnerSection()
{
    // Without an owner or an IPTC section the table keeps its present contents.
    if (OwnerData && OwnerData->IptcSection)
        ParseBlock(OwnerData->Sections[OwnerData->IptcSection].Data);
}

// Leaves the table alone and merges nothing, so a block with three Keywords datasets gives three
// lines.
QStringList TIPTCdata::ParseToStrings(const QByteArray& block) const
{
    QStringList lines;
    ForEachDataset(block, [&lines](const TTagEntry& entry) {
        if (!entry.Name.isEmpty())
            lines << entry.Description + QStringLiteral(" = ") + entry.Value;
    });
    return lines;
}
