#pragma once
// TImageInfo walks the TIFF-structured directories (IFDs) of an EXIF block and
// turns every tag into a TTagEntry with a display text. It keeps the handful of
// values the rest of the program asks for by field (size, make, model, date,
// flash, the place of the embedded thumbnail) and hands maker notes to TmsInfo.

#include "formats/exif/ExifTags.h"

#include <QSet>
#include <QStringList>
#include <utility>
#include <vector>

class TimgData;
struct TMakerLayout;

class TImageInfo : public tEndInd {
public:
    TImageInfo(TimgData* owner, int buildFlags);

    TimgData* Owner;
    int BuildFlags;
    std::vector<TTagEntry> Tags;           // IFD0, EXIF, GPS, interoperability, maker note
    std::vector<TTagEntry> ThumbnailTags;  // IFD1
    int Width = 0;
    int Height = 0;
    int FlashValue = 0;
    QString Make;         // at most 32 characters
    QString Model;        // at most 40
    QString DateTime;     // at most 20
    QString ExifVersion;  // at most 6
    QString CommentText;
    QByteArray MakerNoteRaw;
    int64_t MakerNotePosition = 0;
    bool MakerNoteDecoded = false;
    bool TiffMode = false;
    int64_t ThumbnailOffset = 0;  // raw IFD1 offset; IFD1 lies 9 positions further on
    int64_t ThumbnailLength = 0;
    int ThumbnailCompression = 0;
    // Report texts: one "\r\n" + description + " = " + value line per tag walked.
    QString ExifText;
    QString ThumbnailText;
    QString MakerNoteText;

    // Walks the IFD whose entry count lies at position start of Data; base is
    // the position of TIFF offset 0; kind 1 (IFD0, EXIF, interoperability),
    // 2 (GPS) or 4 (thumbnail); length is the length of the TIFF data.
    void ProcessDirectory(int64_t start, int64_t base, const QString& name, int kind, int64_t length);
    // Walks IFD1 into ThumbnailTags and ThumbnailCompression.
    void ProcessThumbnailDirectory();
    // Walks a maker note (the maker's layout chosen by TmsInfo) into Tags and MakerNoteText.
    void ProcessMakerNoteDirectory(const QByteArray& note, const TMakerLayout& layout);
    // Appends the 35 mm equivalent focal length when the file gives none.
    void ComputeFocalLength35mm();
    // The position that TIFF offset 0 has in the block (the base of the IFD0 walk).
    int64_t TiffBase() const;

    int TagIndex(const QString& name) const;
    QString TagValue(const QString& name) const;
    // A copy of that entry, or an empty entry.
    TTagEntry TagByName(const QString& name) const;
    double TagNumber(const QString& name) const;
    int TagInteger(const QString& name) const;

    void ResetTagCursor() { cursor_ = 0; }
    // The next thumbnail tag of the given kind from the cursor on.
    bool NextTag(int kind, TTagEntry& entry);

    QString SummaryText() const;

    int AddTag(const TTagEntry& entry);
    int AddThumbnailTag(const TTagEntry& entry);

private:
    void Walk(int64_t start, int64_t base, int kind, int64_t length, int depth);
    void WalkEntry(int64_t position, int64_t base, int kind, int64_t length, int depth);
    void TakeField(uint16_t tag, int kind, const QByteArray& raw, int fieldType, int64_t valuePosition, QString& text);
    void SetOwnerError(const QString& text);

    QSet<std::pair<int64_t, int64_t>> visited_;  // (base, start) of every directory walked
    int64_t tiffBase_ = 9;                       // base of the IFD0 walk, for maker-note offsets
    int cursor_ = 0;
};

// Rounds to the nearest integer (halves to even), clamped to the int range.
int RoundToInt(double value);
