/*
 * Maps colours to palette indexes and builds the fixed palettes that match them. The two
 * palette-driven lookups copy the entries when constructed and then learn as they go: the fast one
 * settles one answer per block of 8 x 8 x 8 colours, the slow one finds the nearest entry and
 * remembers it per colour. Both write to their tables inside MapColor, so an object shared between
 * threads needs a lock. The other three lookups compute the index by arithmetic alone, which
 * relies on a palette laid out in the matching order.
 */
#include "formats/gif/GifLookup.h"

#include <algorithm>
#include <climits>
#include <cstdlib>

TFastColorLookup::TFastColorLookup(const HPALETTE& palette)
    : entries_(palette ? *palette : TLogPalette()), inverse_(32768, -1)
{
    if (entries_.size() > 256)
        entries_.resize(256);
    ColorCount = static_cast<int>(entries_.size());
    for (int i = 0; i < ColorCount; ++i) {
        const TPaletteEntry& e = entries_[static_cast<size_t>(i)];
        int16_t& cell = inverse_[static_cast<size_t>((e.peRed >> 3) + (e.peGreen >> 3) * 32 + (e.peBlue >> 3) * 1024)];
        // The first entry in a cell keeps it: (0, 0, 0) at index 0 and (7, 7, 7) at index 1 both
        // fall into cell 0, which stays 0.
        if (cell < 0)
            cell = static_cast<int16_t>(i);
    }
}

uint8_t TFastColorLookup::MapColor(uint8_t red, uint8_t green, uint8_t blue, uint8_t& outRed, uint8_t& outGreen,
                                   uint8_t& outBlue)
{
    int16_t& cell = inverse_[static_cast<size_t>((red >> 3) + (green >> 3) * 32 + (blue >> 3) * 1024)];
    // A cell still at -1 is decided by the first colour asked for in it; later colours of that
    // cell get the same index without a search, even if another entry lies nearer to them.
    if (cell < 0) {
        int best = 0;
        int bestDistance = INT_MAX;
        for (int i = 0; i < ColorCount; ++i) {
            const TPaletteEntry& e = entries_[static_cast<size_t>(i)];
            const int distance = std::abs(e.peRed - red) + std::abs(e.peGreen - green) + std::abs(e.peBlue - blue);
            if (distance < bestDistance) {
                bestDistance = distance;
                best = i;
            }
        }
        cell = static_cast<int16_t>(best);
    }
    const TPaletteEntry& chosen = entries_[static_cast<size_t>(cell)];
    outRed = chosen.peRed;
    outGreen = chosen.peGreen;
    outBlue = chosen.peBlue;
    return static_cast<uint8_t>(cell);
}

namespace {
constexpr int CacheBits = 14;
// Keys are 24-bit colours, so this value matches none and a fresh slot misses.
constexpr uint32_t EmptyKey = 0xFFFFFFFFu;

// Squared distances from a value to the nearest and the farthest point of [low, low + 7].
int NearSquare(int value, int low)
{
    // For low = 8 the range is 8..15: value 20 is 5 away and gives 25, value 10 lies inside and
    // gives 0.
    const int d = value < low ? low - value : value > low + 7 ? value - low - 7 : 0;
    return d * d;
}

int FarSquare(int value, int low)
{
    const int d = std::max(std::abs(value - low), std::abs(value - low - 7));
    return d * d;
}
}  // namespace

TSlowColorLookup::TSlowColorLookup(const HPALETTE& palette) : palette_(palette), cells_(32768, -1)
{
    ColorCount = std::min(PaletteEntryCount(palette), 256);
    for (int i = 0; i < ColorCount; ++i) {
        const TPaletteEntry& e = (*palette)[static_cast<size_t>(i)];
        red_.push_back(e.peRed);
        green_.push_back(e.peGreen);
        blue_.push_back(e.peBlue);
    }
    cacheKeys_.assign(size_t(1) << CacheBits, EmptyKey);
    cacheIndexes_.assign(size_t(1) << CacheBits, 0);
}

// The entries that can be nearest to a colour of the cell: those whose nearest
// point of the cell is no farther than the farthest point of the cell is from
// the best entry. Ties stay in, in index order.
int TSlowColorLookup::ListCandidates(int cell)
{
    // Undoes the packing in Search and yields the lowest corner of the cell: cell 33 gives r = 8,
    // g = 8, b = 0.
    const int r = (cell & 31) * 8, g = ((cell >> 5) & 31) * 8, b = (cell >> 10) * 8;
    int limit = INT_MAX;
    // Each colour of the cell has some entry within limit, so an entry that starts beyond it
    // cannot win. In cell 0, black gives the limit 3 * 49 = 147; an entry (20, 0, 0) is at least
    // 13 * 13 = 169 away and is left out.
    for (int i = 0; i < ColorCount; ++i)
        limit = std::min(
            limit, FarSquare(red_[size_t(i)], r) + FarSquare(green_[size_t(i)], g) + FarSquare(blue_[size_t(i)], b));
    // An offset, not a pointer, because push_back may move the storage; Search likewise takes its
    // pointer only after this method has run.
    const int start = static_cast<int>(candidates_.size());
    candidates_.push_back(0);
    for (int i = 0; i < ColorCount; ++i)
        if (NearSquare(red_[size_t(i)], r) + NearSquare(green_[size_t(i)], g) + NearSquare(blue_[size_t(i)], b)
            <= limit) {
            candidates_.push_back(static_cast<uint8_t>(i));
            ++candidates_[size_t(start)];
        }
    cells_[size_t(cell)] = start;
    return start;
}

int TSlowColorLookup::Search(int red, int green, int blue)
{
    const int cell = (red >> 3) | (green >> 3) << 5 | (blue >> 3) << 10;
    int start = cells_[size_t(cell)];
    if (start < 0)
        start = ListCandidates(cell);
    // A list holds at least the best entry; 256 candidates are counted as 0.
    const int count = candidates_[size_t(start)] == 0 ? ColorCount : candidates_[size_t(start)];
    const uint8_t* list = candidates_.data() + start + 1;
    int best = list[0];
    int bestDistance = INT_MAX;
    for (int k = 0; k < count; ++k) {
        const int i = list[k];
        const int dr = red_[size_t(i)] - red, dg = green_[size_t(i)] - green, db = blue_[size_t(i)] - blue;
        const int distance = dr * dr + dg * dg + db * db;
        if (distance < bestDistance) {
            bestDistance = distance;
            best = i;
        }
    }
    return best;
}

uint8_t TSlowColorLookup::MapColor(uint8_t red, uint8_t green, uint8_t blue, uint8_t& outRed, uint8_t& outGreen,
                                   uint8_t& outBlue)
{
    const uint32_t key = uint32_t(red) << 16 | uint32_t(green) << 8 | blue;
    // The product wraps at 32 bits and its top 14 bits pick the slot: key 1 gives 2654435761 >> 18
    // = 10125. Colours that share a slot replace each other; the full key stored there tells them
    // apart.
    const size_t slot = (key * 2654435761u) >> (32 - CacheBits);
    if (cacheKeys_[slot] != key) {
        cacheKeys_[slot] = key;
        cacheIndexes_[slot] = static_cast<uint8_t>(Search(red, green, blue));
    }
    const uint8_t index = cacheIndexes_[slot];
    outRed = static_cast<uint8_t>(red_[index]);
    outGreen = static_cast<uint8_t>(green_[index]);
    outBlue = static_cast<uint8_t>(blue_[index]);
    return index;
}

uint8_t TNetscapeColorLookup::MapColor(uint8_t red, uint8_t green, uint8_t blue, uint8_t& outRed, uint8_t& outGreen,
                                       uint8_t& outBlue)
{
    // The step up comes 3 below each multiple of 51: 47 gives level 0, 48 gives 1, and 255 gives
    // 258 / 51 = 5, so the index stays within 215.
    const int r = (red + 3) / 51;
    const int g = (green + 3) / 51;
    const int b = (blue + 3) / 51;
    outRed = static_cast<uint8_t>(r * 51);
    outGreen = static_cast<uint8_t>(g * 51);
    outBlue = static_cast<uint8_t>(b * 51);
    return static_cast<uint8_t>(36 * r + 6 * g + b);
}

uint8_t TGrayScaleLookup::MapColor(uint8_t red, uint8_t green, uint8_t blue, uint8_t& outRed, uint8_t& outGreen,
                                   uint8_t& outBlue)
{
    // The weights add up to 256, so white comes out as exactly 255; pure green gives 38250 >> 8 =
    // 149.
    const auto grey = static_cast<uint8_t>((77 * red + 150 * green + 29 * blue) >> 8);
    outRed = outGreen = outBlue = grey;
    return grey;
}

uint8_t TMonochromeLookup::MapColor(uint8_t red, uint8_t green, uint8_t blue, uint8_t& outRed, uint8_t& outGreen,
                                    uint8_t& outBlue)
{
    // The weighted sum before any shift: grey 127 gives 32512 and turns black, grey 128 gives
    // 32768 and turns white.
    const bool white = 77 * red + 150 * green + 29 * blue >= 32513;
    outRed = outGreen = outBlue = white ? 255 : 0;
    return white ? 1 : 0;
}

const TLogPalette& StockDefaultPalette()
{
    static const TLogPalette palette{
        {0, 0, 0, 0},       {128, 0, 0, 0},     {0, 128, 0, 0},     {128, 128, 0, 0},   {0, 0, 128, 0},
        {128, 0, 128, 0},   {0, 128, 128, 0},   {192, 192, 192, 0}, {192, 220, 192, 0}, {166, 202, 240, 0},
        {255, 251, 240, 0}, {160, 160, 164, 0}, {128, 128, 128, 0}, {255, 0, 0, 0},     {0, 255, 0, 0},
        {255, 255, 0, 0},   {0, 0, 255, 0},     {255, 0, 255, 0},   {0, 255, 255, 0},   {255, 255, 255, 0},
    };
    return palette;
}

HPALETTE MakeWebPalette()
{
    TLogPalette entries;
    // Blue varies fastest, which puts each colour at the index TNetscapeColorLookup returns for
    // it.
    for (int r = 0; r < 6; ++r)
        for (int g = 0; g < 6; ++g)
            for (int b = 0; b < 6; ++b)
                entries.push_back({uint8_t(r * 51), uint8_t(g * 51), uint8_t(b * 51), 0});
    return MakePalette(std::move(entries));
}

HPALETTE MakeGreyPalette()
{
    TLogPalette entries;
    for (int i = 0; i < 256; ++i)
        entries.push_back({uint8_t(i), uint8_t(i), uint8_t(i), 0});
    return MakePalette(std::move(entries));
}

// The order matters: TMonochromeLookup returns 0 for black and 1 for white.
HPALETTE MakeBlackWhitePalette() { return MakePalette({{0, 0, 0, 0}, {255, 255, 255, 0}}); }

HPALETTE MakeFourGreyPalette()
{
    return MakePalette({{0, 0, 0, 0}, {128, 128, 128, 0}, {192, 192, 192, 0}, {255, 255, 255, 0}});
}

HPALETTE MakeHalftonePalette()
{
    const TLogPalette& stock = StockDefaultPalette();
    TLogPalette entries(stock.begin(), stock.begin() + 10);
    const TLogPalette cube = *MakeWebPalette();
    entries.insert(entries.end(), cube.begin(), cube.end());
    // Ten static colours and 216 cube entries make 226, so twenty greys fill up to 246 and the
    // last ten static colours end at 255. A multiple of 51 would repeat a grey of the cube.
    for (int grey = 8; entries.size() < 246; grey += 12)
        if (grey % 51 != 0)
            entries.push_back({uint8_t(grey), uint8_t(grey), uint8_t(grey), 0});
    entries.insert(entries.end(), stock.begin() + 10, stock.end());
    return MakePalette(std::move(entries));
}
