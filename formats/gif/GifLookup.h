#pragma once
// Colour lookups (a colour in, a palette index and the palette's colour out) and
// the fixed palettes of the colour reduction.

#include "formats/gif/GifCommon.h"

#include <vector>

class TColorLookup {
public:
    virtual ~TColorLookup() = default;
    // Palette entries the lookup can return; 0 means the lookup is unusable.
    int ColorCount = 0;
    // The palette index for the colour; the chosen palette colour comes back in
    // outRed, outGreen, outBlue.
    virtual uint8_t MapColor(uint8_t red, uint8_t green, uint8_t blue, uint8_t& outRed, uint8_t& outGreen,
                             uint8_t& outBlue)
        = 0;
};

// Nearest colour by the sum of absolute differences (the first entry of equal
// distance wins), cached per 5-5-5 cell of the colour: each cell is searched at
// most once, and an entry claims the cell of its own colour in advance.
class TFastColorLookup : public TColorLookup {
public:
    explicit TFastColorLookup(const HPALETTE& palette);
    uint8_t MapColor(uint8_t red, uint8_t green, uint8_t blue, uint8_t& outRed, uint8_t& outGreen,
                     uint8_t& outBlue) override;

private:
    TLogPalette entries_;
    std::vector<int16_t> inverse_;
};

// Nearest colour by squared RGB distance, the lowest index on ties, with an
// exact colour-to-index cache in front of the search. The search looks only at
// the entries that can be nearest to some colour of the colour's 8 x 8 x 8
// cell, listed once per cell when the cell is first met.
class TSlowColorLookup : public TColorLookup {
public:
    explicit TSlowColorLookup(const HPALETTE& palette);
    uint8_t MapColor(uint8_t red, uint8_t green, uint8_t blue, uint8_t& outRed, uint8_t& outGreen,
                     uint8_t& outBlue) override;

private:
    int Search(int red, int green, int blue);
    int ListCandidates(int cell);

    HPALETTE palette_;
    std::vector<int> red_, green_, blue_;
    // Per cell: where its candidate list starts in candidates_ (count first), -1 before it is met.
    std::vector<int> cells_;
    std::vector<uint8_t> candidates_;
    std::vector<uint32_t> cacheKeys_;
    std::vector<uint8_t> cacheIndexes_;
};

// The 216-colour web cube: level = (value + 3) div 51 per channel.
class TNetscapeColorLookup : public TColorLookup {
public:
    TNetscapeColorLookup() { ColorCount = 216; }
    uint8_t MapColor(uint8_t red, uint8_t green, uint8_t blue, uint8_t& outRed, uint8_t& outGreen,
                     uint8_t& outBlue) override;
};

class TGrayScaleLookup : public TColorLookup {
public:
    TGrayScaleLookup() { ColorCount = 256; }
    uint8_t MapColor(uint8_t red, uint8_t green, uint8_t blue, uint8_t& outRed, uint8_t& outGreen,
                     uint8_t& outBlue) override;
};

class TMonochromeLookup : public TColorLookup {
public:
    TMonochromeLookup() { ColorCount = 2; }
    uint8_t MapColor(uint8_t red, uint8_t green, uint8_t blue, uint8_t& outRed, uint8_t& outGreen,
                     uint8_t& outBlue) override;
};

// The platform's 20 static colours: entries 0..9 open a system palette,
// entries 10..19 close it.
const TLogPalette& StockDefaultPalette();

HPALETTE MakeWebPalette();         // entry 36 r + 6 g + b = (51 r, 51 g, 51 b)
HPALETTE MakeGreyPalette();        // entry i = (i, i, i)
HPALETTE MakeBlackWhitePalette();  // black, white
HPALETTE MakeFourGreyPalette();    // 0, 128, 192, 255
// 256 entries: the 20 static colours at 0..9 and 246..255, the web cube at
// 10..225 and twenty greys 8, 20, ... 236 at 226..245.
HPALETTE MakeHalftonePalette();
