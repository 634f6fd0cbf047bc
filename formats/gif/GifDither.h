#pragma once
// Dithering engines: they turn a picture's pixels, row after row, into palette
// indices through a colour lookup, spreading each pixel's rounding error over
// neighbours not yet mapped. Rows alternate direction, left to right first; the
// caller feeds a row while Column stays inside it, then calls EndRow.

#include "formats/gif/GifLookup.h"

#include <array>
#include <memory>
#include <vector>

// Dither method 0: nearest colour, no diffusion.
class TDitherEngine {
public:
    TDitherEngine(int width, TColorLookup& lookup) : ColorMap(lookup), RowWidth(width) {}
    virtual ~TDitherEngine() = default;

    int Direction = 1;  // +1 left to right, -1 right to left
    int Column = 0;     // column of the next pixel
    TColorLookup& ColorMap;
    int RowWidth;

    virtual uint8_t MapPixel(uint8_t red, uint8_t green, uint8_t blue, uint8_t& outRed, uint8_t& outGreen,
                             uint8_t& outBlue);
    virtual void EndRow();

protected:
    void Step() { Column += Direction; }
};

// Floyd-Steinberg with one error row per channel and running values ahead (A),
// below (B) and below behind (P).
class TFloydSteinbergDitherer : public TDitherEngine {
public:
    TFloydSteinbergDitherer(int width, TColorLookup& lookup);
    uint8_t MapPixel(uint8_t red, uint8_t green, uint8_t blue, uint8_t& outRed, uint8_t& outGreen,
                     uint8_t& outBlue) override;
    void EndRow() override;

private:
    struct Channel {
        std::vector<int> Errors;
        int Ahead = 0, Below = 0, Behind = 0;
    };
    std::array<Channel, 3> channels_;
    int cursor_ = 0;
};

// One spread of the error: to the row `row` below the current one (0: the
// current row), at `offset` slots in the direction of travel, `weight` parts.
struct TErrorWeight {
    int row;
    int offset;
    int weight;
};

// An engine that keeps several error rows per channel and spreads each error by
// a table of weights that add up to the divisor.
class TDiffusionDitherer : public TDitherEngine {
public:
    TDiffusionDitherer(int width, TColorLookup& lookup, int rows, int margin, int divisor,
                       std::vector<TErrorWeight> weights);
    uint8_t MapPixel(uint8_t red, uint8_t green, uint8_t blue, uint8_t& outRed, uint8_t& outGreen,
                     uint8_t& outBlue) override;
    void EndRow() override;

    const int Divisor;

private:
    int margin_;
    std::vector<TErrorWeight> weights_;
    // rows_[channel][row]: row 0 is the current row.
    std::array<std::vector<std::vector<int>>, 3> rows_;
    int cursor_;
};

// Engines whose error reaches two pixels ahead and two rows down.
class T5by3Ditherer : public TDiffusionDitherer {
public:
    T5by3Ditherer(int width, TColorLookup& lookup, int divisor, std::vector<TErrorWeight> weights)
        : TDiffusionDitherer(width, lookup, 3, 2, divisor, std::move(weights))
    {}
};

class TStuckiDitherer : public T5by3Ditherer {
public:
    TStuckiDitherer(int width, TColorLookup& lookup);
};

class TSierraDitherer : public T5by3Ditherer {
public:
    TSierraDitherer(int width, TColorLookup& lookup);
};

class TJaJuNiDitherer : public T5by3Ditherer {
public:
    TJaJuNiDitherer(int width, TColorLookup& lookup);
};

class TSteveArcheDitherer : public TDiffusionDitherer {
public:
    TSteveArcheDitherer(int width, TColorLookup& lookup);
};

class TBurkesDitherer : public TDiffusionDitherer {
public:
    TBurkesDitherer(int width, TColorLookup& lookup);
};

// The engine of a dither method 0..6; GIFException for any other method.
std::unique_ptr<TDitherEngine> MakeDitherer(int method, int width, TColorLookup& lookup);
