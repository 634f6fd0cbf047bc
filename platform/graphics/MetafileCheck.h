#pragma once
// The bounded check every metafile passes before a metafile library sees it:
// the header's fields, every record's length against the bytes there are, the
// end record, the bitmaps the records carry and the picture's size against the
// pixel cap (an EMF's records also through libuemf's record check, in the
// module of MetafileLibrary.h). Whatever fails raises EInvalidGraphic with a
// text that says what.

#include <cstdint>

struct MetafileLayout {
    bool enhanced = false;   // EMF; otherwise a Windows metafile (WMF)
    bool placeable = false;  // a WMF with the 22-byte placeable header in front
    int width = 0;           // pixels at 96 dpi
    int height = 0;
    int64_t length = 0;  // bytes from the start to the end of the end record
    // WMF: the picture's box (placeable box, or window origin and extent) in
    // the device units the records map it to, when the map mode is the text or
    // an anisotropic/isotropic one with its extents set; otherwise unknown.
    bool deviceBoxKnown = false;
    double deviceBox[4] = {0, 0, 0, 0};  // left, top, right, bottom
};

// Pixels at 96 dpi for a length in 0.01 mm (an EMF frame).
int HundredthsOfMmToPixels(int64_t hundredths);

MetafileLayout CheckMetafile(const uint8_t* data, int64_t size);
