#pragma once
// TIPTCdata reads the IPTC-NAA datasets of a JPEG file's APP13 section (the
// "Photoshop 3.0" image-resource block) into a table of TTagEntry records.

#include "formats/exif/ExifTags.h"

#include <QStringList>
#include <algorithm>
#include <vector>

class TimgData;

class TIPTCdata {
public:
    explicit TIPTCdata(TimgData* owner) : OwnerData(owner) {}

    TimgData* OwnerData;
    std::vector<TTagEntry> IptcTags;

    int IptcTagCount() const { return int(IptcTags.size()); }
    // A smaller count drops the entries past it; a larger one adds empty entries.
    void SetIptcTagCount(int count) { IptcTags.resize(size_t(std::max(count, 0))); }
    const TTagEntry& GetTag(int index) const { return IptcTags.at(size_t(index)); }
    bool HasData() const { return !IptcTags.empty(); }

    int TagIndex(const QString& name) const;
    // Removes the entry of that name, the later ones moving down.
    void RemoveTag(const QString& name);
    int SetTagValue(const QString& name, const QString& value);
    int AppendTagValue(const QString& name, const QString& value);
    // AppendTagValue for a repeatable dataset (Keywords, SuppCategory),
    // SetTagValue for the others; -1 for a name the dataset table lacks.
    int AddTagValue(const QString& name, const QString& value);
    QString TagValueOrDefault(const QString& name, const QString& defaultValue) const;
    // Reads a file's APP13 section into the table, through a reader of its own
    // (the owner's reader is left as it is); true when any entry was found.
    bool ReadFromFile(const QString& fileName);
    // Replaces the description of an existing entry when text is not empty;
    // the entry's index, or -1.
    int SetTagDescription(const QString& name, const QString& text);

    int AddTag(const TTagEntry& entry);
    void Clear() { IptcTags.clear(); }
    void ParseBlock(const QByteArray& block);
    void ParseOwnerSection();
    // One "Description = Value" line per named dataset of the block.
    QStringList ParseToStrings(const QByteArray& block) const;
};

// Merges the items of a comma text into another, skipping items already there
// (compared without regard to case), and writes the result as a comma text.
QString MergeCommaText(const QString& existing, const QString& added);
