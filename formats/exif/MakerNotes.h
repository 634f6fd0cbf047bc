#pragma once
// Maker notes: cameras keep private settings in the EXIF MakerNote tag as a
// directory of their own whose layout depends on the maker. TmsInfo recognises
// the maker from the Make text and has the EXIF reader walk the note.

#include "formats/exif/ExifTags.h"

class TImageInfo;

// Where a maker's directory lies inside its note and how its offsets count.
struct TMakerLayout {
    const TTagRow* rows = nullptr;
    int rowCount = 0;
    int directoryStart = 0;        // note byte (0-based) of the entry count
    bool offsetsFromNote = false;  // false: offsets count from the block's TIFF header
    int offsetOrigin = 0;          // note byte that offset 0 names, when offsetsFromNote
    int fallbackBase = 0;          // block position of offset 0 when the note is too short
    bool littleEndian = false;     // the note is read little-endian whatever the block's order
};

class TmsInfo {
public:
    TmsInfo(bool tiffMode, TImageInfo* reader) : TiffMode(tiffMode), Reader(reader) {}

    bool TiffMode;
    TImageInfo* Reader;
    QString MakerName;  // the Make text, after a successful decode

    // True when the maker was recognised and its note walked.
    bool DecodeMakerNote(TImageInfo& reader);
};
